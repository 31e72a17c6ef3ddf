/*
 * Computes where stacked and gridded children go and how much room they need together. Each group
 * has two halves that must agree: PreferredSize adds up the room for whoever sizes the group's
 * object, and LayoutChildren later divides the actual rectangle and writes the result through
 * SetChildRect. Both take their children from LayoutChildrenOf, so they count the same ones. The
 * stacking code works in "along" and "across" values and turns them back into x and y only at the
 * end, which lets one body serve both directions.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"

namespace Vell::Engine {

namespace {

std::vector<GameObject*> LayoutChildrenOf(const GameObject& object) {
    std::vector<GameObject*> children;
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        GameObject* child = object.Child(i);
        if (TakesPartInLayout(*child)) children.push_back(child);
    }
    return children;
}

}  // namespace

// Sums the children along the axis and takes the largest across it. Three children 50 high with
// spacing 10 and padding 5 above and below give 150 + 20 + 10 = 180.
Vector2 HorizontalOrVerticalLayoutGroup::PreferredSize(const GameObject& object, const Rect& rect) const {
    auto children = LayoutChildrenOf(object);
    float along = 0, across = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        Vector2 size = Vell::Engine::PreferredSize(*children[i], rect);
        along += _vertical ? size.y : size.x;
        across = std::max(across, _vertical ? size.x : size.y);
        if (i > 0) along += _spacing;
    }
    float padAlong = _vertical ? _padding.top + _padding.bottom : _padding.left + _padding.right;
    float padAcross = _vertical ? _padding.left + _padding.right : _padding.top + _padding.bottom;
    return _vertical ? Vector2{across + padAcross, along + padAlong} : Vector2{along + padAlong, across + padAcross};
}

void HorizontalOrVerticalLayoutGroup::LayoutChildren(GameObject& object, const Rect& rect) {
    auto children = LayoutChildrenOf(object);
    // Also protects the gap count below: size() - 1 would wrap round to a huge number for an empty
    // list.
    if (children.empty()) return;
    Rect inner = Inner(rect);
    float innerAlong = _vertical ? inner.height : inner.width;
    float innerAcross = _vertical ? inner.width : inner.height;
    bool controlAlong = _vertical ? _childControlHeight : _childControlWidth;
    bool controlAcross = _vertical ? _childControlWidth : _childControlHeight;
    bool expandAlong = _vertical ? _childForceExpandHeight : _childForceExpandWidth;
    bool expandAcross = _vertical ? _childForceExpandWidth : _childForceExpandHeight;

    std::vector<Vector2> sizes;  // x: along, y: across
    float total = 0;
    for (GameObject* child : children) {
        Vector2 preferred = Vell::Engine::PreferredSize(*child, rect);
        Rect current = ComputeLocalRect(child->Rect(), rect);
        // On an axis the group does not control, the child's current size is used, so writing the
        // rectangle back leaves that size as it was.
        float along = controlAlong ? (_vertical ? preferred.y : preferred.x) : (_vertical ? current.height : current.width);
        float across = controlAcross ? (expandAcross ? innerAcross : (_vertical ? preferred.x : preferred.y))
                                     : (_vertical ? current.width : current.height);
        sizes.push_back({along, across});
        total += along;
    }
    total += _spacing * float(children.size() - 1);
    float spare = innerAlong - total;
    // Two children of 100 with spacing 20 in 300 leave 80 spare, so each grows by 40. The spare
    // room is then used up and must be zero, or the alignment below would shift the block past the
    // end.
    if (controlAlong && expandAlong && spare > 0) {
        float share = spare / float(children.size());
        for (auto& size : sizes) size.x += share;
        spare = 0;
    }
    Vector2 align = AnchorFraction(_childAlignment);
    float alignAlong = _vertical ? align.y : align.x;
    float alignAcross = _vertical ? align.x : align.y;
    // Children that overflow start at the leading edge whatever the alignment. Across the axis
    // there is no such clamp, so a centred child that is too large sticks out on both sides.
    float pos = std::max(0.0f, spare) * alignAlong;
    for (size_t i = 0; i < children.size(); ++i) {
        float across = (innerAcross - sizes[i].y) * alignAcross;
        Rect target = _vertical ? Rect{inner.x + across, inner.y + pos, sizes[i].y, sizes[i].x}
                                : Rect{inner.x + pos, inner.y + across, sizes[i].x, sizes[i].y};
        SetChildRect(*children[i], rect, target);
        pos += sizes[i].x + _spacing;
    }
}

int GridLayoutGroup::Columns(size_t count, float width) const {
    int n = static_cast<int>(count);
    switch (_constraint) {
        case GridConstraint::FixedColumnCount:
            return std::max(1, _constraintCount);
        case GridConstraint::FixedRowCount: {
            int rows = std::max(1, _constraintCount);
            // Rounds up so that the rows hold every child: 7 children in 3 rows need (7 + 2) / 3 =
            // 3 columns.
            return std::max(1, (n + rows - 1) / rows);
        }
        case GridConstraint::Flexible:
        default: {
            float step = _cellSize.x + _spacing.x;
            float inner = width - _padding.left - _padding.right;
            // The last column has no spacing after it, so one spacing is added to the width before
            // dividing: cells of 100 with spacing 10 in 320 give 330 / 110 = 3. The small addend
            // keeps a rounding error from losing a column that fits exactly. A step of zero or
            // less would make the division meaningless and yields one column.
            int fits = step > 0 ? static_cast<int>(std::floor((inner + _spacing.x) / step + 1e-4f)) : 1;
            return std::max(1, fits);
        }
    }
}

Vector2 GridLayoutGroup::PreferredSize(const GameObject& object, const Rect& rect) const {
    size_t count = LayoutChildrenOf(object).size();
    int columns = Columns(count, rect.width);
    // Columns that would stay empty take no width: 2 children in a 5-column grid ask for 2 cells
    // and one gap.
    int used = std::min<int>(columns, static_cast<int>(count));
    int rows = count == 0 ? 0 : (static_cast<int>(count) + columns - 1) / columns;
    float width = _padding.left + _padding.right + used * _cellSize.x + std::max(0, used - 1) * _spacing.x;
    float height = _padding.top + _padding.bottom + rows * _cellSize.y + std::max(0, rows - 1) * _spacing.y;
    return {width, height};
}

void GridLayoutGroup::LayoutChildren(GameObject& object, const Rect& rect) {
    auto children = LayoutChildrenOf(object);
    if (children.empty()) return;
    Rect inner = Inner(rect);
    int columns = Columns(children.size(), rect.width);
    int used = std::min<int>(columns, static_cast<int>(children.size()));
    int rows = (static_cast<int>(children.size()) + columns - 1) / columns;
    float blockW = used * _cellSize.x + (used - 1) * _spacing.x;
    float blockH = rows * _cellSize.y + (rows - 1) * _spacing.y;
    Vector2 align = AnchorFraction(_childAlignment);
    // The block is aligned as a whole, so a last row that is not full still starts at the block's
    // left edge.
    float x0 = inner.x + std::max(0.0f, inner.width - blockW) * align.x;
    float y0 = inner.y + std::max(0.0f, inner.height - blockH) * align.y;
    for (size_t i = 0; i < children.size(); ++i) {
        int column = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        Rect cell{x0 + column * (_cellSize.x + _spacing.x), y0 + row * (_cellSize.y + _spacing.y), _cellSize.x, _cellSize.y};
        SetChildRect(*children[i], rect, cell);
    }
}

}  // namespace Vell::Engine
