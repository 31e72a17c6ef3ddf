// The branching negotiation controller with the real App, user data manager,
// game data manager, reader, speaker, mood controller and choice template;
// the bubble, mood meter and speech service are test doubles, and the test
// ends each line's audio itself.
//
// The test negotiation (data/Conversations/NegotiationTest.json): stage 1:
// Read "Hello there." (character "Face"), Spoken "I can deliver today."
// (blank "deliver", word 2); options "Good" (Spoken "Good choice made.") and
// "Bad" (-1 mood; Read "That is bad."). Stage 2: Read "Last words.", option
// "End" (Spoken "Goodbye now.").
#include <gtest/gtest.h>

#include "../AppFixture.h"
#include "../ChallengeTestSupport.h"
#include "../FakePresentation.h"
#include "challenge/DialogueSpeaker.h"
#include "challenge/MoodController.h"
#include "challenge/negotiation/NegotiationReader.h"
#include "challenge/negotiation/NegotiationRegistration.h"
#include "challenge/negotiation/NegotiationStructure.h"
#include "effects/EffectsRegistration.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRegistration.h"
#include "engine/ui/text/RichTextLabel.h"
#include "engine/ui/text/TextRegistration.h"
#include "persistence/GameDataManager.h"
#include "persistence/UserDataManager.h"

using namespace Vell;
using ChallengeControllers::NegotiationStructure;
using ChallengeUtility::DialogueSpeaker;
using ChallengeUtility::MoodController;
using ChallengeUtility::NegotiationReader;

namespace {

// The static flag lets the registrations run once per process, although the fixture constructor
// calls this for each test. The fake speech controller takes the plain name "SpeechController",
// while the bubble and the meter are registered under their own fake names.
void RegisterTestComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    Engine::RegisterUiComponents();
    Engine::RegisterTextComponents();
    UI::RegisterEffectsComponents();
    ChallengeControllers::RegisterNegotiationComponents();
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<Testing::FakeSpeechController>("SpeechController");
    registry.Register<Testing::FakeSpeechBubble>("FakeSpeechBubble");
    registry.Register<Testing::FakeMoodMeter>("FakeMoodMeter");
}

// Builds the whole scene before each test but does not start it: the controller's object stays
// inactive until Begin. A test can therefore still change the mood or the meter first. Afterwards
// it drives the negotiation through EndAudio, Say and Choose, and reads the result from the
// controller, the reader and the recorded events.
class NegotiationChallengeTest : public Testing::ChallengeWorld {
protected:
    NegotiationChallengeTest() : preferences(app.data.Path() / "preferences.json"), userData(&app.app, nullptr) {
        Engine::Resources::AddRoot(NEGOTIATION_TEST_DATA);
        RegisterTestComponents();
        userData.Initialize();
        // The 6 is the level whose progress the tests read back with GetLevelProgress(6), so the
        // two numbers must change together.
        app.SetDifficulty(0, 6);

        world.CreateObject("SpeechController").AddComponent<Testing::FakeSpeechController>();
        gameData = &world.CreateObject("GameDataManager").AddComponent<GameControllers::GameDataManager>();
        // Passing must give this ID back twice, as the most recently completed challenge and as
        // the analytics LevelID.
        gameData->SetCurrentLevelID("EP2_Negotiation1");
        bubble = &world.CreateObject("Bubble").AddComponent<Testing::FakeSpeechBubble>();
        meter = &world.CreateObject("MoodMeter").AddComponent<Testing::FakeMoodMeter>();
        world.CreateObject("Options").SetActive(false);
        for (const char* name : {"Talk", "Force", "GameOver", "Pause"}) world.CreateObject(name).SetActive(false);
        // "Force" has just been made inactive, so the lookup passes true to reach inactive objects
        // as well.
        world.Find("Force", true)->AddComponent<Engine::Button>();
        world.CreateObject("Character").AddComponent<Engine::Image>();

        auto& object = world.CreateObject("NegotiationStructure");
        // Deactivated before any component is added, so that nothing starts while fields and
        // services are still unset. Begin turns it on once everything is wired.
        object.SetActive(false);
        speaker = &object.AddComponent<DialogueSpeaker>();
        reader = &object.AddComponent<NegotiationReader>();
        mood = &object.AddComponent<MoodController>();
        SetFields(*mood, {{"moodMeter", "MoodMeter"}});
        controller = &object.AddComponent<NegotiationStructure>();
        // References to scene objects are given by object name, so these strings must match the
        // CreateObject calls above. One bubble fills three fields, which puts its word effects in
        // a single record.
        SetFields(*controller, {{"characterLayerObject", "Character"},
                                {"talkButton", "Talk"},
                                {"forceAnswerButton", "Force"},
                                {"optionsView", "Options"},
                                {"gameOverView", "GameOver"},
                                {"pauseView", "Pause"},
                                {"conversation", "Conversations/NegotiationTest"},
                                {"speechBubble", "Bubble"},
                                {"wordHighlighter", "Bubble"},
                                {"animatedWordHighlighter", "Bubble"},
                                {"moodMeter", "MoodMeter"}});
        // Services and the completion listener are in place before Begin, so start-up already has
        // them and completions counts from the first frame.
        controller->SetServices(&app.app, &userData, &preferences, nullptr);
        controller->OnChallengeComplete().AddListener([this] { ++completions; }).AddTo(bag);
    }

    // Activating alone is not enough: the one frame stepped here lets start-up run, after which
    // the tests expect the first line to be current.
    void Begin() {
        world.Find("NegotiationStructure", true)->SetActive(true);
        world.Step(1.0 / 60);
    }
    // Reads the object's own active flag and ignores its parents. A name that is not in the scene
    // is dereferenced as null, so use only names the fixture creates.
    bool Shown(const char* name) { return world.Find(name, true)->ActiveSelf(); }
    std::string Line() { return reader->CurrentDialogue() ? reader->CurrentDialogue()->English : "(none)"; }
    // Stands in for the end of a clip. A Read line stays current until this event arrives; the
    // extra frame lets the following line or the choices be set up before the test looks.
    void EndAudio() {
        bus.Publish(Events::AudioFinishedPlayingEvent());
        world.Step(1.0 / 60);
    }
    // Holds talk, reports the words given as right (or presses the force-answer button), releases.
    void Say(std::vector<int> rightWords, bool force = false) {
        controller->talkButtonTouchBegin();
        StepSeconds(0.4);
        // The force-answer button is pressed while talk is still held, before any words and before
        // the release.
        if (force) world.Find("Force", true)->GetComponent<Engine::Button>()->OnClick().Invoke();
        // Only right words are reported. A word left out sends no event and simply lowers the
        // score, so {0, 1} on a three-word line gives 66.7 %.
        for (int k : rightWords) bus.Publish(Events::ReceivedSpokenWordEvent(k, true));
        controller->talkButtonTouchEnded();
        world.Step(1.0 / 60);
    }
    // Gives "object name:label text" in the controller's order. Each button needs a "Label" child
    // with a RichTextLabel, or the lookup dereferences null.
    std::vector<std::string> ChoiceLabels() {
        std::vector<std::string> labels;
        for (auto* button : controller->ChoiceButtons()) {
            labels.push_back(button->Name() + ":" + button->FindChild("Label")->GetComponent<Engine::RichTextLabel>()->Text());
        }
        return labels;
    }
    // The index counts from 0 while the button names count from 1, so Choose(1) presses
    // "ChoiceButton2". With no such choice, at() throws instead of reading past the end.
    void Choose(int index) {
        controller->ChoiceButtons().at(static_cast<size_t>(index))->GetComponent<Engine::Button>()->OnClick().Invoke();
        world.Step(1.0 / 60);
    }
    std::vector<std::string> PlayedLines() {
        std::vector<std::string> lines;
        for (const auto& line : gameData->OnGoingDialogueList()) lines.push_back(line.English);
        return lines;
    }

    // Must stay ahead of preferences and userData: members are built in declaration order, and
    // both of those are constructed from app.
    Testing::AppFixture app;
    Engine::Preferences preferences;
    GameControllers::UserDataManager userData;
    // These pointers borrow components that live in the world's objects; the fixture must not
    // delete them.
    GameControllers::GameDataManager* gameData = nullptr;
    Testing::FakeSpeechBubble* bubble = nullptr;
    Testing::FakeMoodMeter* meter = nullptr;
    DialogueSpeaker* speaker = nullptr;
    NegotiationReader* reader = nullptr;
    MoodController* mood = nullptr;
    NegotiationStructure* controller = nullptr;
    int completions = 0;
    // Declared last and therefore destroyed first of these members, before the counter that the
    // listener writes to.
    Engine::Rx::DisposeBag bag;
};

TEST_F(NegotiationChallengeTest, StartUpPreparesSpeechAndPlaysTheFirstReadLineAtLevelZero) {
    Begin();
    ASSERT_TRUE(controller->HasStarted());
    EXPECT_EQ(events.Events().at(0), "InitialiseSpeechEngine");
    // The model holds just the learner's Spoken lines from both stages, without their full stops
    // and joined by "|". The Read lines "Hello there.", "That is bad." and "Last words." are left
    // out.
    EXPECT_EQ(events.Events().at(1), "CreateLanguageModel:I can deliver today|Good choice made|Goodbye now");
    EXPECT_TRUE(events.Has("PlayAudio:Audio/Dialogue/N_R1_0"));
    EXPECT_EQ(Line(), "Hello there.");
    EXPECT_FALSE(Shown("Talk"));
    EXPECT_TRUE(Shown("MoodMeter"));
    EXPECT_EQ(world.Find("Character")->GetComponent<Engine::Image>()->Sprite().path, "Images/Test/Face");
    // The blank word is listed as soon as the negotiation starts. It reaches the stored user data
    // only on passing, which the passing and failing tests check through VocabData.
    EXPECT_EQ(gameData->VocabLearnedList().size(), 1u);
}

TEST_F(NegotiationChallengeTest, ASpokenLineIsSaidStraightAwayThenTheChoicesAppearAsNamedButtons) {
    Begin();
    EndAudio();
    EXPECT_EQ(Line(), "I can deliver today.");
    EXPECT_TRUE(Shown("Talk"));
    EXPECT_FALSE(events.Has("PlayAudio:Audio/Dialogue/N_S1_0"));  // no model line before the learner's
    EXPECT_TRUE(bubble->effects.Has("fade 2 #F08000FF 0.3"));       // the key word
    EXPECT_TRUE(bubble->effects.Has("flash 0 #000000FF->#F08000FF 1"));

    // Drops the start-up events, so the checks below see what speaking the line caused.
    events.Clear();
    Say({0, 1, 2, 3});
    EXPECT_TRUE(events.Has("StartListening:I can deliver t"));  // the key: the first 15 characters
    EXPECT_EQ(meter->happySteps, 1);
    // All four words were right, 4 of 4, hence the single entry of 100.
    EXPECT_EQ(controller->CorrectWordsPercentages(), (std::deque<float>{100}));
    EXPECT_TRUE(log.Has("++Mood on Finish Speaking"));
    EXPECT_TRUE(log.Has("Calling Reader's Next"));
    EXPECT_EQ(ChoiceLabels(), (std::vector<std::string>{"ChoiceButton1:Good", "ChoiceButton2:Bad"}));
    EXPECT_TRUE(Shown("Options"));
    EXPECT_FALSE(Shown("Bubble"));
    EXPECT_FALSE(Shown("Talk"));
    EXPECT_EQ(gameData->OnGoingCorrectWordIndex().back(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(NegotiationChallengeTest, PressingAChoiceRemovesTheButtonsAppliesItsMoodAndStartsItsBranch) {
    Begin();
    EndAudio();
    Say({0, 1, 2, 3});
    // Keeps a copy, because choosing empties the controller's list. The old pointers are
    // afterwards compared but never dereferenced, since their objects should be gone.
    const auto buttons = controller->ChoiceButtons();
    Choose(1);
    EXPECT_TRUE(controller->ChoiceButtons().empty());
    for (auto* button : buttons) EXPECT_EQ(world.Find(button == buttons[0] ? "ChoiceButton1" : "ChoiceButton2", true), nullptr);
    EXPECT_FALSE(Shown("Options"));
    EXPECT_TRUE(Shown("Bubble"));
    // "Bad" carries -1 mood, which must appear as one step down on the meter.
    EXPECT_EQ(meter->unhappySteps, 1);
    EXPECT_EQ(Line(), "That is bad.");
    EXPECT_TRUE(events.Has("PlayAudio:Audio/Dialogue/N_R2_0"));
    EXPECT_EQ(world.Find("Character")->GetComponent<Engine::Image>()->Sprite().path, "Images/Test/Cross");
    EndAudio();
    // The "Bad" branch has a single line, so the end of its audio leads on to stage 2.
    EXPECT_EQ(Line(), "Last words.");
    EXPECT_EQ(PlayedLines(), (std::vector<std::string>{"Hello there.", "I can deliver today.", "That is bad.", "Last words."}));
}

TEST_F(NegotiationChallengeTest, PassingRecordsProgressVocabularySkillsAndTheWordsSpokenAnalytics) {
    Begin();
    EndAudio();
    Say({0, 1, 2, 3});
    Choose(0);
    Say({0, 1});  // two of three words: 66.7 %
    EndAudio();   // "Last words."
    Choose(0);
    // No word is reported, yet the forced answer counts as fully right: it is the last 100 in the
    // average checked below, and it completes the challenge.
    Say({}, true);
    ASSERT_TRUE(controller->HasPassed());
    EXPECT_EQ(completions, 1);
    const auto& state = app.State();
    EXPECT_FLOAT_EQ(state.UserData.GetLevelProgress(6), 1.0f);
    ASSERT_EQ(state.UserData.VocabData.size(), 1u);
    EXPECT_EQ(state.UserData.VocabData[0].English, "deliver");
    ASSERT_EQ(state.UserData.SkillData.size(), 1u);
    EXPECT_EQ(userData.MostRecentlyCompletedChallenge(), std::optional<std::string>("EP2_Negotiation1"));
    ASSERT_TRUE(state.AnalyticsEvent);
    EXPECT_EQ(state.AnalyticsEvent->EventName, "CorrectWordsSpokenPercentage");
    // The three learner lines scored 100, 66.67 and 100, so the average is about 88.89. The
    // tolerance absorbs float rounding.
    EXPECT_NEAR(state.AnalyticsEvent->EventData["Percentage"].get<float>(), (100 + 200.0f / 3 + 100) / 3, 1e-3);
    EXPECT_EQ(state.AnalyticsEvent->EventData["LevelID"], "EP2_Negotiation1");
    EXPECT_TRUE(events.Has("ShutdownSpeechEngine"));
    EXPECT_TRUE(events.Has("UnloadDialogueAudio"));
    EXPECT_FALSE(Shown("MoodMeter"));
    EXPECT_EQ(PlayedLines(), (std::vector<std::string>{"Hello there.", "I can deliver today.", "Good choice made.",
                                                       "Last words.", "Goodbye now."}));
}

TEST_F(NegotiationChallengeTest, FailingAtTheBottomOfTheMoodShowsGameOverAndRecordsNothing) {
    // Mood and meter are set by hand and must agree: the meter turns 18 degrees per step, so -2
    // goes with 36. From there one line without a right word is enough to fail.
    mood->SetTargetMood(-2);
    meter->angle = 36;  // two steps down
    Begin();
    EndAudio();
    Say({});
    ASSERT_TRUE(controller->HasFailed());
    EXPECT_TRUE(Shown("GameOver"));
    EXPECT_TRUE(events.Has("PlayAudio:Audio/SFX/AudioFX_ID4"));
    EXPECT_TRUE(controller->ChoiceButtons().empty());
    EXPECT_FALSE(Shown("Options"));
    EXPECT_EQ(Line(), "I can deliver today.");  // the reader did not move on
    EXPECT_FLOAT_EQ(app.State().UserData.GetLevelProgress(6), 0.0f);
    EXPECT_TRUE(app.State().UserData.VocabData.empty());
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(PlayedLines().size(), 2u);  // kept for the review
    // Nothing reacts any more.
    Say({0, 1, 2, 3});
    EXPECT_EQ(meter->happySteps, 0);
}

TEST_F(NegotiationChallengeTest, AChoiceThatBottomsOutTheMoodFailsAtOnce) {
    // Starts one step down, so the fully right line below brings the mood to 0 and the choices
    // appear. The mood is then forced to -2, from where the -1 of "Bad" reaches the bottom.
    mood->SetTargetMood(-1);
    meter->angle = 18;
    Begin();
    EndAudio();
    Say({0, 1, 2, 3});  // back to 0
    mood->SetTargetMood(-2);
    meter->angle = 36;
    Choose(1);
    EXPECT_TRUE(controller->HasFailed());
    EXPECT_TRUE(Shown("GameOver"));
    // The failure must come before the branch begins, so its first line never becomes current.
    EXPECT_NE(Line(), "That is bad.");
}

TEST_F(NegotiationChallengeTest, ListenOnlyPlaysTheLearnersLinesAndWaitsAtTheChoices) {
    Begin();
    EndAudio();
    // Called once, while the learner's line is current, and the mode lasts: after the choice, the
    // next Spoken line also plays by itself and the talk button stays hidden.
    controller->CantSpeakNow();
    EXPECT_TRUE(events.Has("PlayAudio:Audio/Dialogue/N_S1_0"));
    EXPECT_FALSE(Shown("Talk"));
    EndAudio();
    EXPECT_EQ(ChoiceLabels().size(), 2u);
    Choose(0);
    EXPECT_TRUE(events.Has("PlayAudio:Audio/Dialogue/N_S2_0"));
    EXPECT_FALSE(Shown("Talk"));
    EndAudio();
    EXPECT_EQ(Line(), "Last words.");
}

TEST_F(NegotiationChallengeTest, PauseStopsTheClockAndResumePlaysOnOnlyALineThatWasPlaying) {
    Begin();
    struct Case {
        bool endAudioFirst;
        bool playsOn;
    };
    // The cases share one negotiation and their order matters. The first pauses during "Hello
    // there."; the second ends that line and pauses on the learner's line, where no audio is
    // playing to resume.
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        if (c.endAudioFirst) EndAudio();  // the Read line ended; the learner's line is current
        // Without this, PlayCurrentDialogue from the first case would still be recorded and the
        // second case would fail.
        events.Clear();
        bus.Publish(Events::PauseApplicationEvent());
        EXPECT_TRUE(Shown("Pause"));
        EXPECT_EQ(world.Clock().TimeScale(), 0);
        EXPECT_TRUE(events.Has("PauseCurrentDialogue"));
        bus.Publish(Events::ResumeApplicationEvent());
        EXPECT_FALSE(Shown("Pause"));
        EXPECT_EQ(world.Clock().TimeScale(), 1);
        EXPECT_EQ(events.Has("PlayCurrentDialogue"), c.playsOn) << c.endAudioFirst;
    }
}

}  // namespace
