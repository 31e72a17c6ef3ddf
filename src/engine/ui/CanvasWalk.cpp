/*
 * Carries placement, alpha, input flags and clip down a canvas subtree and hands each live object
 * to a visitor. WalkCanvas builds the first node from the root and the groups above it, and Walk
 * then recurses, deriving each child's node from its parent's. The visitor sees an object before
 * its children, and gets a clip pushed and popped around the children of a clipping object.
 */
#include "engine/ui/CanvasWalk.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"

namespace Vell::Engine {

namespace {

void ApplyGroups(const GameObject& object, WalkNode& node) {
    object.ForEachComponent<CanvasGroup>([&](CanvasGroup& group) {
        if (!group.Enabled()) return true;
        // Starting afresh drops the inherited alpha and flags but leaves the clip, which groups do
        // not touch.
        if (group.IgnoreParentGroups()) {
            node.alpha = group.Alpha();
            node.interactable = group.Interactable();
            node.blocksRaycasts = group.BlocksRaycasts();
        } else {
            node.alpha *= group.Alpha();
            node.interactable = node.interactable && group.Interactable();
            node.blocksRaycasts = node.blocksRaycasts && group.BlocksRaycasts();
        }
        return true;
    });
}

// The node is passed by value, so what one branch changes never reaches its siblings.
void Walk(GameObject& object, WalkNode node, CanvasVisitor& visitor) {
    ApplyGroups(object, node);
    visitor.Visit(node);
    bool clips = ClipsChildren(object);
    WalkNode childBase = node;
    if (clips) {
        Rect bounds = node.placement.CanvasBounds();
        // Only the children's copy is narrowed; the clipping object's own graphics keep the outer
        // clip.
        childBase.clip = node.clip ? Intersect(*node.clip, bounds) : bounds;
        visitor.PushClip(*childBase.clip);
    }
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        GameObject* child = object.Child(i);
        if (!child->ActiveSelf() || child->IsDestroyRequested()) continue;
        WalkNode childNode = childBase;
        childNode.object = child;
        childNode.placement = PlaceChild(node.placement, child->Rect());
        Walk(*child, childNode, visitor);
    }
    // Pops on the same stored flag that pushed, so the visitor's clips stay paired even if Visit
    // changed the mask.
    if (clips) visitor.PopClip();
}

}  // namespace

bool ClipsChildren(const GameObject& object) {
    if (auto* mask = object.GetComponent<RectMask2D>(); mask && mask->Enabled()) return true;
    if (GameObject* parent = object.Parent()) {
        bool clips = false;
        parent->ForEachComponent<ScrollRect>([&](ScrollRect& scroll) {
            clips = scroll.Enabled() && scroll.Viewport() == &object;
            return !clips;
        });
        if (clips) return true;
    }
    return false;
}

void WalkCanvas(GameObject& root, const RectPlacement& rootPlacement, CanvasVisitor& visitor) {
    if (!root.ActiveInHierarchy() || root.IsDestroyRequested()) return;
    WalkNode node;
    node.object = &root;
    node.placement = rootPlacement;
    // Groups above the root still count (a canvas nested under grouped objects).
    for (const GameObject* up = root.Parent(); up; up = up->Parent()) {
        // The climb starts at the parent because Walk applies the root's own groups; counting them
        // here too would multiply their alpha twice.
        WalkNode above;
        ApplyGroups(*up, above);
        node.alpha *= above.alpha;
        node.interactable = node.interactable && above.interactable;
        node.blocksRaycasts = node.blocksRaycasts && above.blocksRaycasts;
    }
    Walk(root, node, visitor);
}

}  // namespace Vell::Engine
