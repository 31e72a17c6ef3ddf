/*
 * Lays out, draws and hit-tests trees of UI objects. Populate and Raycast walk a canvas through
 * WalkCanvas from the same starting placement, differing in the visitor they pass, so drawing and
 * picking see the same tree. The static functions apply this to the root canvases of a world:
 * BuildFrame lays out and then draws from back to front, and RaycastAll collects hits from front
 * to back.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectLayout.h"

namespace Vell::Engine {

namespace {

// Fills the draw list during a walk; the list is borrowed and must outlive the visitor.
class DrawVisitor : public CanvasVisitor {
public:
    explicit DrawVisitor(DrawList& list) : _list(list) {}
    void Visit(const WalkNode& node) override {
        if (node.alpha <= 0) return;
        Rect rect = node.placement.DrawRect();
        GraphicPlacement placement{node.placement.Rotation(), node.placement.pivot, node.placement.Scale()};
        node.object->ForEachComponent<Graphic>([&](Graphic& graphic) {
            if (!graphic.Enabled()) return true;
            // Set before Populate, whose arguments carry the rectangle and alpha but not the
            // rotation, pivot or scale.
            graphic.SetPlacement(placement);
            graphic.Populate(_list, rect, node.alpha);
            return true;
        });
    }
    // The qualified name is needed because inside the class PushClip means this method, not the
    // draw command.
    void PushClip(const Rect& rect) override { _list.Add(Vell::Engine::PushClip{rect}); }
    void PopClip() override { _list.Add(Vell::Engine::PopClip{}); }

private:
    DrawList& _list;
};

class RaycastVisitor : public CanvasVisitor {
public:
    explicit RaycastVisitor(Vector2 point) : _point(point) {}
    void Visit(const WalkNode& node) override {
        if (!node.blocksRaycasts) return;
        if (node.clip && !node.clip->Contains(_point)) return;
        // The containment test is made at most once per object, and not at all if none of its
        // graphics can be hit.
        bool inside = false, tested = false;
        for (Graphic* graphic : node.object->GetComponents<Graphic>()) {
            if (!graphic->Enabled() || !graphic->RaycastTarget()) continue;
            if (!tested) {
                inside = node.placement.Contains(_point);
                tested = true;
            }
            if (inside) hits.push_back({graphic, node.object});
        }
    }
    std::vector<RaycastHit> hits;  // draw order

private:
    Vector2 _point;
};

}  // namespace

bool Canvas::IsRootCanvasObject(const GameObject& object) {
    if (!object.GetComponent<Canvas>()) return false;
    // Any ancestor with a Canvas disqualifies the object, even if that canvas is disabled.
    for (const GameObject* up = object.Parent(); up; up = up->Parent()) {
        if (up->GetComponent<Canvas>()) return false;
    }
    return true;
}

void Canvas::UpdateLayout() {
    if (!IsActiveAndEnabled()) return;
    RebuildLayout(Owner(), CanvasPlacement(_referenceResolution));
}

void Canvas::Populate(DrawList& list) {
    if (!IsActiveAndEnabled()) return;
    DrawVisitor visitor(list);
    WalkCanvas(Owner(), CanvasPlacement(_referenceResolution), visitor);
}

std::vector<RaycastHit> Canvas::Raycast(Vector2 canvasPoint) {
    if (!IsActiveAndEnabled()) return {};
    RaycastVisitor visitor(canvasPoint);
    WalkCanvas(Owner(), CanvasPlacement(_referenceResolution), visitor);
    // Hits were gathered in draw order; reversing puts the topmost graphic first.
    std::reverse(visitor.hits.begin(), visitor.hits.end());
    return visitor.hits;
}

std::vector<Canvas*> Canvas::RootCanvases(const World& world) {
    std::vector<Canvas*> canvases;
    world.VisitActiveObjects([&](GameObject& object) {
        if (object.IsDestroyRequested()) return true;
        Canvas* canvas = object.GetComponent<Canvas>();
        if (!canvas) return true;
        if (canvas->Enabled() && IsRootCanvasObject(object)) canvases.push_back(canvas);
        return false;  // a canvas below another is not a root canvas
    });
    // Canvases with equal sorting order stay in the order they were visited.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->_sortingOrder < b->_sortingOrder; });
    return canvases;
}

void Canvas::UpdateAllLayouts(const World& world) {
    for (Canvas* canvas : RootCanvases(world)) canvas->UpdateLayout();
}

void Canvas::BuildFrame(const World& world, DrawList& list) {
    list.Clear();
    auto canvases = RootCanvases(world);
    // All layouts are finished before the first canvas draws, hence two loops over one list.
    for (Canvas* canvas : canvases) canvas->UpdateLayout();
    for (Canvas* canvas : canvases) canvas->Populate(list);
}

std::vector<RaycastHit> Canvas::RaycastAll(const World& world, Vector2 canvasPoint) {
    std::vector<RaycastHit> hits;
    auto canvases = RootCanvases(world);
    // Goes backwards through the sorted canvases: with sorting orders 0 and 5, the hits of 5 come
    // first. UpdateLayout is not called on this path.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        auto own = (*it)->Raycast(canvasPoint);
        hits.insert(hits.end(), own.begin(), own.end());
    }
    return hits;
}

}  // namespace Vell::Engine
