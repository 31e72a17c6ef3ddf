#pragma once
// Sizes its own object to its preferred size (see Layout.h) on the axes set
// to PreferredSize, by changing the size delta: scroll content that grows
// with its list, a label's box that follows its text.
#include "engine/core/Component.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiEnums.h"

namespace Vell::Engine {

class ContentSizeFitter : public Component, public ILayoutController {
public:
    void LayoutSelf(GameObject& object, const Rect& parentRect) override;
    void SetFit(FitMode horizontal, FitMode vertical) {
        _horizontalFit = horizontal;
        _verticalFit = vertical;
    }

private:
    friend void RegisterUiComponents();
    FitMode _horizontalFit = FitMode::Unconstrained;
    FitMode _verticalFit = FitMode::Unconstrained;
};

}  // namespace Vell::Engine
