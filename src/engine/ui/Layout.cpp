/*
 * Lays out an object tree from the top down and measures objects for the controllers that size
 * others. RebuildLayout and LayoutChild call each other: a parent's controllers write its
 * children's rect transforms, each child then adjusts its own, and only after that is the child's
 * placement computed and handed down. PreferredSize only reads the rect transforms, while
 * SetChildRect writes them.
 */
#include "engine/ui/Layout.h"

#include "engine/core/GameObject.h"
#include "engine/ui/ILabel.h"
#include "engine/ui/LayoutGroup.h"

namespace Vell::Engine {

namespace {

void RunControllers(GameObject& object, const auto& call) {
    for (auto& component : object.Components()) {
        if (!component->Enabled()) continue;
        if (auto* controller = dynamic_cast<ILayoutController*>(component.get())) call(*controller);
    }
}

void LayoutChild(GameObject& child, const RectPlacement& parent) {
    // LayoutSelf has to come before PlaceChild, which reads the rect transform that LayoutSelf may
    // have just changed.
    RunControllers(child, [&](ILayoutController& c) { c.LayoutSelf(child, parent.local); });
    RebuildLayout(child, PlaceChild(parent, child.Rect()));
}

}  // namespace

void RebuildLayout(GameObject& object, const RectPlacement& placement) {
    RunControllers(object, [&](ILayoutController& c) { c.LayoutChildren(object, placement.local); });
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        GameObject* child = object.Child(i);
        if (!child->ActiveSelf() || child->IsDestroyRequested()) continue;
        LayoutChild(*child, placement);
    }
    RunControllers(object, [&](ILayoutController& c) { c.LayoutAfterChildren(object, placement); });
}

bool TakesPartInLayout(const GameObject& child) {
    if (!child.ActiveSelf() || child.IsDestroyRequested()) return false;
    auto* element = child.GetComponent<LayoutElement>();
    return !(element && element->Enabled() && element->IgnoreLayout());
}

Vector2 PreferredSize(const GameObject& object, const Rect& parentRect) {
    Rect current = ComputeLocalRect(object.Rect(), parentRect);
    Vector2 size{current.width, current.height};
    bool fromGroup = false;
    for (auto* group : object.GetComponents<LayoutGroup>()) {
        if (!group->Enabled()) continue;
        // The first enabled group decides alone, and a label on the same object is then not asked.
        size = group->PreferredSize(object, current);
        fromGroup = true;
        break;
    }
    if (!fromGroup) {
        for (auto& component : object.Components()) {
            if (!component->Enabled()) continue;
            if (auto* element = dynamic_cast<ILayoutElement*>(component.get())) {
                Vector2 wish = element->PreferredSize(current.width);
                if (wish.x >= 0) size.x = wish.x;
                if (wish.y >= 0) size.y = wish.y;
                break;
            }
        }
    }
    // Runs last so that it overrides the sizes found above, one axis at a time: with width 200 and
    // height -1, a label's height stays.
    if (auto* element = object.GetComponent<LayoutElement>(); element && element->Enabled()) {
        if (element->PreferredWidth() >= 0) size.x = element->PreferredWidth();
        if (element->PreferredHeight() >= 0) size.y = element->PreferredHeight();
    }
    return size;
}

void SetChildRect(GameObject& child, const Rect& parentRect, const Rect& rect) {
    RectTransform& t = child.Rect();
    t.anchorMin = {0, 0};
    t.anchorMax = {0, 0};
    t.sizeDelta = {rect.width, rect.height};
    // The anchored position is where the pivot lies, measured from the parent's corner: parent x
    // 10, rect x 30, width 100 and pivot 0.5 give 20 + 50 = 70.
    t.anchoredPosition = {rect.x - parentRect.x + rect.width * t.pivot.x, rect.y - parentRect.y + rect.height * t.pivot.y};
}

}  // namespace Vell::Engine
