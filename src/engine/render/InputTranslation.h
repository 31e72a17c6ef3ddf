#pragma once
// SDL events -> the UI's InputEvent. Pointer positions stay in window pixels.
#include <optional>

#include "engine/core/InputEvent.h"

union SDL_Event;

namespace Vell::Engine {

// The input event an SDL event stands for, or nullopt for events the UI does
// not take (window events, keys it has no use for, buttons other than the
// left). Touches arrive as the mouse events SDL makes from them, so finger
// events themselves are dropped to avoid doubles.
std::optional<InputEvent> TranslateEvent(const SDL_Event& event);

}  // namespace Vell::Engine
