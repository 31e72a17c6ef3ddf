// The challenge screen's templates (speech bubble, dialogue button bar, talk
// button with its rings, mood meter) load from resources/Prefabs/Challenge,
// work together in a portrait screen and draw where a learner expects them.
// With VELL_PREVIEW_DIR set, the drawn frames are also written there as PNGs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../effects/PresentationTestSupport.h"
#include "effects/EffectsRegistration.h"
#include "effects/MoodMeter.h"
#include "effects/MoodMeterEffect.h"
#include "effects/PushToTalkAnimation.h"
#include "effects/WordHighlighters.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/storage/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UIInput.h"
#include "review/ReviewRegistration.h"
#include "review/SpeechBubble.h"

namespace Vell::Testing {
namespace {

// A cut-down challenge scene that places the real templates on one canvas. Positions count
// downwards, so a negative y lifts an object from the bottom edge. The bar's template cannot know
// the talk button or the bubble's boxes, which lie outside it, so the overrides give their paths
// from the canvas down. Renaming an object here means changing those paths too.
Engine::Json Screen() {
    using Engine::Json;
    return Json::parse(R"({"objects": [
  {"name": "Canvas", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
   "components": [{"type": "Canvas"}],
   "children": [
     {"name": "Background", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
      "components": [{"type": "Image", "color": "#D6E4EE"}],
      "children": [
        {"name": "Room", "rect": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0], "size": [750, 1000]},
         "components": [{"type": "Image", "sprite": "Images/EP1/Office", "raycastTarget": false}]},
        {"name": "Character", "rect": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0], "position": [0, 190], "size": [500, 700]},
         "components": [{"type": "Image", "sprite": "Images/EP1/Carter", "raycastTarget": false}]}
      ]},
     {"template": "Prefabs/Challenge/MoodMeter", "name": "MoodMeter",
      "rect": {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "position": [-24, 40]}},
     {"template": "Prefabs/Challenge/SpeechBubble", "name": "SpeechBubble",
      "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "position": [0, -216]}},
     {"template": "Prefabs/Challenge/DialogueButtonBar", "name": "DialogueButtonBar",
      "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "position": [0, -24]},
      "overrides": [{"path": "", "component": "DialoguePanel",
                     "fields": {"talkButton": "Canvas/TalkButton",
                                "dialogueTextBox": "Canvas/SpeechBubble/Panel/TextBox",
                                "dialogueTextBoxTranslation": "Canvas/SpeechBubble/Panel/TranslationBox"}}]},
     {"template": "Prefabs/Challenge/TalkButton", "name": "TalkButton", "active": false,
      "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 0.5], "position": [0, -109]}}
   ]}
]})");
}

// Builds the whole screen anew for each test, so a test may press, scale or recolour things
// without putting them back.
class ChallengeTemplates : public PresentationTest {
protected:
    // Runs before the first fixture is constructed, which matters because the constructor already
    // loads templates and sprites from these roots.
    static void SetUpTestSuite() {
        Engine::Resources::SetRoot(VELL_SOURCE_RESOURCES);
        Engine::Resources::AddRoot(VELL_GENERATED_RESOURCES);
    }
    // The component types must be registered before Build, since the scene names them by string.
    // One frame then lets the components start before a test publishes events to them.
    ChallengeTemplates() {
        UI::RegisterEffectsComponents();
        UI::RegisterReviewComponents();
        Build(Screen());
        Frames(1);
        line.Name = "Ms. Carter";
        line.English = "Could we move the meeting to Thursday afternoon?";
        line.Japanese = "会議を木曜日の午後に移してもいいですか？";
    }
    // Renders the world as it stands and returns the captured pixels. It does not advance time, so
    // a caller must first run the frames or seconds that its change needs.
    Engine::PixelImage Draw(const std::string& name) {
        Engine::DrawList list;
        Engine::Canvas::BuildFrame(world, list);
        target.Present(list);
        Engine::PixelImage image = target.Capture();
        // An unset and an empty variable both mean no files; the image is captured and returned
        // either way.
        if (const char* dir = std::getenv("VELL_PREVIEW_DIR"); dir && *dir) {
            std::filesystem::create_directories(dir);
            image.SavePng(std::filesystem::path(dir) / (name + ".png"));
        }
        return image;
    }
    // Compares each colour channel on its own and ignores alpha. With the default tolerance a
    // wanted red of 0xF0 (240) accepts 216 to 255, which leaves room for blending at the sampled
    // spot.
    static bool Near(Engine::Rgba8 pixel, int r, int g, int b, int tolerance = 24) {
        return std::abs(pixel.r - r) <= tolerance && std::abs(pixel.g - g) <= tolerance && std::abs(pixel.b - b) <= tolerance;
    }

    DataContainers::DialogueData line;
    Engine::HeadlessTarget target;
};

TEST_F(ChallengeTemplates, TheScreenLoadsWithItsNamedObjectsAndNoErrors) {
    EXPECT_EQ(log.Errors(), 0);
    for (const char* name : {"BubbleText", "TranslationText", "TalkButton", "ContinueButton", "PlayButton", "PauseButton",
                             "ResetButton", "TranslateButton", "MoodMeter", "Needle"}) {
        // The second argument includes inactive objects; without it the talk button, inactive at
        // the start, would not be found.
        EXPECT_NE(world.Find(name, true), nullptr) << name;
    }
    EXPECT_EQ(Engine::UIInput::LabelOf(Object("ContinueButton")), "");  // hidden until the challenge asks
    bus.Publish(Events::ShowContinueBtnEvent());
    EXPECT_EQ(Engine::UIInput::LabelOf(Object("ContinueButton")), "Continue");
    // These lookups go through the interfaces, so they fail if a template loses the component that
    // implements one, even when the object itself is still there.
    EXPECT_NE(Object("BubbleText").GetComponent<ChallengeUtility::IWordHighlighter>(), nullptr);
    EXPECT_NE(Object("BubbleText").GetComponent<ChallengeUtility::IReadingHighlighter>(), nullptr);
    EXPECT_NE(Object("SpeechBubble").GetComponent<ChallengeUtility::ISpeechBubble>(), nullptr);
    EXPECT_NE(Object("MoodMeter").GetComponent<ChallengeUtility::IMoodMeter>(), nullptr);
}

TEST_F(ChallengeTemplates, TheBarFollowsTheChallengeAndItsButtonsPublishTheirEvents) {
    bus.Publish(Events::ShowPauseBtnEvent());
    EXPECT_TRUE(Object("PauseButton").ActiveInHierarchy());
    // Pressing Pause must itself bring up Play. No event asks for the play button here, so the
    // next check proves that the bar switches on the tap.
    Get<Engine::Button>("PauseButton").Press();
    EXPECT_EQ(events.Count("PauseViaConvStruct"), 1);
    EXPECT_TRUE(Object("PlayButton").ActiveInHierarchy());
    Get<Engine::Button>("PlayButton").Press();
    EXPECT_EQ(events.Count("PlayViaConvStruct"), 1);
    Get<Engine::Button>("ResetButton").Press();
    EXPECT_EQ(events.Count("ResetViaConvStruct"), 1);

    bus.Publish(Events::ShowContinueBtnEvent());
    Get<Engine::Button>("ContinueButton").Press();
    EXPECT_EQ(events.Count("ContinueToTalk"), 1);

    bus.Publish(Events::ShowTalkBtnEvent());
    EXPECT_TRUE(Object("TalkButton").ActiveInHierarchy());
    EXPECT_FALSE(Object("ContinueButton").ActiveInHierarchy());
    auto& translate = Get<Engine::Button>("TranslateButton");
    // Press and release are raised separately because the translation shows just while the button
    // is held, and the state in between has to be checked.
    translate.OnPress().Invoke();
    EXPECT_TRUE(Object("TranslationBox").ActiveInHierarchy());
    EXPECT_FALSE(Object("TextBox").ActiveInHierarchy());
    translate.OnRelease().Invoke();
    EXPECT_FALSE(Object("TranslationBox").ActiveInHierarchy());
}

TEST_F(ChallengeTemplates, TheTalkButtonRaisesItsEventsAndSendsRingsBehindTheFace) {
    // The talk button starts inactive, so it has to be shown, and given a frame, before input can
    // reach it.
    bus.Publish(Events::ShowTalkBtnEvent());
    Frames(1);
    auto& talk = Get<UI::PushToTalkAnimation>("TalkButton");
    int pressed = 0, released = 0;
    auto onPressed = talk.TalkButtonPressed().AddListener([&] { ++pressed; });
    auto onReleased = talk.TalkButtonReleased().AddListener([&] { ++released; });
    Engine::UIInput input(world);
    // PressObject and ReleaseObject answer with a text, and an empty one is taken to mean that the
    // press or release went through.
    EXPECT_EQ(input.PressObject(Object("TalkButton")), "");
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(input.ReleaseObject(Object("TalkButton")), "");
    // The release is checked after a short wait, while the press must have been counted at once.
    Seconds(0.3);
    EXPECT_EQ(released, 1);
    ASSERT_EQ(talk.PassiveCircles().size(), 10u);
    EXPECT_LT(talk.PassiveCircles()[0].Image->Owner().SiblingIndex() + 0, 10u);
    EXPECT_EQ(talk.PassiveCircles()[0].Image->Owner().Parent()->Name(), "Rings");
    // Siblings draw in index order, so the lower index lies further back.
    EXPECT_LT(Object("Rings").SiblingIndex(), Object("Face").SiblingIndex()) << "rings draw behind the face";
}

TEST_F(ChallengeTemplates, TheMoodMeterFailsAfterThreePoorLines) {
    auto& meter = Get<UI::MoodMeter>("MoodMeter");
    // The check at the top of each round shows that zero, one and two poor lines are not enough,
    // so the failure must come exactly with the third. The pause gives each change time to play
    // out before the next one.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(meter.checkIfChallengeFailed());
        meter.UpdateMood(false);
        Seconds(1.5);
    }
    EXPECT_TRUE(meter.checkIfChallengeFailed());
    // The sound is expected once for each poor line, not just for the failure.
    EXPECT_EQ(events.Count("PlayAudio:Audio/SFX/AudioFX_ID6"), 3);
}

// Listen-only mode lights each word in the bubble's full highlight colour, not part way to it.
TEST_F(ChallengeTemplates, TheBubbleLightsAWordInTheFullHighlightColour) {
    // The line must be displayed first, because the highlighter finds word 1 ("we") in the text
    // that the bubble has set.
    Get<UI::SpeechBubble>("SpeechBubble").DisplayDialogue(line, nullptr, false);
    auto& highlighter = Get<UI::TMWordHighlighter>("BubbleText");
    highlighter.HighlightWord(1);
    Seconds(0.25);
    const auto& words = highlighter.TmUGUI()->Words();
    // The colour of a word's first character stands for the whole word. After 0.25 s it must be
    // strictly between black and the highlight, which proves that the change is gradual; by 0.75 s
    // it must have arrived.
    const std::string halfway = Hex(highlighter.TmUGUI()->CharacterColor(words[1].firstCharacterIndex));
    EXPECT_NE(halfway, "#000000FF");
    EXPECT_NE(halfway, "#F08000FF");
    Seconds(0.5);
    EXPECT_EQ(Hex(highlighter.TmUGUI()->CharacterColor(words[1].firstCharacterIndex)), "#F08000FF");
    // The neighbouring word "move" must keep its black, so the fade is confined to the word asked
    // for.
    EXPECT_EQ(Hex(highlighter.TmUGUI()->CharacterColor(words[2].firstCharacterIndex)), "#000000FF");
}

// The dial grows by the positive effect's factor about its hinge and must stay on its panel.
TEST_F(ChallengeTemplates, TheGrownMoodDialStaysWithinItsPanel) {
    // Placements are read from the last layout, so it is brought up to date here and again after
    // the scale changes. The panel is measured before the dial grows, which keeps the limit
    // independent of the growth.
    Engine::Canvas::UpdateAllLayouts(world);
    const Engine::Rect panel = Engine::ResolvePlacement(Object("MoodMeter")).CanvasBounds();  // the panel fills it
    // The factor is taken from the effect class itself, so raising it there makes this test check
    // the larger dial.
    Object("Effect").Rect().localScale = {UI::MoodMeterEffect::GrowFactor, UI::MoodMeterEffect::GrowFactor};
    Engine::Canvas::UpdateAllLayouts(world);
    for (const char* name : {"Effect", "Needle"}) {
        // The bounds are in canvas units with y running down, so y is the top edge and y plus
        // height the bottom one.
        const Engine::Rect grown = Engine::ResolvePlacement(Object(name)).CanvasBounds();
        EXPECT_GE(grown.x, panel.x) << name;
        EXPECT_GE(grown.y, panel.y) << name;
        EXPECT_LE(grown.x + grown.width, panel.x + panel.width) << name;
        EXPECT_LE(grown.y + grown.height, panel.y + panel.height) << name;
    }
}

// Walks one screen through the stages of a line in order, each stage building on the one before.
// Pixels are sampled on a 750 by 1334 screen, and the sums in the coordinates repeat the offsets
// used in Screen().
TEST_F(ChallengeTemplates, TheScreenDrawsTheBubbleTheBarAndTheMeterWhereTheyBelong) {
    auto& bubble = Get<UI::SpeechBubble>("SpeechBubble");
    // Lives for the whole test because DisplayDialogue is given its address.
    const std::vector<std::string> keys{"move", "Thursday afternoon"};

    // The model line playing: a few words dimmed, the pause button shown.
    bubble.DisplayDialogue(line, nullptr, false);
    bubble.SetRealtimeSpeechResult(std::string(""));
    bus.Publish(Events::ShowPauseBtnEvent());
    auto& highlighter = Get<UI::TMWordHighlighter>("BubbleText");
    // The fade takes 0.1 s and the wait after it 0.2 s, so the picture shows finished colours.
    for (int k = 0; k < 3; ++k) highlighter.Container()->FadeWordColor(k, *Engine::Color::FromHex("#A0A0A0"), 0.1f);
    Seconds(0.2);
    Engine::PixelImage model = Draw("challenge-model-line");
    ASSERT_FALSE(model.Empty());
    // The bar ends 24 above the bottom edge and the point lies 85 further up, giving y = 1225.
    // That is also the centre of the talk button, placed at -109.
    EXPECT_TRUE(Near(model.At(375, 1334 - 24 - 85), 0xF0, 0x80, 0x00)) << "the orange pause button at the bottom centre";
    EXPECT_TRUE(Near(model.At(375 - 300, 1334 - 216 - 120), 0xFF, 0xFF, 0xFF)) << "the white bubble above the bar";
    // x = 556 and y = 48 lie near the panel's top edge, clear of the dial; the wider tolerance
    // allows for a panel that is not pure white.
    EXPECT_TRUE(Near(model.At(750 - 24 - 170, 40 + 8), 0xFF, 0xFF, 0xFF, 40)) << "the meter's panel at the top right";

    // The model line has ended: Continue, and the translation held open.
    bus.Publish(Events::ShowContinueBtnEvent());
    Get<Engine::Button>("TranslateButton").OnPress().Invoke();
    Frames(1);
    Engine::PixelImage continuing = Draw("challenge-continue-translation");
    // x = 225 is 150 left of the centre, which a button as narrow as the round one would not
    // reach.
    EXPECT_TRUE(Near(continuing.At(375 - 150, 1334 - 24 - 85), 0xF0, 0x80, 0x00)) << "the wide Continue button";
    // Let go before the next stage, or the line's own text box would stay hidden behind the
    // translation.
    Get<Engine::Button>("TranslateButton").OnRelease().Invoke();

    // Talking: the key words underlined, words lit, rings going out.
    bus.Publish(Events::ShowTalkBtnEvent());
    // Displayed again, this time with the key phrases, so the word colours set for the model line
    // do not carry over into this stage unnoticed.
    bubble.DisplayDialogue(line, &keys, true);
    bubble.SetRealtimeSpeechResult(std::string("could we move the meeting"));
    Frames(1);
    Get<UI::PushToTalkAnimation>("TalkButton").OnButtonTouched();
    for (int i = 0; i < 3; ++i) bus.Publish(Events::HeardSpeechEvent("could"));
    // The 0.01 s fade is over long before the picture is taken 0.4 s later.
    for (int k = 0; k < 4; ++k) highlighter.Container()->FadeWordColor(k, *Engine::Color::FromHex("#F08000"), 0.01f);
    Seconds(0.4);
    Engine::PixelImage talking = Draw("challenge-talking");
    // y = 1305 is 80 below the button's centre, still inside its blue area.
    EXPECT_TRUE(Near(talking.At(375, 1334 - 109 + 80), 0x2B, 0x4C, 0x7E, 40)) << "the blue talk button where the pause button was";

    // After a poor line: the needle one step toward the unhappy end.
    Get<UI::MoodMeter>("MoodMeter").UpdateMood(false);
    Seconds(0.3);
    // No pixel is checked for this stage; the picture is there for looking at. The error count
    // after it covers every stage of the test.
    Draw("challenge-mood-down");
    EXPECT_EQ(log.Errors(), 0);
}

}  // namespace
}  // namespace Vell::Testing
