// The conversation challenge controller driving the real presentation pieces:
// the speech bubble, dialogue button bar, talk button and mood meter from
// their templates, the word highlighters on the bubble's text and the line
// staging beside the controller. The store, App, user data manager, game
// data manager and audio service are real; the speech service is only the
// object the controller looks up, and the test publishes the word reports
// and the ends of the clips.
//
// Conversations/Short: 1 Read "Good morning, Ken.", 2 Spoken "Good morning.
// Nice to meet you." (blank "meet you": words 4, 5; words 0-1 dim at 0.5 s),
// 3 Read without audio, 4 Spoken "I can send the report today." (blank "report").
#include <gtest/gtest.h>

#include "../../effects/PresentationTestSupport.h"
#include "../AppFixture.h"
#include "challenge/ChallengeComponents.h"
#include "challenge/ChallengeViewSequencer.h"
#include "challenge/ConversationFromContentAsset.h"
#include "challenge/ConversationReader.h"
#include "challenge/ConversationStructure.h"
#include "challenge/MoodController.h"
#include "challenge/staging/ConversationStaging.h"
#include "challenge/staging/StagingRegistration.h"
#include "persistence/GameDataManager.h"
#include "persistence/PersistenceComponents.h"
#include "persistence/UserDataManager.h"
#include "effects/EffectsRegistration.h"
#include "effects/MoodMeter.h"
#include "effects/PushToTalkAnimation.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIInput.h"
#include "review/ReviewRegistration.h"
#include "services/audio/AudioController.h"

namespace Vell::Testing {
namespace {

// Carries no behaviour of its own: it exists so that the scene can create a component under the
// name "SpeechController". The spoken words come from the tests through Report.
class SpeechServiceStandIn : public Engine::Component {};

// Colours in the #RRGGBBAA form that Word returns. The comparisons are exact, so a test has to
// wait until a fade has ended before it reads a word.
const std::string Highlight = "#F08000FF";
const std::string Green = "#008000FF";
const std::string Black = "#000000FF";
const std::string Dimmed = "#A0A0A0FF";

class ConversationPieces : public PresentationTest {
protected:
    // GoogleTest runs this once, before the first fixture is constructed. The constructor already
    // loads the scene, so the component names and resource roots have to be in place by then.
    static void SetUpTestSuite() {
        Engine::Resources::SetRoot(VELL_TEST_DATA "/challenge/staging");
        Engine::Resources::AddRoot(VELL_TEST_DATA "/challenge");
        Engine::Resources::AddRoot(VELL_SOURCE_RESOURCES);
        Engine::Resources::AddRoot(VELL_GENERATED_RESOURCES);
        ChallengeUtility::RegisterChallengeComponents();
        ChallengeControllers::RegisterStagingComponents();
        GameControllers::RegisterPersistenceComponents();
        UI::RegisterEffectsComponents();
        UI::RegisterReviewComponents();
        Engine::ComponentRegistry::Instance().Register<SpeechServiceStandIn>("SpeechController");
    }

    // Brings the scene to its first line: services and the level ID are set before the first frame
    // runs, then Start is clicked and gets a frame of its own.
    ConversationPieces() : preferences(app.data.Path() / "preferences.json"), userData(&app.app, nullptr) {
        userData.Initialize();
        app.SetDifficulty(0, 1);
        std::string error;
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow. The error text goes into the failure message.
        EXPECT_TRUE(world.LoadSceneNow("ConversationPieces", &error)) << error;
        world.CreateObject("AudioController")
            .AddComponent<Controllers::AudioController>(Controllers::AudioEngineKind::DesktopTest);
        controller = &Get<ChallengeControllers::ConversationStructure>("ConversationStructure");
        controller->SetServices(&app.app, &userData, &preferences, nullptr);
        reader = &Get<ChallengeUtility::ConversationReader>("ConversationStructure");
        auto& sequencer = Get<ChallengeControllers::ChallengeViewSequencer>("Sequencer");
        sequencer.SetApp(&app.app);
        Get<ChallengeUtility::ConversationFromContentAsset>("Sequencer").SetUserDataManager(&userData);
        Get<GameControllers::GameDataManager>("GameDataManager").SetCurrentLevelID("EP1_Meeting");
        Frames(1);
        sequencer.OnStartClicked();
        Frames(1);
        text = &Get<Engine::RichTextLabel>("BubbleText");
    }

    std::string Word(int k) { return WordHex(*text, k); }
    // Looks at the whole parent chain, so an object that is active itself but sits under an
    // inactive parent counts as hidden.
    bool Shown(const std::string& name) { return Object(name).ActiveInHierarchy(); }
    // Plays the part of the audio service reporting the end of a clip. The frame after it lets the
    // pieces show their reaction before a test looks at them.
    void EndAudio() {
        bus.Publish(Events::AudioFinishedPlayingEvent());
        Frames(1);
    }
    // To the talk button of line 2: its model plays and ends, Continue is tapped.
    void ToTalk() {
        EndAudio();  // line 1 (Read) ends: line 2 plays its model
        EndAudio();  // line 2's model ends
        // A failed ASSERT in a helper leaves the helper, not the test that called it, so the test
        // body would still run on from there.
        ASSERT_TRUE(Shown("ContinueButton"));
        Get<Engine::Button>("ContinueButton").Press();
        Frames(1);
    }
    // Goes through the UI input rather than calling the button, so the touch takes the route of a
    // real one. The empty string is the accepted result; other text shows up in the failure
    // message.
    void Press() { ASSERT_EQ(input.PressObject(Object("TalkButton")), ""); }
    void Release() { ASSERT_EQ(input.ReleaseObject(Object("TalkButton")), ""); }
    // Gives the verdict on one word, counted from 0 as in Word.
    void Report(int index, bool right) { bus.Publish(Events::ReceivedSpokenWordEvent(index, right)); }

    // Members are built in the order they are declared: preferences takes its path from app.data
    // and userData takes the address of app.app, so app has to stay above both.
    AppFixture app;
    Engine::Preferences preferences;
    GameControllers::UserDataManager userData;
    Engine::UIInput input{world};
    ChallengeControllers::ConversationStructure* controller = nullptr;
    ChallengeUtility::ConversationReader* reader = nullptr;
    Engine::RichTextLabel* text = nullptr;
};

TEST_F(ConversationPieces, TheBubbleShowsEachLineAndTheModelLineDimsInStepWithItsRecording) {
    ASSERT_TRUE(controller->HasStarted());
    EXPECT_EQ(text->Text(), "Good morning, Ken.");
    EXPECT_EQ(Get<Engine::RichTextLabel>("Name").Text(), "Ms. Carter");
    EXPECT_EQ(Get<Engine::RichTextLabel>("TranslationText").Text(), "おはよう、ケン。");
    EXPECT_TRUE(Shown("MoodMeter"));
    EXPECT_TRUE(Shown("TranslateButton"));

    EndAudio();
    EXPECT_EQ(text->Text(), "Good morning. Nice to meet you.");
    EXPECT_TRUE(Shown("PauseButton")) << "the bar offers pause while the model plays";
    EXPECT_FALSE(Shown("PlayButton"));
    Seconds(0.65);  // the 0.5-s tick and its 0.1-s fade
    EXPECT_EQ(Word(0), Dimmed);
    EXPECT_EQ(Word(1), Dimmed);
    EXPECT_EQ(Word(2), Black);

    Get<Engine::Button>("PauseButton").Press();
    // No frame runs between the tap and this check, so the pause has to reach the staging within
    // the button press itself.
    EXPECT_TRUE(Get<ChallengeControllers::ConversationStaging>("ConversationStructure").IsAudioPaused());
    EXPECT_TRUE(Shown("PlayButton"));
    Get<Engine::Button>("ResetButton").Press();
    // Longer than a 0.1-s colour fade but shorter than the 0.5 s to the first tick, so the words
    // are seen black before the restarted line dims them again.
    Seconds(0.2);
    EXPECT_EQ(Word(0), Black) << "restart returns the words to black";
    EXPECT_TRUE(Shown("PauseButton"));
}

TEST_F(ConversationPieces, ContinueHoldAndSpeakLightTheWordsAndAGoodReleaseTurnsThemGreen) {
    ToTalk();
    EXPECT_TRUE(Shown("TalkButton"));
    EXPECT_FALSE(Shown("ContinueButton"));
    // ToTalk has already run one frame after Continue, so 29 more make 30 frames of 1/60 s.
    Frames(29);  // 0.5 s after Continue
    EXPECT_EQ(Word(0), Highlight) << "the first word pulses";

    Press();
    Seconds(0.35);
    // Word 4 is "meet". Its characters stay in the text and turn transparent, which is why the
    // alpha is read here and the next check still finds the full sentence.
    EXPECT_EQ(text->CharacterColor(text->Words()[4].firstCharacterIndex)->a, 0) << "the blank words disappear";
    EXPECT_EQ(text->Text(), "Good morning. Nice to <u>meet</u> <u>you</u>.") << "underlined at the second level";

    // Reports all six words, 0 to 5, as right; the good result after the release rests on this.
    for (int k = 0; k < 6; ++k) Report(k, true);
    Frames(2);
    EXPECT_EQ(Word(1), Highlight);
    EXPECT_EQ(Word(4), Highlight) << "a blank word said right shows again";
    // Covers the half second a word stays lit and the 0.1-s fade that follows it.
    Seconds(0.6);
    EXPECT_EQ(Word(1), Dimmed) << "other words dim after half a second";
    EXPECT_EQ(Word(4), Highlight) << "blank words stay lit";

    const float needle = Get<UI::MoodMeter>("MoodMeter").NeedleAngle();
    Release();
    // This check at 0.15 s and the next one at 0.25 s after the release bracket the debounce.
    Seconds(0.15);
    EXPECT_TRUE(Shown("TalkButton")) << "the release waits for the debounce";
    Seconds(0.1);
    EXPECT_FALSE(Shown("TalkButton"));
    EXPECT_TRUE(Shown("NextButton"));
    EXPECT_EQ(Get<ChallengeUtility::MoodController>("ConversationStructure").TargetMood(), 1);
    // One step is a third of 55 degrees, about 18.33, and the angle is read as a positive one.
    // From 0, for example, the needle would end at 341.67.
    EXPECT_NEAR(Get<UI::MoodMeter>("MoodMeter").NeedleAngle(), needle - 55.0f / 3 + 360, 1e-3) << "one step happy";
    EXPECT_EQ(events.Count("PlayAudio:Audio/SFX/AudioFX_ID5"), 1);
    Frames(2);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(Word(k), Green) << k;

    Get<Engine::Button>("NextButton").Press();
    Frames(1);
    EXPECT_EQ(text->Text(), "Let's talk about the schedule.");
}

TEST_F(ConversationPieces, AWrongWordTurnsRedAndShakesTheLineOnRelease) {
    ToTalk();
    Press();
    Seconds(0.35);
    Report(0, true);
    Report(1, true);
    // One wrong word among right ones decides the line; the right report for word 3 that follows
    // does not make up for it.
    Report(2, false);
    Report(3, true);
    Frames(2);
    EXPECT_EQ(Word(2), "#D32F2FFF") << "the bubble's wrong-word colour";
    // Taken before the release as the resting position, to compare with both during the shake and
    // after it.
    const float x = Object("BubbleText").Rect().anchoredPosition.x;
    Release();
    Seconds(0.2);
    // Together with the 0.2 s above this is 0.25 s after the release: the debounce is over and the
    // shake is still running.
    Frames(3);
    EXPECT_NE(Object("BubbleText").Rect().anchoredPosition.x, x) << "the line shakes";
    Seconds(0.4);
    // An exact comparison: the shake has to put the stored position back, not just end close to
    // it.
    EXPECT_EQ(Object("BubbleText").Rect().anchoredPosition.x, x);
    EXPECT_NE(Word(0), Green) << "with a wrong word no word turns green";
    // Words 4 and 5 were not reported at all, yet the count is 1: a word without a report is not
    // listed as incorrect.
    EXPECT_TRUE(log.Count("incorrectWordIndices.length: 1") == 1);
}

TEST_F(ConversationPieces, HeldTalkWithHeardSpeechSendsRingsAndTheBubbleShowsTheLiveText) {
    ToTalk();
    Press();
    bus.Publish(Events::HeardSpeechEvent("good morning"));
    bus.Publish(Events::HeardRealtimeSpeechEvent("good morning"));
    Frames(1);
    auto& talk = Get<UI::PushToTalkAnimation>("TalkButton");
    int busy = 0;
    // Counts the rings that are on their way. The two speech events above together send out a
    // single one.
    for (const auto& pulse : talk.ActiveCircles()) busy += pulse.IsIdle() ? 0 : 1;
    EXPECT_EQ(busy, 1);
    EXPECT_EQ(Get<Engine::RichTextLabel>("Heard").Text(), "good morning");
}

TEST_F(ConversationPieces, PoorLinesBottomOutTheNeedleAndTheChallengeFails) {
    auto& meter = Get<UI::MoodMeter>("MoodMeter");
    for (int i = 0; i < 3; ++i) {
        auto& mood = Get<ChallengeUtility::MoodController>("ConversationStructure");
        // Lowers the mood directly, without a spoken line, so the failure below follows from the
        // mood alone. Three steps lead to the low end, and the wait after each lets the needle
        // move.
        mood.UpdateMood(0);
        Seconds(1.5);
    }
    EXPECT_TRUE(meter.checkIfChallengeFailed());
    EXPECT_TRUE(Shown("GameOverView"));
    EXPECT_TRUE(controller->HasFailed());
}

}  // namespace
}  // namespace Vell::Testing
