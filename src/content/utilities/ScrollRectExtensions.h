#pragma once
// Scrolling a list to one of its items.
#include "engine/core/Task.h"
#include "engine/ui/ScrollRect.h"

namespace Vell::UI {

class ScrollRectExtensions {
public:
    // Finds item among the children of the view's content ("Viewport/Content"; its
    // position p; the last match counts) and scrolls to p / number of
    // children over duration seconds of game time: the vertical position goes
    // from 1 to 1 - target with a cubic ease-out. A target of 0 does not move
    // the view. Throws std::out_of_range ("item: Couldn't find game object in
    // the scroll rect") when item is not there. The scroll is a frame task of
    // the view; starting another one does not stop it.
    static Engine::TaskHandle ScrollToItem(Engine::ScrollRect& scrollView, const Engine::GameObject& item,
                                           float duration);
};

}  // namespace Vell::UI
