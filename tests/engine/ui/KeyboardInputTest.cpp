/*
 * Sends pointer, text and key events through the fixture's UIInput to one InputField and checks
 * its text, its label and the events it raises. A field must have the focus before it takes keys,
 * so the tests click it first. Listeners collect each change, submit and end of edit in vectors,
 * which show the order and number of events as well as their content. The last test adds a second
 * world to show that the focus is kept per world.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/log/Log.h"
#include "engine/ui/InputField.h"

using namespace Vell::Engine;
using namespace Vell::Engine::Testing;

namespace {

class KeyboardInput : public UiTest {
protected:
    // Builds the field as an image with two children, a placeholder and a text line. Only the
    // placeholder is handed to the field; the label pointer is kept so that tests can compare what
    // is shown with what is stored.
    KeyboardInput() {
        GameObject& object = Make("Field", nullptr, Box(0, 0, 400, 60));
        object.AddComponent<Image>();
        GameObject& placeholder = Make("Placeholder", &object, Stretch());
        placeholder.AddComponent<TextLine>().SetText("Type here");
        GameObject& text = Make("Text", &object, Stretch());
        label = &text.AddComponent<TextLine>();
        field = &object.AddComponent<InputField>();
        field->SetPlaceholder(&placeholder);
        field->OnValueChanged().AddListener([this](const std::string& t) { changes.push_back(t); }).AddTo(listeners);
        field->OnSubmit().AddListener([this](const std::string& t) { submits.push_back(t); }).AddTo(listeners);
        field->OnEndEdit().AddListener([this](const std::string& t) { endEdits.push_back(t); }).AddTo(listeners);
    }
    // The point lies inside the 400 x 60 field; the press and release go the way a real click
    // does.
    void Focus() {
        input.PointerDown({10, 10});
        input.PointerUp({10, 10});
    }
    // Sends the raw event, which is dropped silently without a focus, whereas TypeText answers
    // with the reason.
    void Type(const std::string& text) { input.Handle(InputEvent{InputEventType::TextInput, {}, Key::Unknown, text}); }
    void Press(Key key) { input.Handle(InputEvent{InputEventType::KeyDown, {}, key, {}}); }

    InputField* field = nullptr;
    TextLine* label = nullptr;
    std::vector<std::string> changes, submits, endEdits;
};

TEST_F(KeyboardInput, TypingNeedsTheFocusAndShowsThroughTheLabel) {
    EXPECT_EQ(label->Text(), "");
    EXPECT_TRUE(field->Owner().FindChild("Placeholder")->ActiveSelf());
    Type("ignored");
    EXPECT_EQ(field->Text(), "");
    EXPECT_EQ(input.TypeText("x"), "No input field has the focus");

    Focus();
    EXPECT_TRUE(field->IsFocused());
    Type("Hi");
    Type(" there");
    EXPECT_EQ(field->Text(), "Hi there");
    EXPECT_EQ(label->Text(), "Hi there");
    // The caret counts characters, and eight have been typed.
    EXPECT_EQ(label->Caret(), 8);
    EXPECT_FALSE(field->Owner().FindChild("Placeholder")->ActiveSelf());
    // Each text event raises one change carrying the whole text, not just the added part.
    EXPECT_EQ(changes, (std::vector<std::string>{"Hi", "Hi there"}));

    // A press elsewhere takes the focus away and ends the edit.
    input.PointerDown({600, 600});
    input.PointerUp({600, 600});
    EXPECT_FALSE(field->IsFocused());
    // A caret of -1 means that none is shown.
    EXPECT_EQ(label->Caret(), -1);
    EXPECT_EQ(endEdits, (std::vector<std::string>{"Hi there"}));
}

TEST_F(KeyboardInput, TypingRespectsTheCharacterLimitInCharactersNotBytes) {
    field->SetCharacterLimit(5);
    Focus();
    Type("こんにちは世界");
    // Input that is too long is cut, not refused: five of the seven characters fit, although they
    // already take 15 bytes in UTF-8.
    EXPECT_EQ(field->Text(), "こんにちは");
    Type("!");
    EXPECT_EQ(field->Text(), "こんにちは");
    EXPECT_EQ(changes.size(), 1u);  // the refused characters change nothing
    Press(Key::Backspace);
    EXPECT_EQ(field->Text(), "こんにち");
    Type("abc");
    // Backspace removed a whole three-byte character and freed one place, so only the a fits.
    EXPECT_EQ(field->Text(), "こんにちa");
    // Text set by code is cut to the limit as well.
    field->SetText("abcdefgh");
    EXPECT_EQ(field->Text(), "abcde");
}

TEST_F(KeyboardInput, EditingKeysWorkByCharacter) {
    Focus();
    Type("héllo");
    Press(Key::Left);
    Press(Key::Left);
    // Two steps left from the end of five characters put the caret at 3, so the first l goes.
    // Counting bytes would be off by one, as é takes two.
    Press(Key::Backspace);  // the caret sat between the two l
    EXPECT_EQ(field->Text(), "hélo");
    Press(Key::Home);
    Press(Key::Delete);
    EXPECT_EQ(field->Text(), "élo");
    Press(Key::End);
    Type("w");
    EXPECT_EQ(field->Text(), "élow");
    Press(Key::Home);
    Press(Key::Backspace);  // nothing before the caret
    EXPECT_EQ(field->Text(), "élow");
}

TEST_F(KeyboardInput, ControlCharactersAndMalformedBytesAreDropped) {
    Focus();
    Log::SetStderrEnabled(false);
    // The literals are split because a hex escape would swallow a following d or e. \xC3 opens a
    // two-byte character that e cannot finish, so only the stray byte goes and e stays.
    Type("a\nb\tc\x7F" "d\xC3" "e\xFF");
    // The log setting is static, so it is switched back on before the check for the tests that
    // follow.
    Log::SetStderrEnabled(true);
    EXPECT_EQ(field->Text(), "abcde");
}

TEST_F(KeyboardInput, ReturnAndKeypadEnterSubmitAndKeepTheFocus) {
    Focus();
    Type("hello");
    Press(Key::Return);
    EXPECT_EQ(submits, (std::vector<std::string>{"hello"}));
    EXPECT_TRUE(field->IsFocused());
    // Return leaves the text in place; without this the next input would make "helloagain".
    field->SetText("");
    Type("again");
    Press(Key::KeypadEnter);
    EXPECT_EQ(submits, (std::vector<std::string>{"hello", "again"}));
    // Each submit also ends the edit, even though the focus stays. This is checked before Escape
    // gives the focus up.
    EXPECT_EQ(endEdits, (std::vector<std::string>{"hello", "again"}));
    // Escape gives up the focus.
    Press(Key::Escape);
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(input.PressKey(Key::Return), "No input field has the focus");
    EXPECT_EQ(submits.size(), 2u);
}

TEST_F(KeyboardInput, ScriptEntryPointsTypeAndPressKeysByName) {
    EXPECT_EQ(UIInput::ParseKey("Return"), Key::Return);
    EXPECT_EQ(UIInput::ParseKey("KeypadEnter"), Key::KeypadEnter);
    EXPECT_EQ(UIInput::ParseKey("Backspace"), Key::Backspace);
    // Key names are matched with their case.
    EXPECT_EQ(UIInput::ParseKey("return"), std::nullopt);
    // These entry points return an empty string on success and a message otherwise. Clicking the
    // object is what gives the field its focus.
    EXPECT_EQ(input.ClickObject(field->Owner()), "");
    EXPECT_EQ(input.TypeText("I'm fine"), "");
    EXPECT_EQ(input.PressKey(Key::Return), "");
    EXPECT_EQ(submits, (std::vector<std::string>{"I'm fine"}));
}

TEST_F(KeyboardInput, PasswordsAreShownMaskedAndANonInteractableFieldTakesNothing) {
    field->SetContentType(ContentType::Password);
    Focus();
    Type("sécret");
    EXPECT_EQ(field->Text(), "sécret");
    // One star per character, not per byte: é counts once.
    EXPECT_EQ(label->Text(), "******");
    field->SetInteractable(false);
    Type("x");
    EXPECT_EQ(field->Text(), "sécret");
    // Switching interaction off doesn't take the focus away, so the message differs from the one
    // for no focus.
    EXPECT_EQ(input.TypeText("x"), "The focused input field is not interactable");
}

}  // namespace

namespace {

// Two worlds in one process: each has its own keyboard focus, so keys typed
// into one never reach a field focused in the other.
TEST_F(KeyboardInput, AFieldFocusedInAnotherWorldTakesNoKeysFromThisOne) {
    World other;
    InputField& elsewhere = other.CreateObject("Field").AddComponent<InputField>();
    // Focuses the field directly, since the second world has no pointer input of its own here.
    elsewhere.ActivateInputField();
    ASSERT_TRUE(elsewhere.IsFocused());
    EXPECT_EQ(InputField::Focused(other), &elsewhere);
    EXPECT_EQ(InputField::Focused(world), nullptr);

    Type("lost");
    EXPECT_EQ(elsewhere.Text(), "");
    EXPECT_NE(input.TypeText("lost"), "") << "no field of this world has the focus";

    Focus();  // this world's field takes the focus; the other world's keeps its own
    EXPECT_TRUE(field->IsFocused());
    EXPECT_TRUE(elsewhere.IsFocused());
    Type("here");
    EXPECT_EQ(field->Text(), "here");
    EXPECT_EQ(elsewhere.Text(), "");
}

}  // namespace
