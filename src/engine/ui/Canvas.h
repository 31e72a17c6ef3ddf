#pragma once
// The top of a UI tree: a canvas of reference resolution 750 x 1334 (portrait)
// in canvas units, which the renderer scales to fit the window.
//
// A root canvas (a Canvas with no Canvas above it) fills the whole canvas;
// its own rect transform is ignored. A Canvas below another one is laid out
// like any other object and drawn as part of the outer canvas.
//
// Each frame the program (through UiRuntime, or by calling BuildFrame in a
// FramePhase::Render system) lays out every root canvas and fills one draw
// list: root canvases by sortingOrder (lower first; ties in world order:
// active scene, then the objects that survive scene changes), each in tree
// order (see CanvasWalk.h). Pointer hits use the reverse of the same order.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Types.h"
#include "engine/render/CanvasMapping.h"
#include "engine/render/DrawList.h"

namespace Vell::Engine {

class GameObject;
class Graphic;
class World;

struct RaycastHit {
    Graphic* graphic = nullptr;
    GameObject* object = nullptr;
};

class Canvas : public Component {
public:
    Vector2 ReferenceResolution() const { return _referenceResolution; }
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    void SetReferenceResolution(Vector2 size) { _referenceResolution = size; }

    // Lays out this canvas's subtree (layout groups, size fitters, scroll
    // rects, slider parts).
    void UpdateLayout();
    // Adds this canvas's subtree to list (after UpdateLayout).
    void Populate(DrawList& list);
    // The raycast targets under a canvas point, top-most first.
    std::vector<RaycastHit> Raycast(Vector2 canvasPoint);

    // The object carries a Canvas and no ancestor does.
    static bool IsRootCanvasObject(const GameObject& object);
    // Active, enabled root canvases in draw order.
    static std::vector<Canvas*> RootCanvases(const World& world);
    static void UpdateAllLayouts(const World& world);
    // Clears list, lays out and draws every root canvas.
    static void BuildFrame(const World& world, DrawList& list);
    // Hits over every root canvas, top-most first.
    static std::vector<RaycastHit> RaycastAll(const World& world, Vector2 canvasPoint);

private:
    friend void RegisterUiComponents();
    Vector2 _referenceResolution = CanvasReferenceSize;
    int _sortingOrder = 0;
};

}  // namespace Vell::Engine
