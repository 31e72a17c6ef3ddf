// Desktop editing in input fields: selection, clipboard, input-method
// composition, Tab between fields and the pointer placing the caret.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/core/Clipboard.h"
#include "engine/core/TextInputArea.h"
#include "engine/text/Utf8.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"

using namespace Vell::Engine;
using namespace Vell::Engine::Testing;

namespace {

constexpr unsigned kShift = KeyModifier::Shift;
constexpr unsigned kCtrl = KeyModifier::Control;

// Two 400 by 60 fields lie on the canvas at y 0 and y 100. Type, Press and Compose send events to
// the shared UIInput instead of calling a field, so the focus decides who receives them and a test
// must activate a field first.
class TextEditing : public UiTest {
protected:
    TextEditing() {
        first = &MakeField("First", 0);
        second = &MakeField("Second", 100);
        // Changes of the first field alone are recorded. The subscription sits in the base
        // fixture's listeners, so it lasts until the fixture ends.
        first->OnValueChanged().AddListener([this](const std::string& t) { changes.push_back(t); }).AddTo(listeners);
    }
    // The field's text line is a child named after the field plus "Text". LabelOf finds it by that
    // name, so the two must change together.
    InputField& MakeField(const std::string& name, float y) {
        GameObject& object = Make(name, nullptr, Box(0, y, 400, 60));
        object.AddComponent<Image>();
        GameObject& text = Make(name + "Text", &object, Stretch());
        text.AddComponent<TextLine>();
        return object.AddComponent<InputField>();
    }
    TextLine& LabelOf(InputField& field) { return *field.Owner().FindChild(field.Owner().Name() + "Text")->GetComponent<TextLine>(); }
    // The whole string travels in one event, so typing several characters counts as one edit and
    // gives one entry in changes.
    void Type(const std::string& text) { input.Handle(InputEvent{InputEventType::TextInput, {}, Key::Unknown, text}); }
    void Press(Key key, unsigned modifiers = 0) {
        InputEvent e{InputEventType::KeyDown, {}, key, {}};
        e.modifiers = modifiers;
        input.Handle(e);
    }
    // The cursor counts characters within the composed text, not within the field. An empty text
    // cancels the composition.
    void Compose(const std::string& text, int cursor) {
        InputEvent e{InputEventType::TextEditing, {}, Key::Unknown, text};
        e.editCursor = cursor;
        input.Handle(e);
    }
    // Focuses first and gives it this text with the caret at the end.
    void Start(const std::string& text) {
        first->ActivateInputField();
        Type(text);
        // Typing the starting text is itself a change. Clearing here leaves changes with just what
        // the test does afterwards.
        changes.clear();
    }

    InputField* first = nullptr;
    InputField* second = nullptr;
    std::vector<std::string> changes;
};

// A selection runs between a fixed anchor and the moving caret, and start is the smaller of the
// two. From caret 5, Shift+Left twice leaves the anchor at 5 and the caret at 3, so the range is 3
// to 5. An unshifted arrow ends the selection at its own side instead of moving one further: with
// 1 to 5 selected, Left gives 1 and not 0.
TEST_F(TextEditing, ShiftWithTheMovementKeysSelectsAndPlainMovementCollapses) {
    struct Case {
        const char* name;
        std::vector<std::pair<Key, unsigned>> keys;
        int start, end, caret;
    };
    // Text "hello", caret at the end (5).
    const Case cases[] = {
        {"shift+left twice", {{Key::Left, kShift}, {Key::Left, kShift}}, 3, 5, 3},
        {"shift+home", {{Key::Home, kShift}}, 0, 5, 0},
        {"back over the anchor", {{Key::Left, kShift}, {Key::Right, kShift}, {Key::Right, kShift}}, 5, 5, 5},
        {"left collapses to the start", {{Key::Home, kShift}, {Key::Right, kShift}, {Key::Left, 0}}, 1, 1, 1},
        {"right collapses to the end", {{Key::Left, kShift}, {Key::Left, kShift}, {Key::Right, 0}}, 5, 5, 5},
        {"home then shift+end", {{Key::Home, 0}, {Key::End, kShift}}, 0, 5, 5},
        {"ctrl+a", {{Key::A, kCtrl}}, 0, 5, 5},
        {"a without ctrl is not a shortcut", {{Key::A, 0}}, 5, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one field and Start types into whatever is there, so the text of the
        // previous case has to go first.
        first->SetText("");
        Start("hello");
        for (auto [key, modifiers] : c.keys) Press(key, modifiers);
        EXPECT_EQ(first->SelectionStart(), c.start);
        EXPECT_EQ(first->SelectionEnd(), c.end);
        EXPECT_EQ(first->CaretPosition(), c.caret);
        // The text line must show the same range the field reports, otherwise the highlight and
        // the edited text would drift apart.
        EXPECT_EQ(LabelOf(*first).Selection(), (std::pair{c.start, c.end}));
        EXPECT_EQ(first->Text(), "hello");
        EXPECT_TRUE(changes.empty());
    }
}

TEST_F(TextEditing, TypingAndDeletingActOnTheSelection) {
    // Positions count characters, not UTF-8 bytes. The text has 11 characters although é and ö
    // take two bytes each, so six steps right from 0 reach 6 and leave 6 to 11 selected.
    Start("héllo wörld");
    Press(Key::Home, kShift);
    // The anchor stays at the end: moving forward from Home shrinks the selection to "wörld".
    for (int i = 0; i < 6; ++i) Press(Key::Right, kShift);
    EXPECT_EQ(first->SelectedText(), "wörld");
    Type("there");
    EXPECT_EQ(first->Text(), "héllo there");
    EXPECT_EQ(first->SelectionStart(), first->SelectionEnd());

    Press(Key::Left, kShift);
    Press(Key::Left, kShift);
    // The selection covers 9 to 11, the letters "re". Backspace removes just that and does not
    // also take the character before it.
    Press(Key::Backspace);
    EXPECT_EQ(first->Text(), "héllo the");
    Press(Key::Home);
    Press(Key::Right, kShift);
    Press(Key::Delete);
    EXPECT_EQ(first->Text(), "éllo the");
    // Three edits give three entries. Moving the caret and selecting add none.
    EXPECT_EQ(changes, (std::vector<std::string>{"héllo there", "héllo the", "éllo the"}));
}

TEST_F(TextEditing, TypingOverASelectionRespectsTheLimit) {
    first->SetCharacterLimit(6);
    Start("abcdef");
    Press(Key::Left, kShift);
    Press(Key::Left, kShift);
    // The limit applies after the selected text is taken out: "ef" goes, four characters remain,
    // and the first two of "XYZ" fill the field up to six.
    Type("XYZ");  // two characters replaced, room for two
    EXPECT_EQ(first->Text(), "abcdXY");
}

TEST_F(TextEditing, CopyCutAndPasteGoThroughTheWorldsClipboard) {
    IClipboard& clipboard = ClipboardOf(world);
    Start("ID 4711 ok");
    Press(Key::C, kCtrl);  // nothing selected: the clipboard keeps what it had
    EXPECT_EQ(clipboard.GetText(), "");
    // Three steps left take the caret from 10 to 7, just behind the number. Four shifted steps
    // then select 3 to 7, which is "4711".
    for (int i = 0; i < 3; ++i) Press(Key::Left);
    for (int i = 0; i < 4; ++i) Press(Key::Left, kShift);
    Press(Key::C, kCtrl);
    EXPECT_EQ(clipboard.GetText(), "4711");
    EXPECT_EQ(first->Text(), "ID 4711 ok");
    Press(Key::X, kCtrl);
    // Cutting takes exactly the selected characters, so the spaces on both sides of the number
    // stay.
    EXPECT_EQ(first->Text(), "ID  ok");
    Press(Key::End);
    Press(Key::V, kCtrl);
    EXPECT_EQ(first->Text(), "ID  ok4711");

    // Into another field.
    second->ActivateInputField();
    Press(Key::V, kCtrl);
    EXPECT_EQ(second->Text(), "4711");

    // A second world has a clipboard of its own.
    World other;
    EXPECT_EQ(ClipboardOf(other).GetText(), "");
}

TEST_F(TextEditing, PastedTextIsMadeOneLine) {
    struct Case {
        const char* clipboard;
        const char* result;
    };
    // Line breaks at the end are dropped, while a break or tab inside becomes a space, with "\r\n"
    // counting as one break. Other control characters such as the bell vanish without leaving a
    // space.
    const Case cases[] = {
        {"learner\n", "learner"},
        {"two\r\nlines\r\n", "two lines"},
        {"a\tb\nc", "a b c"},
        {"bell\x07", "bell"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboard);
        // Pasting inserts into the existing text, so the field is emptied to make the result that
        // of this case alone.
        first->SetText("");
        first->ActivateInputField();
        ClipboardOf(world).SetText(c.clipboard);
        Press(Key::V, kCtrl);
        EXPECT_EQ(first->Text(), c.result);
    }
}

TEST_F(TextEditing, APasswordNeverReachesTheClipboard) {
    first->SetContentType(ContentType::Password);
    ClipboardOf(world).SetText("before");
    Start("s3cret");
    Press(Key::A, kCtrl);
    Press(Key::C, kCtrl);
    EXPECT_EQ(ClipboardOf(world).GetText(), "before");
    Press(Key::X, kCtrl);
    EXPECT_EQ(ClipboardOf(world).GetText(), "before");
    EXPECT_EQ(first->Text(), "s3cret");  // cut refused, text kept
    // Pasting into it works.
    Press(Key::V, kCtrl);
    EXPECT_EQ(first->Text(), "before");
    // The text line gets one asterisk per character, while Text still returns the real content.
    EXPECT_EQ(LabelOf(*first).Text(), "******");
}

TEST_F(TextEditing, TheCompositionShowsAtTheCaretUntilItIsCommitted) {
    Start("名前は");
    // The caret now stands at 2, before the last character, so the composition appears inside the
    // text and not at its end.
    Press(Key::Left);
    Compose("たなか", 2);
    EXPECT_EQ(first->Text(), "名前は");  // not part of the text yet
    EXPECT_EQ(LabelOf(*first).Text(), "名前たなかは");
    // The range is given in characters of the shown text with an exclusive end: three composed
    // characters from 2 give 2 to 5. The shown caret is the field's caret plus the cursor in the
    // composition, 2 + 2 = 4.
    EXPECT_EQ(LabelOf(*first).CompositionRange(), (std::pair{2, 5}));
    EXPECT_EQ(LabelOf(*first).Caret(), 4);
    EXPECT_TRUE(changes.empty());

    // A further composition event replaces the previous composed text, it does not add to it.
    Compose("田中", 2);
    EXPECT_EQ(LabelOf(*first).Text(), "名前田中は");
    // The commit arrives as ordinary text input. It ends the composition and inserts at the
    // field's caret, which moves from 2 to 4, and it is the single change reported.
    Type("田中");  // the input method commits
    EXPECT_EQ(first->Text(), "名前田中は");
    EXPECT_EQ(first->Composition(), "");
    EXPECT_EQ(LabelOf(*first).CompositionRange(), (std::pair{0, 0}));
    EXPECT_EQ(first->CaretPosition(), 4);
    EXPECT_EQ(changes, (std::vector<std::string>{"名前田中は"}));
}

TEST_F(TextEditing, ACompositionReplacesTheSelectionOnlyWhenCommittedAndIsDroppedWithTheFocus) {
    Start("abc");
    Press(Key::Left, kShift);
    Compose("か", 1);
    // While composing, the selected "c" is left out of the shown text but stays in the field,
    // which is why cancelling can bring it back.
    EXPECT_EQ(LabelOf(*first).Text(), "abか");
    Compose("", 0);  // cancelled: the selection is still there
    EXPECT_EQ(LabelOf(*first).Text(), "abc");
    EXPECT_EQ(first->SelectedText(), "c");

    Compose("か", 1);
    // Losing the focus discards the composition instead of committing it.
    first->DeactivateInputField();
    EXPECT_EQ(LabelOf(*first).Text(), "abc");
    EXPECT_EQ(first->Text(), "abc");
    // Without the focus compositions go nowhere.
    Compose("き", 1);
    EXPECT_EQ(LabelOf(*first).Text(), "abc");
}

TEST_F(TextEditing, TakingTheFocusTellsTheInputMethodWhereTheFieldIs) {
    struct Area : ITextInputArea {
        std::vector<Rect> areas;
        void SetArea(const Rect& r) override { areas.push_back(r); }
    } area;
    // Declared after area, so it is destroyed before the object it refers to.
    auto scoped = world.Services().SetScoped<ITextInputArea>(area);
    first->ActivateInputField();
    second->ActivateInputField();
    second->ActivateInputField();  // already focused: not told again
    ASSERT_EQ(area.areas.size(), 2u);
    EXPECT_TRUE(Near(area.areas[0], Rect{0, 0, 400, 60})) << Show(area.areas[0]);
    EXPECT_TRUE(Near(area.areas[1], Rect{0, 100, 400, 60})) << Show(area.areas[1]);
}

// The field's text stays empty throughout. The placeholder therefore has to follow the composition
// as well as the text.
TEST_F(TextEditing, ThePlaceholderHidesWhileComposing) {
    GameObject& placeholder = Make("Placeholder", &first->Owner(), Stretch());
    placeholder.AddComponent<TextLine>().SetText("User name");
    first->SetPlaceholder(&placeholder);
    first->ActivateInputField();
    EXPECT_TRUE(placeholder.ActiveSelf());
    Compose("や", 1);
    EXPECT_FALSE(placeholder.ActiveSelf());
    Compose("", 0);
    EXPECT_TRUE(placeholder.ActiveSelf());
}

TEST_F(TextEditing, TabMovesTheFocusInDrawOrderAndSelectsTheText) {
    InputField& third = MakeField("Third", 200);
    second->SetText("typed");
    first->ActivateInputField();
    Press(Key::Tab);
    EXPECT_TRUE(second->IsFocused());
    // Arriving by Tab selects the field's whole text, so typing would replace it.
    EXPECT_EQ(second->SelectedText(), "typed");
    Press(Key::Tab);
    EXPECT_TRUE(third.IsFocused());
    Press(Key::Tab);  // wraps
    EXPECT_TRUE(first->IsFocused());
    Press(Key::Tab, kShift);
    EXPECT_TRUE(third.IsFocused());

    // Fields that cannot take the focus are passed over.
    second->SetInteractable(false);
    third.Owner().SetActive(false);
    first->ActivateInputField();
    EXPECT_EQ(input.PressKey(Key::Tab), "No other input field to move to");
    EXPECT_TRUE(first->IsFocused());
    second->SetInteractable(true);
    // The field itself is interactable again here, so it is the CanvasGroup on its object that
    // keeps it out of the Tab order.
    second->Owner().AddComponent<CanvasGroup>().SetInteractable(false);
    EXPECT_EQ(input.PressKey(Key::Tab), "No other input field to move to");
}

TEST_F(TextEditing, ThePointerPlacesTheCaretAndADragSelects) {
    Start("abcdef");
    first->DeactivateInputField();
    float size = LabelOf(*first).FontSize();
    // The field starts at x 0 and its text line fills it, so measured widths serve directly as
    // pointer positions. One unit beside a character boundary makes that boundary the nearest: 2
    // for the press, 5 for the end of the drag.
    float afterTwo = TextLine::MeasureWidth(U"ab", size);
    float afterFive = TextLine::MeasureWidth(U"abcde", size);
    input.PointerDown({afterTwo + 1, 30});
    EXPECT_TRUE(first->IsFocused());
    EXPECT_EQ(first->CaretPosition(), 2);
    input.PointerMove({afterFive - 1, 30});
    input.PointerUp({afterFive - 1, 30});
    EXPECT_EQ(first->SelectedText(), "cde");
    Type("X");
    EXPECT_EQ(first->Text(), "abXf");
    // A press past the end puts the caret at the end.
    input.PointerDown({390, 30});
    input.PointerUp({390, 30});
    EXPECT_EQ(first->CaretPosition(), 4);
    EXPECT_EQ(first->SelectionStart(), first->SelectionEnd());
}

TEST_F(TextEditing, ScriptsClickAFieldByItsNameNotByWhatItShows) {
    first->SetText("Second");  // shows the other field's name
    // An empty result means the click succeeded, otherwise the string is non-empty. The first
    // field shows "Second" as its text, yet the field with that object name takes the focus.
    EXPECT_EQ(input.ClickByLabel("Second"), "");
    EXPECT_TRUE(second->IsFocused());
    EXPECT_EQ(input.ClickByLabel("First"), "");
    EXPECT_TRUE(first->IsFocused());
    second->SetInteractable(false);
    EXPECT_NE(input.ClickByLabel("Second"), "");
}

TEST_F(TextEditing, ScriptKeyChordsParse) {
    struct Case {
        const char* chord;
        std::optional<std::pair<Key, unsigned>> parsed;
    };
    // Modifier names are matched with their exact case and may be combined, and a key must follow
    // the last plus sign. A letter on its own is refused because plain letters reach a field as
    // text input.
    const Case cases[] = {
        {"Return", std::pair{Key::Return, 0u}},
        {"Shift+Left", std::pair{Key::Left, kShift}},
        {"Ctrl+V", std::pair{Key::V, kCtrl}},
        {"Ctrl+Shift+End", std::pair{Key::End, kShift | kCtrl}},
        {"Shift+Tab", std::pair{Key::Tab, kShift}},
        {"V", std::nullopt},       // letters are shortcuts only
        {"Alt+Left", std::nullopt},
        {"Shift+", std::nullopt},
        {"ctrl+v", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chord);
        EXPECT_EQ(UIInput::ParseChord(c.chord), c.parsed);
    }
}

}  // namespace
