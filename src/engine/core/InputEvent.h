#pragma once
// Pointer and keyboard input as the platform layer (the window) hands it to
// the UI. It lives in the core so that neither of the two depends on the other.
// Pointer positions are in window pixels; the canvas maps them to canvas units.
#include <string>

#include "engine/core/Types.h"

namespace Vell::Engine {

// ApplicationPause / ApplicationResume: the window lost focus or was minimised / is back.
enum class InputEventType { PointerDown, PointerUp, PointerMove, KeyDown, TextInput, Quit, ApplicationPause, ApplicationResume };

enum class Key { Unknown, Return, KeypadEnter, Backspace, Delete, Left, Right, Home, End, Escape, Tab };

struct InputEvent {
    InputEventType type = InputEventType::PointerMove;
    Vector2 position;  // pointer events, window pixels
    Key key = Key::Unknown;
    std::string text;  // TextInput: UTF-8
};

}  // namespace Vell::Engine
