#pragma once
// A one-line text input as desktop users know it. Pressing it gives it the
// keyboard focus (one field of a world at a time has it; pressing anything
// else takes it away; fields of another world are not touched) and puts the
// caret at the character pressed; dragging selects. While focused it takes:
//   typed text     replaces the selection, else inserted at the caret;
//                  control characters and malformed UTF-8 are dropped; at
//                  characterLimit characters (code points; 0 = no limit)
//                  further characters are refused
//   Backspace / Delete            delete the selection, else one character
//   Left / Right / Home / End     move the caret (collapsing a selection);
//                  with Shift they extend the selection from its anchor
//   Ctrl+A         select all
//   Ctrl+C / Ctrl+X / Ctrl+V      copy / cut / paste through the world's
//                  clipboard (ClipboardOf); a Password field never puts its
//                  text on the clipboard. Pasted line breaks become spaces
//                  (trailing ones are dropped)
//   Return, keypad Enter   onSubmit(text) then onEndEdit(text); the field
//                  keeps the focus, so the next line can be typed at once
//   Escape         gives up the focus (onEndEdit(text))
// Tab is not the field's: the UI input moves the focus (UIInput::FocusNext).
// Input-method composition (SetComposition): shown at the caret, in place of
// the selection, underlined, until the composed text arrives as typed text
// or the composition is emptied; losing the focus drops it. It is not part
// of Text() and raises no onValueChanged.
// onValueChanged(text) is raised once for every change of the text.
//
// The text is shown through a label implementing ITextDisplay (textComponent,
// or else the first one below the field that is not the placeholder), masked
// with '*' for ContentType Password; the placeholder object is shown while
// the text and the composition are empty.
#include <string>

#include "engine/core/EditorEvent.h"
#include "engine/core/InputEvent.h"
#include "engine/core/Object.h"
#include "engine/rx/Observable.h"
#include "engine/rx/Subject.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEnums.h"

namespace Vell::Engine {

class ITextDisplay;

class InputField : public Selectable, public IDragHandler {
public:
    const std::string& Text() const { return _text; }
    // Replaces the text (cut to the character limit); raises onValueChanged when it changed.
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text);
    int CharacterLimit() const { return _characterLimit; }
    void SetCharacterLimit(int limit);
    ContentType GetContentType() const { return _contentType; }
    void SetContentType(ContentType type) {
        _contentType = type;
        ShowText();
    }
    // The label that shows the text (a component implementing ITextDisplay).
    void SetTextComponent(Component* display);
    void SetPlaceholder(GameObject* placeholder);
    // Caret position in characters.
    int CaretPosition() const { return _caret; }
    // The selection in characters, [start, end); empty when start == end.
    int SelectionStart() const { return std::min(_anchor, _caret); }
    int SelectionEnd() const { return std::max(_anchor, _caret); }
    std::string SelectedText() const;
    // Selects characters [anchor, caret) or (caret, anchor]; clamped to the text.
    void Select(int anchor, int caret);
    const std::string& Composition() const { return _composition; }

    bool IsFocused() const;
    // Takes / gives up the keyboard focus.
    void ActivateInputField();
    void DeactivateInputField();
    // The focused field of this world, if any.
    static InputField* Focused(World& world);

    // Keyboard input; ignored unless focused and interactable. Returns whether it was used.
    bool TypeText(const std::string& utf8);
    bool HandleKey(Key key, unsigned modifiers = 0);
    // The input method's composition so far; cursor in characters within it. Empty ends it.
    bool SetComposition(const std::string& utf8, int cursor);

    EditorEvent<std::string>& OnValueChanged() { return _onValueChanged; }
    EditorEvent<std::string>& OnSubmit() { return _onSubmit; }
    EditorEvent<std::string>& OnEndEdit() { return _onEndEdit; }
    Rx::Observable<std::string> OnSubmitAsObservable() const { return _submits.AsObservable(); }

    void OnPointerDown(const PointerEventData& event) override;
    bool UsesDragThreshold() const override { return false; }
    void OnBeginDrag(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    void OnEndDrag(const PointerEventData&) override {}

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
    // Replaces the selection by chars (cut to the limit); false when nothing changed.
    bool ReplaceSelection(std::u32string chars);
    int CharacterAt(Vector2 canvasPoint) const;
    void Copy();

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
    int _anchor = 0;  // the selection's fixed end; == _caret when nothing is selected
    std::string _composition;
    int _compositionCursor = 0;
    Rx::Subject<std::string> _submits;
};

}  // namespace Vell::Engine
