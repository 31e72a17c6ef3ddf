#pragma once
// Layout groups place the active children of their object (those not
// ignoring layout), in sibling order, inside the object's rectangle less
// the padding. They set each child's rect transform (top-left anchors,
// anchored position, size; the pivot is kept).
//
// Vertical / horizontal groups stack children along their axis with spacing.
// Along the stacking axis a child keeps its preferred size; with
// childControl<Axis> the group sets the size on that axis itself (the
// preferred size, plus an equal share of the room left over when
// childForceExpand<Axis> is set along the stacking axis, or the whole inner
// size when set across it). childAlignment places the block (and each child
// across the axis) when there is room to spare.
//
// The grid group gives every child cellSize and fills rows left to right,
// top to bottom; the column count is the number that fits the width
// (Flexible), a fixed count, or follows from a fixed row count.
#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiEnums.h"

namespace Vell::Engine {

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
    static void Describe(StructDescriber<Padding>& d) {
        d.Field("left", &Padding::left).Field("right", &Padding::right).Field("top", &Padding::top).Field("bottom", &Padding::bottom);
    }
};

class LayoutGroup : public Component, public ILayoutController {
public:
    // The size this group wants for its object, whose current layout rectangle is rect.
    virtual Vector2 PreferredSize(const GameObject& object, const Rect& rect) const = 0;

    void SetPadding(Padding padding) { _padding = padding; }
    const Padding& GetPadding() const { return _padding; }
    void SetChildAlignment(TextAnchor alignment) { _childAlignment = alignment; }

protected:
    friend void RegisterUiComponents();
    Padding _padding;
    TextAnchor _childAlignment = TextAnchor::UpperLeft;

    Rect Inner(const Rect& rect) const {
        return {rect.x + _padding.left, rect.y + _padding.top, rect.width - _padding.left - _padding.right,
                rect.height - _padding.top - _padding.bottom};
    }
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    Vector2 PreferredSize(const GameObject& object, const Rect& rect) const override;
    void LayoutChildren(GameObject& object, const Rect& rect) override;

    void SetSpacing(float spacing) { _spacing = spacing; }
    // Whether the group sets its children's width / height, and whether they take the room to spare.
    void SetChildControl(bool width, bool height) {
        _childControlWidth = width;
        _childControlHeight = height;
    }
    void SetChildForceExpand(bool width, bool height) {
        _childForceExpandWidth = width;
        _childForceExpandHeight = height;
    }

protected:
    friend void RegisterUiComponents();
    float _spacing = 0;
    bool _childControlWidth = false;
    bool _childControlHeight = false;
    bool _childForceExpandWidth = false;
    bool _childForceExpandHeight = false;

    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : _vertical(vertical) {}

private:
    bool _vertical;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class GridLayoutGroup : public LayoutGroup {
public:
    Vector2 PreferredSize(const GameObject& object, const Rect& rect) const override;
    void LayoutChildren(GameObject& object, const Rect& rect) override;
    // Columns used for count children in a rectangle of this width.
    int Columns(size_t count, float width) const;

    Vector2 CellSize() const { return _cellSize; }
    Vector2 Spacing() const { return _spacing; }
    void SetCellSize(Vector2 size) { _cellSize = size; }
    void SetSpacing(Vector2 spacing) { _spacing = spacing; }
    void SetConstraint(GridConstraint constraint, int count) {
        _constraint = constraint;
        _constraintCount = count;
    }

private:
    friend void RegisterUiComponents();
    Vector2 _cellSize{100, 100};
    Vector2 _spacing{0, 0};
    GridConstraint _constraint = GridConstraint::Flexible;
    int _constraintCount = 2;
};

}  // namespace Vell::Engine
