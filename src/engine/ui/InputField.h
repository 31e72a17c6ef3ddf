#pragma once
// A one-line text input. Pressing it gives it the keyboard focus (one field
// of a world at a time has it; pressing anything else takes it away; fields
// of another world are not touched). While focused it
// takes typed text and the editing keys:
//   typed text     inserted at the caret; control characters and malformed
//                  UTF-8 are dropped; at characterLimit characters (code
//                  points; 0 = no limit) further characters are refused
//   Backspace / Delete, Left / Right / Home / End   edit and move by character
//   Return, keypad Enter   onSubmit(text) then onEndEdit(text); the field
//                  keeps the focus, so the next line can be typed at once
//   Escape         gives up the focus (onEndEdit(text))
// onValueChanged(text) is raised once for every change of the text.
//
// The text is shown through a label implementing ITextDisplay (textComponent,
// or else the first one below the field that is not the placeholder), masked
// with '*' for ContentType Password; the placeholder object is shown while
// the text is empty.
#include <string>

#include "engine/core/EditorEvent.h"
#include "engine/core/Object.h"
#include "engine/rx/Observable.h"
#include "engine/rx/Subject.h"
#include "engine/core/InputEvent.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEnums.h"

namespace Vell::Engine {

class ITextDisplay;

class InputField : public Selectable {
public:
    const std::string& Text() const { return _text; }
    // Replaces the text (cut to the character limit); raises onValueChanged when it changed.
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text);
    int CharacterLimit() const { return _characterLimit; }
    void SetCharacterLimit(int limit);
    void SetContentType(ContentType type) {
        _contentType = type;
        ShowText();
    }
    // The label that shows the text (a component implementing ITextDisplay).
    void SetTextComponent(Component* display);
    void SetPlaceholder(GameObject* placeholder);
    // Caret position in characters.
    int CaretPosition() const { return _caret; }

    bool IsFocused() const;
    // Takes / gives up the keyboard focus.
    void ActivateInputField();
    void DeactivateInputField();
    // The focused field of this world, if any.
    static InputField* Focused(World& world);

    // Keyboard input; ignored unless focused and interactable. Returns whether it was used.
    bool TypeText(const std::string& utf8);
    bool HandleKey(Key key);

    EditorEvent<std::string>& OnValueChanged() { return _onValueChanged; }
    EditorEvent<std::string>& OnSubmit() { return _onSubmit; }
    EditorEvent<std::string>& OnEndEdit() { return _onEndEdit; }
    Rx::Observable<std::string> OnSubmitAsObservable() const { return _submits.AsObservable(); }

    void OnPointerDown(const PointerEventData& event) override;

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend void RegisterUiComponents();
    void Changed();
    void ShowText();
    ITextDisplay* Display() const;
    // The first label below the field that is not in the placeholder.
    Component* FindDisplay() const;

    std::string _text;
    int _characterLimit = 0;
    ContentType _contentType = ContentType::Standard;
    Component* _textComponent = nullptr;
    GameObject* _placeholder = nullptr;
    EditorEvent<std::string> _onValueChanged;
    EditorEvent<std::string> _onSubmit;
    EditorEvent<std::string> _onEndEdit;

    Weak<Component> _display;
    Weak<GameObject> _placeholderRef;
    int _caret = 0;
    Rx::Subject<std::string> _submits;
};

}  // namespace Vell::Engine
