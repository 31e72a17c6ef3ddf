#include "engine/ui/InputField.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/ui/ILabel.h"
#include "engine/text/Utf8.h"

namespace Vell::Engine {

namespace {

// The world's keyboard focus, kept in its services.
struct KeyboardFocus {
    Weak<InputField> field;
};

Weak<InputField>& FocusOf(World& world) { return world.Services().GetOrEmplace<KeyboardFocus>().field; }

// Typed text as characters, without malformed bytes and control characters.
std::u32string CleanTyped(const std::string& utf8) {
    bool invalid = false;
    std::u32string chars = Text::Decode(utf8, Text::Malformed::Skip, &invalid);
    if (invalid) Log::Warning("Input field: malformed UTF-8 in typed text dropped");
    std::erase_if(chars, [](char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); });
    return chars;
}

}  // namespace

void InputField::Awake() {
    Selectable::Awake();
    _placeholderRef = Weak<GameObject>(_placeholder);
    Component* display = _textComponent;
    if (display && !dynamic_cast<ITextDisplay*>(display)) {
        Log::Error("Input field '" + Owner().Path() + "': its text component cannot show text");
        display = nullptr;
    }
    if (!display) display = FindDisplay();
    _display = Weak<Component>(display);
    SetTextWithoutNotify(_text);
}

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
    if (IsFocused()) DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::OnDestroy() {
    Weak<InputField>& focused = FocusOf(GetWorld());
    if (focused.Get() == this) focused = Weak<InputField>();
}

ITextDisplay* InputField::Display() const { return dynamic_cast<ITextDisplay*>(_display.Get()); }

void InputField::SetCharacterLimit(int limit) {
    _characterLimit = std::max(0, limit);
    SetText(_text);
}

void InputField::SetTextWithoutNotify(const std::string& text) {
    std::u32string chars = CleanTyped(text);
    if (_characterLimit > 0 && chars.size() > size_t(_characterLimit)) chars.resize(_characterLimit);
    _text = Text::Encode(chars);
    _caret = static_cast<int>(chars.size());
    ShowText();
}

void InputField::SetText(const std::string& text) {
    std::string before = _text;
    SetTextWithoutNotify(text);
    if (_text != before) Changed();
}

void InputField::Changed() {
    _onValueChanged.Invoke(_text);
}

bool InputField::IsFocused() const { return FocusOf(GetWorld()).Get() == this; }

InputField* InputField::Focused(World& world) {
    InputField* field = FocusOf(world).Get();
    return field && field->IsActiveAndEnabled() ? field : nullptr;
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    InputField* previous = FocusOf(GetWorld()).Get();
    if (previous == this) return;
    if (previous) previous->DeactivateInputField();
    FocusOf(GetWorld()) = Weak<InputField>(this);
    _caret = static_cast<int>(Text::Count(_text));
    ShowText();
}

void InputField::DeactivateInputField() {
    if (!IsFocused()) return;
    FocusOf(GetWorld()) = Weak<InputField>();
    ShowText();
    _onEndEdit.Invoke(_text);
}

void InputField::OnPointerDown(const PointerEventData& event) {
    if (!IsInteractable()) return;
    Selectable::OnPointerDown(event);
    ActivateInputField();
}

bool InputField::TypeText(const std::string& utf8) {
    if (!IsFocused() || !IsInteractable()) return false;
    std::u32string typed = CleanTyped(utf8);
    std::u32string chars = Text::Decode(_text, Text::Malformed::Skip);
    if (_characterLimit > 0) {
        size_t room = chars.size() < size_t(_characterLimit) ? size_t(_characterLimit) - chars.size() : 0;
        if (typed.size() > room) typed.resize(room);
    }
    if (typed.empty()) return true;
    int caret = std::clamp(_caret, 0, static_cast<int>(chars.size()));
    chars.insert(size_t(caret), typed);
    _text = Text::Encode(chars);
    _caret = caret + static_cast<int>(typed.size());
    ShowText();
    Changed();
    return true;
}

bool InputField::HandleKey(Key key) {
    if (!IsFocused() || !IsInteractable()) return false;
    std::u32string chars = Text::Decode(_text, Text::Malformed::Skip);
    int count = static_cast<int>(chars.size());
    int caret = std::clamp(_caret, 0, count);
    switch (key) {
        case Key::Return:
        case Key::KeypadEnter: {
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
            if (caret == 0) return true;
            chars.erase(size_t(caret - 1), 1);
            _caret = caret - 1;
            break;
        case Key::Delete:
            if (caret >= count) return true;
            chars.erase(size_t(caret), 1);
            break;
        case Key::Left:
            _caret = std::max(0, caret - 1);
            ShowText();
            return true;
        case Key::Right:
            _caret = std::min(count, caret + 1);
            ShowText();
            return true;
        case Key::Home:
            _caret = 0;
            ShowText();
            return true;
        case Key::End:
            _caret = count;
            ShowText();
            return true;
        default:
            return false;
    }
    _text = Text::Encode(chars);
    ShowText();
    Changed();
    return true;
}

void InputField::ShowText() {
    if (ITextDisplay* display = Display()) {
        if (_contentType == ContentType::Password) {
            display->SetDisplayedText(std::string(Text::Count(_text), '*'));
        } else {
            display->SetDisplayedText(_text);
        }
        display->SetCaret(IsFocused() ? _caret : -1);
    }
    if (GameObject* placeholder = _placeholderRef.Get()) placeholder->SetActive(_text.empty());
}

}  // namespace Vell::Engine
