/*
 * Edits one line of text and mirrors it into a separate text display. The text is stored as UTF-8,
 * while the caret, the selection anchor and the character limit count code points, so edits
 * decode, change and encode again. Typing, deleting and pasting go through ReplaceSelection, which
 * redraws through ShowText and then raises the change event. Focus is a single slot in the world's
 * services, and keys, typed text and compositions are refused unless this field holds it and is
 * interactable. A composition is kept apart from the text until it is typed in.
 */
#include "engine/ui/InputField.h"

#include <algorithm>

#include "engine/core/Clipboard.h"
#include "engine/core/GameObject.h"
#include "engine/core/TextInputArea.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/ui/ILabel.h"
#include "engine/ui/RectLayout.h"
#include "engine/text/Utf8.h"

namespace Vell::Engine {

namespace {

// The world's keyboard focus, kept in its services.
struct KeyboardFocus {
    // One slot per world, so at most one field has the focus at a time.
    Weak<InputField> field;
};

Weak<InputField>& FocusOf(World& world) { return world.Services().GetOrEmplace<KeyboardFocus>().field; }

// Covers 0x00 to 0x1F, 0x7F and 0x80 to 0x9F. Line breaks and tabs fall in the first range, so
// typed text cannot bring them in.
bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

// Typed text as characters, without malformed bytes and control characters.
std::u32string CleanTyped(const std::string& utf8) {
    bool invalid = false;
    std::u32string chars = Text::Decode(utf8, Text::Malformed::Skip, &invalid);
    if (invalid) Log::Warning("Input field: malformed UTF-8 in typed text dropped");
    std::erase_if(chars, IsControl);
    return chars;
}

// Pasted text for one line: trailing line breaks dropped, the others and tabs as spaces.
std::u32string CleanPasted(const std::string& utf8) {
    // For example "a", tab, "b", CR LF, "c", LF becomes "a b c".
    std::u32string chars = Text::Decode(utf8, Text::Malformed::Skip);
    while (!chars.empty() && (chars.back() == U'\n' || chars.back() == U'\r')) chars.pop_back();
    std::u32string result;
    for (size_t i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i];
        // Skipping the CR of a CR LF pair leaves the LF to give one space instead of two.
        if (c == U'\r' && i + 1 < chars.size() && chars[i + 1] == U'\n') continue;
        if (c == U'\n' || c == U'\r' || c == U'\t') c = U' ';
        if (!IsControl(c)) result.push_back(c);
    }
    return result;
}

}  // namespace

void InputField::Awake() {
    Selectable::Awake();
    // Must be set before FindDisplay runs, which reads it to avoid picking the placeholder's
    // label.
    _placeholderRef = Weak<GameObject>(_placeholder);
    Component* display = _textComponent;
    if (display && !dynamic_cast<ITextDisplay*>(display)) {
        Log::Error("Input field '" + Owner().Path() + "': its text component cannot show text");
        display = nullptr;
    }
    if (!display) display = FindDisplay();
    _display = Weak<Component>(display);
    // Runs last because it draws into the display just chosen. It also cleans the initial text and
    // cuts it to the limit, without a change event.
    SetTextWithoutNotify(_text);
}

// Returns the first text display below the field, passing over the field's own object and anything
// inside the placeholder. With no placeholder set, an object named "Placeholder" counts as one.
// Null when nothing fits.
Component* InputField::FindDisplay() const {
    GameObject* placeholder = _placeholderRef.Get();
    for (Component* candidate : Owner().GetComponentsInChildren<Component>(true)) {
        if (&candidate->Owner() == &Owner() || !dynamic_cast<ITextDisplay*>(candidate)) continue;
        bool inPlaceholder = false;
        for (const GameObject* at = &candidate->Owner(); at && at != &Owner(); at = at->Parent()) {
            if (at == placeholder || (!placeholder && at->Name() == "Placeholder")) inPlaceholder = true;
        }
        if (!inPlaceholder) return candidate;
    }
    return nullptr;
}

void InputField::SetPlaceholder(GameObject* placeholder) {
    _placeholder = placeholder;
    _placeholderRef = Weak<GameObject>(placeholder);
    // A label picked by itself may have been the placeholder's.
    if (!_textComponent) _display = Weak<Component>(FindDisplay());
    ShowText();
}

// A null or unsuitable component leaves the field without a display; unlike Awake, this does not
// search for another.
void InputField::SetTextComponent(Component* display) {
    if (display && !dynamic_cast<ITextDisplay*>(display)) {
        Log::Error("Input field '" + Owner().Path() + "': its text component cannot show text");
        display = nullptr;
    }
    _textComponent = display;
    _display = Weak<Component>(display);
    ShowText();
}

void InputField::OnDisable() {
    // Giving up the focus raises the end-edit event, so listeners still get the text when a field
    // is disabled during editing.
    if (IsFocused()) DeactivateInputField();
    Selectable::OnDisable();
}

// Frees the focus slot without raising events, and only if this field holds it, so another field
// keeps its focus.
void InputField::OnDestroy() {
    Weak<InputField>& focused = FocusOf(GetWorld());
    if (focused.Get() == this) focused = Weak<InputField>();
}

ITextDisplay* InputField::Display() const { return dynamic_cast<ITextDisplay*>(_display.Get()); }

// Zero means no limit, and negative values become zero. Setting the text again applies a new limit
// at once and raises the change event if that shortens it.
void InputField::SetCharacterLimit(int limit) {
    _characterLimit = std::max(0, limit);
    SetText(_text);
}

void InputField::SetTextWithoutNotify(const std::string& text) {
    std::u32string chars = CleanTyped(text);
    // Cutting decoded characters rather than bytes means the limit never splits a multi-byte
    // character.
    if (_characterLimit > 0 && chars.size() > size_t(_characterLimit)) chars.resize(_characterLimit);
    // The argument may be _text itself, as in Awake and SetCharacterLimit; it has been decoded by
    // now, so overwriting it loses nothing.
    _text = Text::Encode(chars);
    _caret = _anchor = static_cast<int>(chars.size());
    ShowText();
}

void InputField::SetText(const std::string& text) {
    std::string before = _text;
    SetTextWithoutNotify(text);
    // Compares the stored result, so input that differs only in dropped characters raises no
    // event.
    if (_text != before) Changed();
}

void InputField::Changed() {
    _onValueChanged.Invoke(_text);
}

std::string InputField::SelectedText() const {
    std::u32string chars = Text::Decode(_text, Text::Malformed::Skip);
    int start = std::clamp(SelectionStart(), 0, int(chars.size()));
    // The end is held at or above the start, so the length below cannot go negative.
    int end = std::clamp(SelectionEnd(), start, int(chars.size()));
    return Text::Encode(chars.substr(size_t(start), size_t(end - start)));
}

// Positions outside the text move to its ends: with five characters, -1 and 9 select all five.
void InputField::Select(int anchor, int caret) {
    int count = static_cast<int>(Text::Count(_text));
    _anchor = std::clamp(anchor, 0, count);
    _caret = std::clamp(caret, 0, count);
    ShowText();
}

bool InputField::IsFocused() const { return FocusOf(GetWorld()).Get() == this; }

InputField* InputField::Focused(World& world) {
    InputField* field = FocusOf(world).Get();
    // A field that holds the slot but is not active and enabled is reported as no focus; the slot
    // itself is left alone.
    return field && field->IsActiveAndEnabled() ? field : nullptr;
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    InputField* previous = FocusOf(GetWorld()).Get();
    if (previous == this) return;
    // The old field must close before the slot is reassigned, since DeactivateInputField does
    // nothing for a field without the focus.
    if (previous) previous->DeactivateInputField();
    FocusOf(GetWorld()) = Weak<InputField>(this);
    _caret = _anchor = static_cast<int>(Text::Count(_text));
    ShowText();
    if (auto* area = GetWorld().Services().TryGet<ITextInputArea>()) area->SetArea(ResolvePlacement(Owner()).CanvasBounds());
}

void InputField::DeactivateInputField() {
    if (!IsFocused()) return;
    FocusOf(GetWorld()) = Weak<InputField>();
    _composition.clear();
    _anchor = _caret;
    ShowText();
    // Raised last, so listeners find the field already unfocused and redrawn, and a listener that
    // deactivates it again has no effect.
    _onEndEdit.Invoke(_text);
}

// Falls back to the end of the text when the display cannot tell. The upper bound matters because
// the display may still show a composition, which makes it longer than the stored text.
int InputField::CharacterAt(Vector2 canvasPoint) const {
    ITextDisplay* display = Display();
    int index = display ? display->CaretIndexAt(canvasPoint) : -1;
    int count = static_cast<int>(Text::Count(_text));
    return index < 0 ? count : std::min(index, count);
}

void InputField::OnPointerDown(const PointerEventData& event) {
    if (!IsInteractable()) return;
    Selectable::OnPointerDown(event);
    ActivateInputField();
    if (!IsFocused()) return;
    _composition.clear();
    _caret = _anchor = CharacterAt(event.position);
    ShowText();
}

void InputField::OnBeginDrag(const PointerEventData& event) { OnDrag(event); }

void InputField::OnDrag(const PointerEventData& event) {
    if (!IsFocused() || !IsInteractable()) return;
    // Only the caret follows the pointer; the anchor stays where the press put it, and the
    // selection spans the two.
    _caret = CharacterAt(event.position);
    ShowText();
}

// Puts typed in place of the selection, or at the caret when nothing is selected. With limit 5,
// text "abcd" and "bc" selected, two characters are kept and three fit, so "wxyz" is cut to "wxy",
// giving "awxyd" with the caret at 4.
bool InputField::ReplaceSelection(std::u32string typed) {
    std::u32string chars = Text::Decode(_text, Text::Malformed::Skip);
    int count = static_cast<int>(chars.size());
    int start = std::clamp(SelectionStart(), 0, count);
    int end = std::clamp(SelectionEnd(), start, count);
    if (_characterLimit > 0) {
        size_t kept = chars.size() - size_t(end - start);
        // The comparison keeps the unsigned subtraction from wrapping when the kept text already
        // fills the limit.
        size_t room = kept < size_t(_characterLimit) ? size_t(_characterLimit) - kept : 0;
        if (typed.size() > room) typed.resize(room);
    }
    // Empty input with a selection is a deletion; without one there is nothing to change, so no
    // event is raised.
    if (typed.empty() && start == end) return false;
    chars.replace(size_t(start), size_t(end - start), typed);
    _text = Text::Encode(chars);
    _caret = _anchor = start + static_cast<int>(typed.size());
    ShowText();
    // Text, caret and display are all updated first, so a listener may read or set the text.
    Changed();
    return true;
}

bool InputField::TypeText(const std::string& utf8) {
    if (!IsFocused() || !IsInteractable()) return false;
    _composition.clear();
    std::u32string typed = CleanTyped(utf8);
    if (!typed.empty()) ReplaceSelection(std::move(typed));
    // ReplaceSelection may be skipped or return early, and the composition cleared above must
    // still vanish from the display.
    ShowText();
    return true;
}

// The composition touches neither the stored text nor the limit and raises no change event; an
// empty string ends it. The cursor counts characters within the composition.
bool InputField::SetComposition(const std::string& utf8, int cursor) {
    if (!IsFocused() || !IsInteractable()) return false;
    _composition = Text::Encode(CleanTyped(utf8));
    _compositionCursor = std::clamp(cursor, 0, static_cast<int>(Text::Count(_composition)));
    ShowText();
    return true;
}

void InputField::Copy() {
    // Passwords stay off the clipboard, and an empty selection leaves its contents as they were.
    if (_contentType == ContentType::Password || SelectionStart() == SelectionEnd()) return;
    ClipboardOf(GetWorld()).SetText(SelectedText());
}

// Returns whether the key was used. Keys that find nothing to do, such as Backspace at the start,
// still count as used, while A, C, X and V without Control do not.
bool InputField::HandleKey(Key key, unsigned modifiers) {
    if (!IsFocused() || !IsInteractable()) return false;
    bool shift = (modifiers & KeyModifier::Shift) != 0;
    bool control = (modifiers & KeyModifier::Control) != 0;
    int count = static_cast<int>(Text::Count(_text));
    int caret = std::clamp(_caret, 0, count);
    bool selected = SelectionStart() != SelectionEnd();
    // Moves the caret; without Shift a selection collapses to its side.
    auto move = [&](int to, int collapseTo) {
        if (shift) {
            _caret = std::clamp(to, 0, count);
        } else {
            // With the selection running from 2 to 5, Left lands on 2 and Right on 5, not one step
            // from the caret.
            _caret = _anchor = std::clamp(selected ? collapseTo : to, 0, count);
        }
        ShowText();
        return true;
    };
    switch (key) {
        case Key::Return:
        case Key::KeypadEnter: {
            // A copy, because a listener may change the field's text and all three notifications
            // must carry what was submitted. The focus is kept.
            std::string text = _text;
            _onSubmit.Invoke(text);
            _submits.OnNext(text);
            _onEndEdit.Invoke(text);
            return true;
        }
        case Key::Escape:
            DeactivateInputField();
            return true;
        case Key::Backspace:
            if (!selected) {
                if (caret == 0) return true;
                // Selects the character before the caret so that ReplaceSelection removes it: a
                // caret at 3 selects 2 to 3.
                _anchor = caret - 1;
                _caret = caret;
            }
            ReplaceSelection({});
            return true;
        case Key::Delete:
            if (!selected) {
                if (caret >= count) return true;
                _anchor = caret;
                _caret = caret + 1;
            }
            ReplaceSelection({});
            return true;
        case Key::Left: return move(caret - 1, SelectionStart());
        case Key::Right: return move(caret + 1, SelectionEnd());
        case Key::Home: return move(0, 0);
        case Key::End: return move(count, count);
        case Key::A:
            if (!control) return false;
            Select(0, count);
            return true;
        case Key::C:
            if (!control) return false;
            Copy();
            return true;
        case Key::X:
            if (!control) return false;
            // Copy refuses passwords, so cutting would lose the text for good; the key is used up
            // and the text stays.
            if (_contentType == ContentType::Password) return true;
            Copy();
            ReplaceSelection({});
            return true;
        case Key::V: {
            if (!control) return false;
            std::u32string pasted = CleanPasted(ClipboardOf(GetWorld()).GetText());
            // A clipboard with nothing usable leaves the selection in place instead of deleting
            // it.
            if (!pasted.empty()) ReplaceSelection(std::move(pasted));
            return true;
        }
        default:
            return false;
    }
}

// Rebuilds everything visible from the stored state, so each change to text, caret, selection,
// composition or focus must be followed by a call. It works on copies and leaves the stored text
// as it is.
void InputField::ShowText() {
    std::u32string chars = Text::Decode(_text, Text::Malformed::Skip);
    int count = static_cast<int>(chars.size());
    int start = std::clamp(SelectionStart(), 0, count);
    int end = std::clamp(SelectionEnd(), start, count);
    bool focused = IsFocused();
    std::u32string composition = focused ? Text::Decode(_composition, Text::Malformed::Skip) : std::u32string();
    std::u32string shown = chars;
    int caret = std::clamp(_caret, 0, count);
    int compositionStart = 0, compositionEnd = 0;
    if (!composition.empty()) {
        // The composition stands in for the selection until it is committed.
        shown.replace(size_t(start), size_t(end - start), composition);
        // Text "abcd" with "bc" selected, composition "xyz" and cursor 1 shows "axyzd", underlined
        // from 1 to 4, with the caret at 2 and no selection.
        compositionStart = start;
        compositionEnd = start + static_cast<int>(composition.size());
        caret = start + _compositionCursor;
        start = end = 0;
    }
    if (ITextDisplay* display = Display()) {
        if (_contentType == ContentType::Password) {
            // One star per character, not per byte, keeps caret and selection positions matching
            // the display.
            display->SetDisplayedText(std::string(shown.size(), '*'));
        } else {
            display->SetDisplayedText(Text::Encode(shown));
        }
        display->SetCaret(focused ? caret : -1);
        display->SetSelection(focused ? start : 0, focused ? end : 0);
        display->SetComposition(compositionStart, compositionEnd);
    }
    // Judged by the shown text, so the placeholder already hides while a composition is under way.
    if (GameObject* placeholder = _placeholderRef.Get()) placeholder->SetActive(shown.empty());
}

}  // namespace Vell::Engine
