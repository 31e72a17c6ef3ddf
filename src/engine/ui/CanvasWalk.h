#pragma once
// The walk of a canvas subtree in draw order, shared by drawing and by
// pointer hit-testing so that both see the same tree: parents before
// children, siblings in order; inactive objects and objects being destroyed
// are skipped with everything below them. Along the way canvas groups are
// applied (alpha, interactable, blocksRaycasts) and clipping objects
// (RectMask2D, a scroll rect's viewport) narrow the clip of their children.
#include <optional>

#include "engine/core/Types.h"
#include "engine/ui/RectLayout.h"

namespace Vell::Engine {

class GameObject;

struct WalkNode {
    GameObject* object = nullptr;
    RectPlacement placement;
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    std::optional<Rect> clip;  // the clip that applies to this object's own graphics
};

class CanvasVisitor {
public:
    virtual ~CanvasVisitor() = default;
    virtual void Visit(const WalkNode& node) = 0;
    // Around the children of a clipping object; rect is already narrowed by outer clips.
    virtual void PushClip(const Rect&) {}
    virtual void PopClip() {}
};

// Walks root (already placed) and its subtree. root itself must be active.
void WalkCanvas(GameObject& root, const RectPlacement& rootPlacement, CanvasVisitor& visitor);

// Whether an object clips its children.
bool ClipsChildren(const GameObject& object);

}  // namespace Vell::Engine
