/*
 * Works out where rect transforms land on the canvas. ResolvePlacement climbs from an object to
 * the top of its tree, then applies PlaceChild back down the chain, so each step finds its
 * parent's rectangle and map ready. Layout rectangles come from anchors alone; scale and rotation
 * go only into the map, which the bounds, drawing and hit methods read afterwards. No result is
 * cached, so a call reflects the transforms as they are at that moment.
 */
#include "engine/ui/RectLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/CanvasMapping.h"
#include "engine/ui/Canvas.h"

namespace Vell::Engine {

Affine2 Affine2::operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

std::optional<Affine2> Affine2::Inverse() const {
    float det = a * d - b * c;
    // The test is on the area factor: a uniform scale of 1e-7 gives a determinant of 1e-14 and
    // counts as having no inverse.
    if (std::fabs(det) < 1e-12f) return std::nullopt;
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The translation is the inverse linear part applied to (-tx, -ty), so the point (tx, ty) goes
    // back to the origin.
    return Affine2{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Affine2 Affine2::Rotation(float degrees) {
    // On screen with y downward, a counter-clockwise turn takes (1, 0) to (cos, -sin).
    double r = degrees * std::numbers::pi / 180.0;
    float cs = float(std::cos(r)), sn = float(std::sin(r));
    // For 90 degrees this is {0, -1, 1, 0}: (1, 0) goes to (0, -1), which is up on screen.
    return {cs, -sn, sn, cs, 0, 0};
}

Rect RectPlacement::CanvasBounds() const {
    Vector2 corners[4] = {toCanvas.Apply({local.x, local.y}), toCanvas.Apply({local.x + local.width, local.y}),
                          toCanvas.Apply({local.x, local.y + local.height}),
                          toCanvas.Apply({local.x + local.width, local.y + local.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (auto& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

std::optional<Vector2> RectPlacement::ToLocal(Vector2 canvasPoint) const {
    auto inverse = toCanvas.Inverse();
    if (!inverse) return std::nullopt;
    return inverse->Apply(canvasPoint);
}

// Tests in layout space, so a rotated rectangle is hit on its true shape and not on its wider
// bounds. A map without an inverse contains no point.
bool RectPlacement::Contains(Vector2 canvasPoint) const {
    auto p = ToLocal(canvasPoint);
    return p && local.Contains(*p);
}

Vector2 RectPlacement::Scale() const { return {std::hypot(toCanvas.a, toCanvas.b), std::hypot(toCanvas.c, toCanvas.d)}; }

float RectPlacement::Rotation() const {
    if (toCanvas.a == 0 && toCanvas.b == 0) return 0;
    // b is negated because a turn stores -sin there: 90 degrees gives a = 0, b = -1, and atan2(1,
    // 0) is 90 again.
    return float(std::atan2(-toCanvas.b, toCanvas.a) * 180.0 / std::numbers::pi);
}

Rect RectPlacement::DrawRect() const {
    Vector2 scale = Scale();
    Vector2 pivotPoint{local.x + local.width * pivot.x, local.y + local.height * pivot.y};
    // The pivot is the one point that the later rotation leaves in place, so the scaled size is
    // laid out around its mapped position. A 100 x 50 rectangle at (0, 0) with a centred pivot
    // that stays at (50, 25) and scale 2 becomes 200 x 100 at (-50, -25).
    Vector2 at = toCanvas.Apply(pivotPoint);
    float w = local.width * scale.x, h = local.height * scale.y;
    return {at.x - w * pivot.x, at.y - h * pivot.y, w, h};
}

Rect ComputeLocalRect(const RectTransform& t, const Rect& parent) {
    float minX = parent.x + parent.width * t.anchorMin.x;
    float maxX = parent.x + parent.width * t.anchorMax.x;
    float minY = parent.y + parent.height * t.anchorMin.y;
    float maxY = parent.y + parent.height * t.anchorMax.y;
    // With equal anchors the span is 0 and sizeDelta is the whole size; otherwise it is added to
    // the span. Anchors 0 to 1 in a 300 wide parent at x 0 with sizeDelta -20 give 280, and a
    // centred pivot puts the left edge at 10.
    float width = (maxX - minX) + t.sizeDelta.x;
    float height = (maxY - minY) + t.sizeDelta.y;
    // The pivot sits at the same fraction of the anchor span, moved by the anchored position.
    float pivotX = minX + (maxX - minX) * t.pivot.x + t.anchoredPosition.x;
    float pivotY = minY + (maxY - minY) * t.pivot.y + t.anchoredPosition.y;
    return {pivotX - width * t.pivot.x, pivotY - height * t.pivot.y, width, height};
}

RectPlacement PlaceChild(const RectPlacement& parent, const RectTransform& child) {
    RectPlacement placement;
    placement.local = ComputeLocalRect(child, parent.local);
    placement.pivot = child.pivot;
    Affine2 own;
    if (child.localScale != Vector2{1, 1} || child.localRotation != 0) {
        Vector2 p{placement.local.x + placement.local.width * child.pivot.x,
                  placement.local.y + placement.local.height * child.pivot.y};
        // Read from right to left: pivot to the origin, scale, rotate, pivot back. The pivot stays
        // fixed, and scaling before turning keeps the scale along the object's own axes.
        own = Affine2::Translation(p) * Affine2::Rotation(child.localRotation) * Affine2::Scale(child.localScale) *
              Affine2::Translation({-p.x, -p.y});
    }
    placement.toCanvas = parent.toCanvas * own;
    return placement;
}

RectPlacement CanvasPlacement(Vector2 canvasSize) {
    RectPlacement placement;
    placement.local = {0, 0, canvasSize.x, canvasSize.y};
    return placement;
}

RectPlacement ResolvePlacement(const GameObject& object) {
    // The chain from the top (a root canvas or a parentless object) down to object.
    std::vector<const GameObject*> chain;
    const GameObject* top = nullptr;
    for (const GameObject* at = &object; at; at = at->Parent()) {
        // The root canvas is not added to the chain, so its own transform has no effect and its
        // reference resolution sets the starting rectangle.
        if (at->GetComponent<Canvas>() && Canvas::IsRootCanvasObject(*at)) {
            top = at;
            break;
        }
        chain.push_back(at);
    }
    RectPlacement placement;
    if (top) {
        placement = CanvasPlacement(top->GetComponent<Canvas>()->ReferenceResolution());
    } else {
        placement = CanvasPlacement(CanvasReferenceSize);
    }
    // The chain was filled from the object upward, so it is walked in reverse to place parents
    // first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) placement = PlaceChild(placement, (*it)->Rect());
    return placement;
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that only touch count as not overlapping, and the size never goes negative.
    if (x1 <= x0 || y1 <= y0) return Rect{x0, y0, 0, 0};
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace Vell::Engine
