#pragma once
// The menu's world for tests: the whole app's world with helpers to reach the
// landing menu, its panels and the lists.
#include <vector>

#include "menus/ChallengeSelectionView.h"
#include "menus/LandingMenuController.h"
#include "AppWorld.h"

namespace Vell::Testing {

class MenuWorld : public AppWorld {
protected:
    using L = UI::LandingMenuController;

    L& Menu() { return *L::Find(*world); }
    UI::ChallengeSelectionView& ChallengeList() {
        return *world->Find("ChallengeView", true)->GetComponent<UI::ChallengeSelectionView>();
    }
    bool OnScreen(L::Panel panel) { return Menu().Slider(panel)->OnScreen(); }
    // The panels on the screen (or sliding onto it), in panel order.
    std::vector<L::Panel> Shown() {
        std::vector<L::Panel> shown;
        for (int p = 0; p < L::PanelCount; ++p)
            if (OnScreen(static_cast<L::Panel>(p))) shown.push_back(static_cast<L::Panel>(p));
        return shown;
    }
    bool AnySliding() {
        for (int p = 0; p < L::PanelCount; ++p)
            if (Menu().Slider(static_cast<L::Panel>(p))->IsEasing()) return true;
        return false;
    }
    // Steps until no panel slides, twice: slides that follow others begin a frame after them.
    void SettleSlides() {
        for (int i = 0; i < 240 && AnySliding(); ++i) Frames(1);
        Frames(2);
        for (int i = 0; i < 240 && AnySliding(); ++i) Frames(1);
    }
};

}  // namespace Vell::Testing
