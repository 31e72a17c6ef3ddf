#pragma once
// Pointer and keyboard input as the platform layer (the window) hands it to
// the UI. It lives in the core so that neither of the two depends on the other.
// Pointer positions are in window pixels; the canvas maps them to canvas units.
#include <string>

#include "engine/core/Types.h"

namespace Vell::Engine {

// ApplicationPause / ApplicationResume: the window lost focus or was minimised / is back.
// TextEditing: the input method's composition so far (text, editCursor in
// characters); an empty text ends it. The composed result arrives as TextInput.
enum class InputEventType {
    PointerDown, PointerUp, PointerMove, KeyDown, TextInput, Quit, ApplicationPause, ApplicationResume, TextEditing
};

// Letter keys are only reported with Control held (shortcuts); plain typing
// arrives as TextInput.
enum class Key { Unknown, Return, KeypadEnter, Backspace, Delete, Left, Right, Home, End, Escape, Tab, A, C, V, X };

// Bits of InputEvent::modifiers.
namespace KeyModifier {
inline constexpr unsigned Shift = 1;
inline constexpr unsigned Control = 2;
}  // namespace KeyModifier

struct InputEvent {
    InputEventType type = InputEventType::PointerMove;
    Vector2 position;  // pointer events, window pixels
    Key key = Key::Unknown;
    std::string text;  // TextInput, TextEditing: UTF-8
    unsigned modifiers = 0;  // KeyDown, pointer events: KeyModifier bits
    int editCursor = 0;      // TextEditing: caret within the composition, in characters
};

}  // namespace Vell::Engine
