/*
 * Maps SDL events to the engine's InputEvent, one at a time and with no state kept between calls.
 * TranslateEvent picks the case by event type, small helpers translate keys, modifiers and pointer
 * positions, and std::nullopt means the event is to be ignored. Typed characters come through text
 * events, so key presses are reported only for the listed editing keys and Control shortcuts.
 */
#include "engine/render/InputTranslation.h"

#include <SDL2/SDL.h>

namespace Vell::Engine {

namespace {

Key TranslateKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_RETURN: return Key::Return;
        case SDLK_RETURN2: return Key::Return;
        case SDLK_KP_ENTER: return Key::KeypadEnter;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_HOME: return Key::Home;
        case SDLK_END: return Key::End;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_TAB: return Key::Tab;
        default: return Key::Unknown;
    }
}

// Shortcut letters, reported only with Control held.
Key TranslateShortcut(SDL_Keycode key) {
    switch (key) {
        case SDLK_a: return Key::A;
        case SDLK_c: return Key::C;
        case SDLK_v: return Key::V;
        case SDLK_x: return Key::X;
        default: return Key::Unknown;
    }
}

unsigned Modifiers(Uint16 mod) {
    unsigned result = 0;
    if (mod & KMOD_SHIFT) result |= KeyModifier::Shift;
    // The GUI key (Command on a Mac) counts as Control, so either one works the shortcuts. Alt is
    // not reported.
    if (mod & (KMOD_CTRL | KMOD_GUI)) result |= KeyModifier::Control;
    return result;
}

InputEvent Pointer(InputEventType type, int x, int y) {
    InputEvent e;
    e.type = type;
    // Positions stay in the coordinates SDL gives; no canvas mapping happens here.
    e.position = {float(x), float(y)};
    return e;
}

}  // namespace

std::optional<InputEvent> TranslateEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: {
            InputEvent e;
            e.type = InputEventType::Quit;
            return e;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Other buttons are dropped on both press and release, so neither half arrives without
            // the other.
            if (event.button.button != SDL_BUTTON_LEFT) return std::nullopt;
            return Pointer(event.type == SDL_MOUSEBUTTONDOWN ? InputEventType::PointerDown : InputEventType::PointerUp,
                           event.button.x, event.button.y);
        case SDL_MOUSEMOTION:
            return Pointer(InputEventType::PointerMove, event.motion.x, event.motion.y);
        case SDL_KEYDOWN: {
            unsigned modifiers = Modifiers(event.key.keysym.mod);
            Key key = TranslateKey(event.key.keysym.sym);
            // Example: Control+V is Unknown to TranslateKey and becomes Key::V here; a plain V
            // stays Unknown and is dropped below. Named keys skip this step and keep their
            // modifiers, as with Shift+Left.
            if (key == Key::Unknown && (modifiers & KeyModifier::Control)) key = TranslateShortcut(event.key.keysym.sym);
            if (key == Key::Unknown) return std::nullopt;
            InputEvent e;
            e.type = InputEventType::KeyDown;
            e.key = key;
            e.modifiers = modifiers;
            return e;
        }
        case SDL_TEXTINPUT: {
            InputEvent e;
            e.type = InputEventType::TextInput;
            e.text = event.text.text;
            if (e.text.empty()) return std::nullopt;
            return e;
        }
        case SDL_TEXTEDITING: {
            InputEvent e;
            e.type = InputEventType::TextEditing;
            // Unlike committed text, an empty string is passed on: it tells that the composition
            // is now empty.
            e.text = event.edit.text;
            e.editCursor = event.edit.start;
            return e;
        }
        case SDL_TEXTEDITING_EXT: {
            // The composition past SDL's fixed buffer; SDL leaves its text to the receiver to free.
            InputEvent e;
            e.type = InputEventType::TextEditing;
            if (event.editExt.text) {
                e.text = event.editExt.text;
                // Free only after reading. The pointer in the const event stays set, so the same
                // event must not be translated twice.
                SDL_free(event.editExt.text);
            }
            e.editCursor = event.editExt.start;
            return e;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace Vell::Engine
