#pragma once
// Where text is being entered, for the desktop's input method to place its
// candidate window next to it. A world's ITextInputArea service, when it has
// one (a window), is told the focused field's rectangle in canvas units each
// time a field takes the keyboard focus.
#include "engine/core/Types.h"

namespace Vell::Engine {

class ITextInputArea {
public:
    virtual ~ITextInputArea() = default;
    virtual void SetArea(const Rect& canvasRect) = 0;
};

}  // namespace Vell::Engine
