/*
 * Solves the layout formula, size = parent size x anchor span + size delta, for the delta that
 * gives the preferred size on each fitted axis.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/GameObject.h"

namespace Vell::Engine {

void ContentSizeFitter::LayoutSelf(GameObject& object, const Rect& parentRect) {
    if (_horizontalFit == FitMode::Unconstrained && _verticalFit == FitMode::Unconstrained) return;
    Vector2 preferred = PreferredSize(object, parentRect);
    RectTransform& t = object.Rect();
    // Preferred 300 in a parent 400 wide with anchors 0 to 0.5 gives 300 - 200 = 100.
    if (_horizontalFit == FitMode::PreferredSize)
        t.sizeDelta.x = preferred.x - parentRect.width * (t.anchorMax.x - t.anchorMin.x);
    if (_verticalFit == FitMode::PreferredSize)
        t.sizeDelta.y = preferred.y - parentRect.height * (t.anchorMax.y - t.anchorMin.y);
}

}  // namespace Vell::Engine
