#pragma once
// Turning rect transforms into rectangles in canvas units.
//
// Canvas units: x grows to the right and y grows downward from the canvas's
// top-left corner (as in DrawList). Anchors and pivots use the same
// directions: (0, 0) is the top-left of the parent's rectangle, (1, 1) its
// bottom-right, and a positive anchored position moves an object right and
// down. Rotation is in degrees, counter-clockwise as seen on screen.
//
// An object's layout rectangle is computed in its parent's layout space from
// the parent's layout rectangle, ignoring scale and rotation; scale and
// rotation (about the object's pivot) then carry the object and everything
// below it into canvas units through an affine map.
//
// The top of the tree: an object carrying a Canvas with no Canvas above it
// fills the canvas (its own rect transform is ignored); any other object
// without a parent is placed in the reference canvas 750 x 1334.
#include <optional>

#include "engine/core/RectTransform.h"
#include "engine/core/Types.h"

namespace Vell::Engine {

class GameObject;

// p' = (a*x + c*y + tx, b*x + d*y + ty)
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The linear part only (for directions and distances).
    Vector2 ApplyLinear(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // (this * other)(p) = this(other(p))
    Affine2 operator*(const Affine2& o) const;
    std::optional<Affine2> Inverse() const;

    static Affine2 Translation(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2 Scale(Vector2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    // Counter-clockwise on screen (y grows downward).
    static Affine2 Rotation(float degrees);
};

// Where an object sits once laid out.
struct RectPlacement {
    Rect local;                 // the layout rectangle, in the space toCanvas maps from
    Affine2 toCanvas;           // layout space -> canvas units
    Vector2 pivot{0.5f, 0.5f};  // the object's pivot within local

    // Axis-aligned bounds of the (possibly rotated) rectangle in canvas units.
    Rect CanvasBounds() const;
    bool Contains(Vector2 canvasPoint) const;
    // A canvas point in layout space (nullopt when the map is degenerate, e.g. scale 0).
    std::optional<Vector2> ToLocal(Vector2 canvasPoint) const;
    // The rectangle to draw: scaled size, unrotated, positioned so that the
    // pivot lands where it belongs; with the rotation to apply about pivot.
    Rect DrawRect() const;
    float Rotation() const;  // degrees, counter-clockwise
    Vector2 Scale() const;   // lengths of the mapped unit axes
};

// The layout rectangle of a child with transform t inside parent.
Rect ComputeLocalRect(const RectTransform& t, const Rect& parent);

// The child's placement given its parent's.
RectPlacement PlaceChild(const RectPlacement& parent, const RectTransform& child);

// The placement of the canvas itself (size in canvas units).
RectPlacement CanvasPlacement(Vector2 canvasSize);

// Resolves an object's placement by walking up to the top of its tree.
RectPlacement ResolvePlacement(const GameObject& object);

// The overlap of two rectangles (zero width and height when they do not overlap).
Rect Intersect(const Rect& a, const Rect& b);

}  // namespace Vell::Engine
