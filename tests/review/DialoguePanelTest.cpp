// The dialogue button bar: button sets per event, taps into events, the translation swap.
#include <gtest/gtest.h>

#include "../effects/PresentationTestSupport.h"
#include "review/DialoguePanel.h"
#include "review/ReviewRegistration.h"

namespace Vell::Testing {
namespace {

// The order matters: it creates the children, and it fixes which position in a flag string belongs
// to which button.
const char* const Buttons[] = {"Talk", "Reset", "Play", "Pause", "Continue", "Translate"};

// A bare bar whose buttons are plain named objects, so the tests call the panel's methods directly
// instead of pressing anything.
class ButtonBar : public PresentationTest {
protected:
    ButtonBar() {
        UI::RegisterReviewComponents();
        Engine::Json children = Engine::Json::array();
        for (const char* name : Buttons) children.push_back({{"name", name}});
        children.push_back({{"name", "LineBox"}});
        children.push_back({{"name", "TranslationBox"}, {"active", false}});
        // Each field holds a path from the root, so the children's names must match the last part
        // of these paths. The translation box starts inactive, as the swap test expects the line
        // to be showing first.
        Build({{"objects",
                {{{"name", "Bar"},
                  {"components",
                   {{{"type", "DialoguePanel"},
                     {"talkButton", "Bar/Talk"},
                     {"resetButton", "Bar/Reset"},
                     {"playButton", "Bar/Play"},
                     {"pauseButton", "Bar/Pause"},
                     {"continueButton", "Bar/Continue"},
                     {"translateButton", "Bar/Translate"},
                     {"dialogueTextBox", "Bar/LineBox"},
                     {"dialogueTextBoxTranslation", "Bar/TranslationBox"}}}},
                  {"children", children}}}}});
        panel = &Get<UI::DialoguePanel>("Bar");
    }
    // "101001": shown flags in the order talk, reset, play, pause, continue, translate.
    std::string Flags() {
        std::string flags;
        // Reads the object's own flag, so the result does not depend on whether its parents are
        // shown.
        for (const char* name : Buttons) flags += Object(name).ActiveSelf() ? '1' : '0';
        return flags;
    }
    // Points into the "Bar" object and must not be used once a test has destroyed it.
    UI::DialoguePanel* panel = nullptr;
};

// The set-changing cases start with everything shown, which proves that an event hides the buttons
// outside its set as well as showing its own. The two toggle cases start from mixed patterns, so
// any change to the other five would be seen. For example, "010100" may gain just the last flag
// and become "010101".
TEST_F(ButtonBar, EachEventShowsItsButtonSet) {
    struct Case {
        const char* name;
        std::function<void(Events::EventController&)> publish;
        std::string before;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"talk", [](auto& b) { b.Publish(Events::ShowTalkBtnEvent()); }, "111111", "100001"},
        {"play", [](auto& b) { b.Publish(Events::ShowPlayBtnEvent()); }, "111111", "011001"},
        {"pause", [](auto& b) { b.Publish(Events::ShowPauseBtnEvent()); }, "111111", "010101"},
        {"continue", [](auto& b) { b.Publish(Events::ShowContinueBtnEvent()); }, "111111", "010011"},
        {"hide all", [](auto& b) { b.Publish(Events::HideAllBtnsEvent()); }, "111111", "000000"},
        {"translate off leaves the rest", [](auto& b) { b.Publish(Events::ToggleTranslateBtnEvent(false)); }, "101010",
         "101010"},
        {"translate on leaves the rest", [](auto& b) { b.Publish(Events::ToggleTranslateBtnEvent(true)); }, "010100",
         "010101"},
    };
    for (const auto& c : cases) {
        // All cases share one bar, so the starting pattern is set by hand each time instead of
        // relying on what the last case left.
        for (size_t i = 0; i < 6; ++i) Object(Buttons[i]).SetActive(c.before[i] == '1');
        c.publish(bus);
        EXPECT_EQ(Flags(), c.after) << c.name;
    }
}

TEST_F(ButtonBar, AfterShowPlayATapOnPlayShowsPauseAndAsksForTheModelLine) {
    bus.Publish(Events::ShowPlayBtnEvent());
    // Play gives way to Pause while Reset and Translate stay, so "011001" becomes "010101";
    // pausing turns it back.
    panel->PlaySpeakerReferenceAudio();
    EXPECT_EQ(Flags(), "010101");
    EXPECT_EQ(events.Count("PlayViaConvStruct"), 1);
    panel->PauseSpeakerReferenceAudio();
    EXPECT_EQ(Flags(), "011001");
    EXPECT_EQ(events.Count("PauseViaConvStruct"), 1);
    panel->ResetSpeakerReferenceAudio();
    panel->ContinueToTalkBtn();
    // The whole list is compared, so an extra event or a changed order fails as well as a missing
    // one.
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"PlayViaConvStruct", "PauseViaConvStruct",
                                                         "ResetViaConvStruct", "ContinueToTalk"}));
}

TEST_F(ButtonBar, TheTranslateButtonSwapsTheLineAndItsTranslation) {
    panel->ShowDialogueTranslation();
    EXPECT_FALSE(Object("LineBox").ActiveSelf());
    EXPECT_TRUE(Object("TranslationBox").ActiveSelf());
    panel->HideDialogueTranslation();
    EXPECT_TRUE(Object("LineBox").ActiveSelf());
    EXPECT_FALSE(Object("TranslationBox").ActiveSelf());
}

TEST_F(ButtonBar, TheBarStopsListeningWhenDestroyed) {
    world.Destroy(&Object("Bar"));
    // Destroy only marks the object; the handlers are gone once the flush has really removed it.
    world.FlushDestroyed();
    EXPECT_EQ(bus.HandlerCount(typeid(Events::ShowTalkBtnEvent)), 0u);
    // Passes by not crashing: a handler left behind would run on a destroyed panel.
    bus.Publish(Events::ShowTalkBtnEvent());
}

// A panel with no fields set must still do what does not depend on them. Showing a button set and
// swapping the boxes have nothing to act on, yet the play request is still published.
TEST_F(ButtonBar, ABarWithUnsetButtonsSkipsThem) {
    Build({{"objects", {{{"name", "Empty"}, {"components", {{{"type", "DialoguePanel"}}}}}}}});
    bus.Publish(Events::ShowContinueBtnEvent());
    auto& empty = Get<UI::DialoguePanel>("Empty");
    empty.PlaySpeakerReferenceAudio();
    empty.ShowDialogueTranslation();
    EXPECT_EQ(events.Count("PlayViaConvStruct"), 1);
}

}  // namespace
}  // namespace Vell::Testing
