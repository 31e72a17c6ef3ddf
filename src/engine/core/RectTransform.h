#pragma once
// Layout data of an object: anchors and pivot in the parent's rectangle, the
// anchored position and the size relative to the anchors. The UI layer turns
// these into screen rectangles.
#include "engine/core/Types.h"

namespace Vell::Engine {

struct RectTransform {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};
    Vector2 localScale{1, 1};
    float localRotation = 0;  // degrees, counter-clockwise
    friend bool operator==(const RectTransform&, const RectTransform&) = default;
};

}  // namespace Vell::Engine
