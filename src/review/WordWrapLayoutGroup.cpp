/*
 * Flows children into rows in two steps: ChildSizes measures them, and Arrange turns the sizes
 * into rectangles. PreferredSize and LayoutChildren both run the same two steps, so the height
 * reported matches the rows laid out for the same rectangle. Nothing is cached between the calls.
 */
#include "review/WordWrapLayoutGroup.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/ILabel.h"
#include "engine/ui/Layout.h"

namespace Vell::UI {

std::vector<Engine::Vector2> WordWrapLayoutGroup::ChildSizes(const Engine::GameObject& object,
                                                             const Engine::Rect& rect) const {
    // A label child is measured against the whole row, so that a word never
    // wraps inside its own button.
    const float rowWidth = Inner(rect).width;
    std::vector<Engine::Vector2> sizes;
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        const Engine::GameObject* child = object.Child(i);
        // LayoutChildren skips by this same test; the two must agree, since sizes are matched to
        // children by position.
        if (!Engine::TakesPartInLayout(*child)) continue;
        Engine::Vector2 size = Engine::PreferredSize(*child, rect);
        for (const auto& component : child->Components()) {
            auto* element = dynamic_cast<Engine::ILayoutElement*>(component.get());
            if (!element || !component->Enabled()) continue;
            const Engine::Vector2 wish = element->PreferredSize(rowWidth);
            // A negative wish leaves that axis at the size measured above. The break below lets
            // only the first enabled layout element decide.
            if (wish.x >= 0) size.x = std::min(wish.x, rowWidth);
            if (wish.y >= 0) size.y = wish.y;
            break;
        }
        sizes.push_back(size);
    }
    return sizes;
}

std::vector<Engine::Rect> WordWrapLayoutGroup::Arrange(const std::vector<Engine::Vector2>& sizes,
                                                       const Engine::Rect& inner) const {
    std::vector<Engine::Rect> placed;
    float x = 0, y = 0, rowHeight = 0;
    for (const Engine::Vector2& size : sizes) {
        // The x > 0 test keeps a row's first child in place even when it is too wide, so no empty
        // row appears. With inner width 100, spacing 8 and widths 40, 40, 30, the children start
        // at 0 and 48; the third would end at 96 + 30 = 126 and wraps.
        if (x > 0 && x + size.x > inner.width) {
            x = 0;
            y += rowHeight + _spacing.y;
            rowHeight = 0;
        }
        placed.push_back({inner.x + x, inner.y + y, size.x, size.y});
        x += size.x + _spacing.x;
        rowHeight = std::max(rowHeight, size.y);
    }
    return placed;
}

Engine::Vector2 WordWrapLayoutGroup::PreferredSize(const Engine::GameObject& object, const Engine::Rect& rect) const {
    const std::vector<Engine::Rect> placed = Arrange(ChildSizes(object, rect), Inner(rect));
    // Starting at the top padding makes a group without children as tall as its two paddings.
    float bottom = _padding.top;
    // Arrange returns positions that include the inner origin, so rect.y is taken off to get a
    // height.
    for (const Engine::Rect& r : placed) bottom = std::max(bottom, r.y + r.height - rect.y);
    return {rect.width, bottom + _padding.bottom};
}

void WordWrapLayoutGroup::LayoutChildren(Engine::GameObject& object, const Engine::Rect& rect) {
    const std::vector<Engine::Rect> placed = Arrange(ChildSizes(object, rect), Inner(rect));
    size_t next = 0;
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        Engine::GameObject* child = object.Child(i);
        if (!Engine::TakesPartInLayout(*child)) continue;
        // next advances only for children that take part, keeping it in step with placed.
        Engine::SetChildRect(*child, rect, placed[next++]);
    }
}

}  // namespace Vell::UI
