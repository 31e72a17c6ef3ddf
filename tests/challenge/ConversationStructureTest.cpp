// The conversation challenge controller in a scene built from a scene file,
// with the real store, App, user data manager, game data manager, audio
// service (desktop-test engine: the test ends each clip), preferences and
// bus; the presentation pieces and the speech service are test doubles.
//
// The test conversation (Conversations/Short): 1 Read "Good morning, Ken.",
// 2 Spoken "Good morning. Nice to meet you." (blank "meet you": words 4, 5),
// 3 Read without audio, 4 Spoken "I can send the report today." (blank
// "report": word 4; two animation frames).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "AppFixture.h"
#include "ChallengeTestSupport.h"
#include "FakePresentation.h"
#include "challenge/ChallengeViewSequencer.h"
#include "challenge/ConversationFromContentAsset.h"
#include "challenge/ConversationReader.h"
#include "challenge/ConversationStructure.h"
#include "challenge/DialogueSpeaker.h"
#include "challenge/MoodController.h"
#include "persistence/GameDataManager.h"
#include "persistence/PersistenceComponents.h"
#include "persistence/UserDataManager.h"
#include "engine/di/Container.h"
#include "engine/storage/Preferences.h"
#include "services/audio/AudioController.h"

using namespace Vell;
using namespace Vell::ChallengeControllers;
using namespace Vell::ChallengeUtility;
using Testing::FakeSpeechBubble;

namespace {

void RegisterTestComponents() {
    // The fixture's constructor runs for each test, but the component registry is a single shared
    // instance, so the flag limits registration to once per process.
    static bool done = false;
    if (done) return;
    done = true;
    GameControllers::RegisterPersistenceComponents();
    auto& registry = Engine::ComponentRegistry::Instance();
    // This double takes the plain name "SpeechController", while the other doubles carry Fake in
    // their registered names.
    registry.Register<Testing::FakeSpeechController>("SpeechController");
    registry.Register<FakeSpeechBubble>("FakeSpeechBubble");
    registry.Register<Testing::FakeMoodMeter>("FakeMoodMeter");
    registry.Register<Testing::FakeStaging>("FakeStaging");
}

// Holds the real services and pointers into the loaded scene. The pointers are null until Load has
// run, and a new scene makes them stale, so a test that loads again must use the refreshed ones.
class ConversationChallengeTest : public Testing::ChallengeWorld {
protected:
    ConversationChallengeTest()
        : preferences(app.data.Path() / "preferences.json"), userData(&app.app, nullptr) {
        RegisterTestComponents();
        userData.Initialize();
        app.SetDifficulty(0, 1);
    }

    // Loads the scene, hands out the services, runs the scene's first frame
    // (the preview) and, unless told otherwise, presses start.
    void Load(bool pressStart = true, const std::string& scene = "ConversationChallenge") {
        // Can be called several times in one test: each call loads the scene anew and refreshes
        // the pointers, while app, preferences and userData carry over. Services go in before the
        // first step, so they are in place when the start button is pressed. A failed load returns
        // from this function only, not from the test.
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow(scene, &error)) << error;
        auto& audioObject = world.CreateObject("AudioController");
        audioObject.AddComponent<Controllers::AudioController>(Controllers::AudioEngineKind::DesktopTest);
        // The second argument is true so that inactive objects are found as well. Shown relies on
        // the same lookup, since it must reach a hidden view before it can read ActiveSelf.
        structureObject = world.Find("ConversationStructure", true);
        controller = structureObject->GetComponent<ConversationStructure>();
        controller->SetServices(&app.app, &userData, &preferences, nullptr);
        // Reads the fixture's flag, so a test that wants a metered engine has to set it before
        // calling Load.
        controller->SetSpeechEngineMetered(metered);
        reader = structureObject->GetComponent<ConversationReader>();
        speaker = structureObject->GetComponent<DialogueSpeaker>();
        mood = structureObject->GetComponent<MoodController>();
        sequencer = world.Find("Sequencer")->GetComponent<ChallengeViewSequencer>();
        sequencer->SetApp(&app.app);
        world.Find("Sequencer")->GetComponent<ConversationFromContentAsset>()->SetUserDataManager(&userData);
        bubble = world.Find("Bubble", true)->GetComponent<FakeSpeechBubble>();
        meter = world.Find("MoodMeter", true)->GetComponent<Testing::FakeMoodMeter>();
        gameData = world.Find("GameDataManager")->GetComponent<GameControllers::GameDataManager>();
        gameData->SetCurrentLevelID("EP1_Meeting");
        world.Step(1.0 / 60);
        if (pressStart) {
            sequencer->OnStartClicked();
            world.Step(1.0 / 60);
        }
    }

    Engine::GameObject* Object(const std::string& name) { return world.Find(name, true); }
    bool Shown(const std::string& name) { return Object(name)->ActiveSelf(); }
    std::string CurrentLine() { return reader->CurrentDialogue() ? reader->CurrentDialogue()->English : "(none)"; }

    // The audio engine of these tests does not end a clip by itself, so the event stands for the
    // clip's end. What follows depends on the current line: a Read line gives way to the next one,
    // while a Spoken line offers Continue.
    void EndAudio() {
        bus.Publish(Events::AudioFinishedPlayingEvent());
        world.Step(1.0 / 60);
    }
    void Report(int index, bool isCorrect) { bus.Publish(Events::ReceivedSpokenWordEvent(index, isCorrect)); }

    // From a Spoken line's model audio to its release: the audio ends,
    // Continue, hold the talk button, the word reports, release.
    void Say(const std::vector<std::pair<int, bool>>& reports) {
        // Expects a Spoken line whose model audio has not ended yet, as the first step ends it.
        // Each report pairs a word index with whether the word was right. The 0.4 s hold outlasts
        // the 0.3 s fade of the blank words, so the reports arrive once the line has been shown
        // again with its blanks.
        EndAudio();
        bus.Publish(Events::ContinueToTalkEvent());
        controller->talkButtonTouchBegin();
        StepSeconds(0.4);
        for (auto [index, right] : reports) Report(index, right);
        controller->talkButtonTouchEnded();
        world.Step(1.0 / 60);
    }
    void Next() {
        controller->NextBtnCallback();
        world.Step(1.0 / 60);
    }

    bool metered = false;  // whether the speech engine is charged per request
    // Declared before preferences and userData because both are built from it. Members are
    // constructed in the order of declaration and destroyed in reverse, so app also outlives the
    // two.
    Testing::AppFixture app;
    Engine::Preferences preferences;
    GameControllers::UserDataManager userData;
    Engine::GameObject* structureObject = nullptr;
    ConversationStructure* controller = nullptr;
    ConversationReader* reader = nullptr;
    DialogueSpeaker* speaker = nullptr;
    MoodController* mood = nullptr;
    ChallengeViewSequencer* sequencer = nullptr;
    FakeSpeechBubble* bubble = nullptr;
    Testing::FakeMoodMeter* meter = nullptr;
    GameControllers::GameDataManager* gameData = nullptr;
};

// ------------------------------------------------------------ start-up and line flow

TEST_F(ConversationChallengeTest, StartUpPreparesSpeechAndTheFirstReadLinePlaysAtOnce) {
    // Start is pressed by hand here, so that the events of loading can be cleared first and the
    // list below begins with the start itself.
    Load(false);
    events.Clear();
    sequencer->OnStartClicked();
    world.Step(1.0 / 60);
    ASSERT_TRUE(controller->HasStarted());
    EXPECT_EQ(events.Events(), (std::vector<std::string>{
                                   "InitialiseSpeechEngine",
                                   "CreateLanguageModel:Good morning Nice to meet you|I can send the report today",
                                   // The first line, at the end of the start frame:
                                   "StopListening",                              // (e) a Read line stops listening
                                   "PlayAudio:Audio/Dialogue/Short_Line01_0",    // (f) and plays
                                   "ToggleTranslateBtn:true",                    // (g)
                               }));
    // Vocabulary and skills are handed to the game data manager in full at the start, whereas the
    // dialogue list grows line by line and so holds a single entry here.
    EXPECT_EQ(gameData->VocabLearnedList().size(), 2u);
    EXPECT_EQ(gameData->SkillsLearnedList(), (std::vector<std::string>{"Greetings", "Scheduling"}));
    ASSERT_EQ(gameData->OnGoingDialogueList().size(), 1u);
    ASSERT_EQ(bubble->shown.size(), 1u);
    EXPECT_EQ(bubble->shown[0].english, "Good morning, Ken.");
    EXPECT_FALSE(bubble->shown[0].withBlanks);
    EXPECT_TRUE(Shown("MoodMeter"));
    EXPECT_FALSE(Shown("ForceAnswerButton"));
    EXPECT_EQ(bubble->containerOwner, controller);
    EXPECT_TRUE(log.HasText("NumSpeechRequestsSent: 0"));
    EXPECT_FALSE(Shown("SpeechLimitView"));
    // The animator's colours: highlight, "#A0A0A0", wrong word, "#008000".
    ASSERT_EQ(bubble->animatorColors.size(), 4u);
    // ToHex writes the alpha as well, so the opaque "#A0A0A0" reads back with FF at its end.
    EXPECT_EQ(bubble->animatorColors[1].ToHex(), "#A0A0A0FF");
    EXPECT_EQ(bubble->animatorColors[3].ToHex(), "#008000FF");
}

TEST_F(ConversationChallengeTest, ReadLineAdvancesWhenItsAudioEndsAndASpokenLinePlaysItsModel) {
    Load();
    events.Clear();
    EndAudio();
    // No button is pressed between the two lines: the end of a Read line's audio is enough to
    // advance.
    EXPECT_EQ(CurrentLine(), "Good morning. Nice to meet you.");
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"ToggleTranslateBtn:true", "ShowPauseBtn", "PlayViaConvStruct",
                                                          "PlayAudio:Audio/Dialogue/Short_Line02_0"}));
    events.Clear();
    // The same event has another effect now that a Spoken line is current: it brings up Continue
    // and leaves the reader where it is.
    EndAudio();
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"ShowContinueBtn"}));
    EXPECT_EQ(CurrentLine(), "Good morning. Nice to meet you.");  // a Spoken line waits for the learner
}

TEST_F(ConversationChallengeTest, ContinueOffersTheTalkButtonAndFlashesTheFirstWord) {
    Load();
    EndAudio();
    EndAudio();
    events.Clear();
    bubble->effects.lines.clear();
    bus.Publish(Events::ContinueToTalkEvent());
    EXPECT_TRUE(Shown("TalkButton"));
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"ShowTalkBtn"}));
    // The whole line first goes to opaque black within 0.1 s, then word 0 flashes from that black
    // to the highlight colour to show where to begin.
    EXPECT_EQ(bubble->effects.lines, (std::vector<std::string>{"fadeAll #000000FF 0.1", "flash 0 #000000FF->#F08000FF 1"}));
}

TEST_F(ConversationChallengeTest, TalkHidesTheBlankWordsThenShowsTheLineWithThem) {
    Load();
    EndAudio();
    EndAudio();
    bus.Publish(Events::ContinueToTalkEvent());
    events.Clear();
    bubble->effects.lines.clear();
    controller->talkButtonTouchBegin();
    // The recorded text is the first 15 characters of the line without its punctuation: "Good
    // morning " makes 13, and "Ni" completes them.
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"StartListening:Good morning Ni"}));
    // The flash has to stop before the fades begin, or both would write to the words' colours. The
    // fade touches just the blanks, words 4 and 5, taking their alpha to 00 in 0.3 s.
    EXPECT_EQ(bubble->effects.lines,
              (std::vector<std::string>{"stopAll", "fade 4 #00000000 0.3", "fade 5 #00000000 0.3"}));
    const auto shownBefore = bubble->shown.size();

    // 0.25 s lies inside the 0.3 s fade, so the line has not been shown again. The next 0.1 s
    // brings the total to 0.35 s and past its end.
    StepSeconds(0.25);
    EXPECT_EQ(bubble->shown.size(), shownBefore);
    StepSeconds(0.1);
    ASSERT_EQ(bubble->shown.size(), shownBefore + 1);
    EXPECT_TRUE(bubble->shown.back().withBlanks);
    EXPECT_TRUE(bubble->shown.back().showBlanks);  // the game data manager's SecondLevel
    EXPECT_TRUE(bubble->effects.Has("keys 4,5"));
    EXPECT_EQ(controller->NumSpeechRequestsSent(), 0);  // the offline recogniser is not metered
}

TEST_F(ConversationChallengeTest, AReleaseBeforeThePreparationEndsStopsIt) {
    Load();
    EndAudio();
    EndAudio();
    bus.Publish(Events::ContinueToTalkEvent());
    controller->talkButtonTouchBegin();
    const auto shownBefore = bubble->shown.size();
    StepSeconds(0.1);
    controller->talkButtonTouchEnded();
    // With the 0.1 s before the release this makes 0.6 s, twice the length of the fade. That the
    // line is still not shown again proves that the preparation was cancelled and not just
    // delayed.
    StepSeconds(0.5);
    EXPECT_EQ(bubble->shown.size(), shownBefore);
    EXPECT_FALSE(bubble->effects.Has("keys 4,5"));
}

// ------------------------------------------------------------ scoring a line

TEST_F(ConversationChallengeTest, HalfTheWordsRightRaisesTheMoodAndNextAdvances) {
    Load();
    EndAudio();
    // Words without a report count as not right, so three reports on a six-word line give 50
    // percent. That is exactly the lowest share these tests treat as good.
    Say({{0, true}, {1, true}, {2, true}});  // 3 of 6
    EXPECT_EQ(mood->TargetMood(), 1);
    EXPECT_EQ(meter->happySteps, 1);
    EXPECT_FALSE(Shown("TalkButton"));
    EXPECT_TRUE(Shown("NextButton"));
    EXPECT_TRUE(events.Has("StopListening"));

    Next();
    EXPECT_EQ(CurrentLine(), "Let's talk about the schedule.");
    EXPECT_FALSE(Shown("NextButton"));
    // The line's percentage is in the list once Next has been pressed; the analytics mean at the
    // end is taken from these values.
    EXPECT_EQ(controller->CorrectWordsPercentages(), (std::deque<float>{50.0f}));
}

TEST_F(ConversationChallengeTest, ReleaseWithoutReportsScoresZeroAndTurnsNoWordGreen) {
    Load();
    EndAudio();
    bubble->effects.lines.clear();
    Say({});
    // No report means 0 of 6, which lowers the mood by one step. The words that were missed are
    // not marked either: the review shake is for words reported wrong, not for silent ones.
    EXPECT_EQ(mood->TargetMood(), -1);
    EXPECT_TRUE(log.HasText("++Mood Decreased : 0"));
    EXPECT_TRUE(bubble->effects.With("green").empty());
    EXPECT_TRUE(bubble->effects.With("review-shake").empty());
}

TEST_F(ConversationChallengeTest, OnlyTheWrongWordIsShakenAndNoneTurnsGreen) {
    Load();
    EndAudio();
    bubble->effects.lines.clear();
    Say({{0, true}, {1, true}, {2, false}, {3, true}});
    EXPECT_EQ(bubble->effects.With("review-shake"), (std::vector<std::string>{"review-shake 2"}));
    // Three of six right is enough for a good score, yet the single wrong word keeps the others
    // from turning green. The score and the colouring follow separate rules.
    EXPECT_TRUE(bubble->effects.With("green").empty());
    EXPECT_TRUE(log.HasText("incorrectWordIndices.length: 1"));
    // While listening each report was animated as it came.
    EXPECT_EQ(bubble->effects.With("correct"), (std::vector<std::string>{"correct 0", "correct 1", "correct 3"}));
    // A wrong word is animated twice under different names: "wrong" when its report arrives, and
    // "review-shake" after the release.
    EXPECT_EQ(bubble->effects.With("wrong"), (std::vector<std::string>{"wrong 2"}));
}

TEST_F(ConversationChallengeTest, AllRightTurnsEveryRightWordGreen) {
    Load();
    EndAudio();
    bubble->effects.lines.clear();
    Say({{0, true}, {2, true}, {1, true}});
    // All right means that no word was reported wrong, not that each was reported: three of the
    // six are silent here. The words turn green in the order of their reports, 0, 2, 1, and not in
    // the order of the sentence.
    EXPECT_EQ(bubble->effects.With("green"), (std::vector<std::string>{"green 0", "green 2", "green 1"}));
    // The lit words' pending dimming is dropped first, so it cannot cover the green.
    const auto& lines = bubble->effects.lines;
    const auto stop = std::find(lines.begin(), lines.end(), "stop");
    ASSERT_NE(stop, lines.end());
    // Compares positions in the recorded effects: the first "stop" has to come before the first
    // "green".
    EXPECT_LT(stop - lines.begin(), std::find(lines.begin(), lines.end(), "green 0") - lines.begin());
}

TEST_F(ConversationChallengeTest, AWordFirstWrongThenRightEndsInTheCorrectListOnly) {
    Load();
    EndAudio();
    Say({{3, false}, {3, true}});
    // The manager keeps one list per line shown, Read lines included, so the first Spoken line is
    // the second entry. A later right report moves word 3 out of the wrong list, which is then
    // empty but still present.
    ASSERT_EQ(gameData->OnGoingIncorrectWordIndex().size(), 2u);
    EXPECT_TRUE(gameData->OnGoingIncorrectWordIndex().back().empty());
    EXPECT_EQ(gameData->OnGoingCorrectWordIndex().back(), (std::vector<int>{3}));
    EXPECT_TRUE(bubble->effects.Has("green 3"));
}

// A speech service whose last reports follow the stop (the recogniser) marks
// the stop request; the line is scored when they have been delivered.
class LateReports {
public:
    // The handler gets the event by reference, so the mark it sets is visible to whoever published
    // the event. The subscription refers to this object and ends with its bag, so the object must
    // live as long as a test needs late reports.
    explicit LateReports(Events::EventController& bus) {
        bus.SubscribeScoped(Events::EventDelegate<Events::StopListeningEvent>(
                                this, "MarkStop", [](Events::StopListeningEvent& e) { e.SetReportsFollow(true); }))
            .AddTo(_subscriptions);
    }

private:
    Engine::Rx::DisposeBag _subscriptions;
};

TEST_F(ConversationChallengeTest, AReleasedLineIsScoredOnceTheLastReportsHaveArrived) {
    metered = true;  // so that an ignored press could be miscounted
    Load();
    LateReports late(bus);
    EndAudio();
    // At this point the line stands at 2 of 6, which would score as poor. If it were scored on
    // release, the mood would fall instead of staying at 0.
    Say({{0, true}, {1, true}});  // 2 of 6 heard before the release
    EXPECT_EQ(mood->TargetMood(), 0) << "not scored yet";
    EXPECT_TRUE(Shown("TalkButton"));
    EXPECT_FALSE(Shown("NextButton"));
    controller->talkButtonTouchBegin();  // ignored while the line waits for its reports
    // The one request comes from the press inside Say. A second press that got through would make
    // it 2, as the engine is metered in this test.
    EXPECT_EQ(controller->NumSpeechRequestsSent(), 1);

    // Word 2 is the third right one, which lifts the line from 33 to 50 percent. Reports that come
    // after the release but before the delivery notice therefore still count.
    Report(2, true);  // judged after the stop
    Report(5, false);
    bus.Publish(Events::SpeechReportsDeliveredEvent());
    EXPECT_EQ(mood->TargetMood(), 1) << "3 of 6 counts as good";
    EXPECT_FALSE(Shown("TalkButton"));
    EXPECT_TRUE(Shown("NextButton"));
    EXPECT_TRUE(bubble->effects.Has("review-shake 5"));
    // A second notice (another stop) scores nothing again.
    bus.Publish(Events::SpeechReportsDeliveredEvent());
    EXPECT_EQ(mood->TargetMood(), 1);
    EXPECT_EQ(meter->happySteps, 1);
}

TEST_F(ConversationChallengeTest, AReleasedLineWhoseReportsNeverFinishIsScoredAfterThreeSeconds) {
    Load();
    LateReports late(bus);
    EndAudio();
    Say({{0, true}, {1, true}, {2, true}});
    // Together with the frame stepped at the end of Say this is about 2.92 s, just short of the
    // three-second wait. The 0.2 s below takes it to about 3.12 s, and the line is scored with
    // what had been heard.
    StepSeconds(2.9);
    EXPECT_EQ(mood->TargetMood(), 0);
    StepSeconds(0.2);
    EXPECT_EQ(mood->TargetMood(), 1);
    EXPECT_TRUE(Shown("NextButton"));
    EXPECT_TRUE(log.HasText("the speech service did not finish its reports"));
}

TEST_F(ConversationChallengeTest, ForceAnswerCountsTheLineAsFullyRight) {
    Load();
    EndAudio();
    EndAudio();
    bus.Publish(Events::ContinueToTalkEvent());
    controller->talkButtonTouchBegin();
    // A wrong report is put in first to show that forcing the answer overrides it: the result is
    // 100 percent, not a share of the six words.
    Report(0, false);
    controller->ForceButtonPressed();
    EXPECT_EQ(speaker->getCorrectWordsSpokenPercentage(), 100.0f);
    controller->talkButtonTouchEnded();
    // No frame is stepped after the release. When no reports are to follow, the line is scored
    // inside talkButtonTouchEnded itself.
    EXPECT_EQ(mood->TargetMood(), 1);
}

TEST_F(ConversationChallengeTest, TheRecognisersInterimTextGoesToTheBubble) {
    Load();
    // No line is being spoken here; the text is passed to the bubble without the talk button being
    // held.
    bus.Publish(Events::HeardRealtimeSpeechEvent("good morn"));
    EXPECT_EQ(bubble->realtime, (std::vector<std::string>{"good morn"}));
}

// ------------------------------------------------------------ pass

TEST_F(ConversationChallengeTest, TheLastNextPassesOnceAndRecordsTheCompletion) {
    Load();
    int completions = 0;
    auto onComplete = controller->OnChallengeComplete().AddListener([&] { ++completions; });
    // Removes a file that may have been saved earlier, so that its presence at the end proves a
    // save made by passing the challenge.
    std::filesystem::remove(app.data.Path() / "userData.json");

    EndAudio();
    Say({{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}});
    Next();
    // The third line is a Read line, so this event takes the reader on to the fourth, whose model
    // audio Say then ends.
    EndAudio();
    Say({{0, true}, {1, true}, {2, true}, {3, true}, {4, false}, {5, true}});
    events.Clear();
    // The fourth line is the last, so this Next finds nothing more to read and completes the
    // challenge. The events were cleared just before, which leaves only the shutdown in the list,
    // in its order.
    Next();

    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(controller->HasPassed());
    EXPECT_TRUE(reader->HasFinishedReading());
    EXPECT_FALSE(Shown("MoodMeter"));
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"StopListening", "ShutdownSpeechEngine", "UnloadDialogueAudio",
                                                          "StopAudio:Audio/BGM/BGM1"}));
    EXPECT_TRUE(log.HasText("Challenge completed, CurrentLevelID: EP1_Meeting"));
    EXPECT_TRUE(log.HasText("After convert, CurrentLevelID: EP1_Meeting"));
    EXPECT_TRUE(log.HasText("MostRecentlyCompletedChallenge: EP1_Meeting"));

    // Progress, vocabulary, skills and the last completed challenge, saved.
    auto& user = app.State().UserData;
    EXPECT_FLOAT_EQ(user.GetLevelProgress(1), 1.0f);
    EXPECT_EQ(user.MostRecentlyCompletedChallenge.value_or(""), "EP1_Meeting");
    bool hasSchedule = false;
    for (const auto& vocab : user.VocabData) hasSchedule |= vocab.English.value_or("") == "schedule";
    EXPECT_TRUE(hasSchedule);
    bool hasGreetings = false;
    for (const auto& skill : user.SkillData) hasGreetings |= skill.HeaderText.value_or("") == "Greetings";
    EXPECT_TRUE(hasGreetings);
    // The file is looked for after a flush, so the check does not depend on when the manager would
    // have written it.
    userData.Flush();
    EXPECT_TRUE(std::filesystem::exists(app.data.Path() / "userData.json"));

    // The words-spoken analytics: the mean of the two lines (100 and 5/6).
    ASSERT_TRUE(app.State().AnalyticsEvent.has_value());
    EXPECT_EQ(app.State().AnalyticsEvent->EventName, "CorrectWordsSpokenPercentage");
    // The result is (100 + 83.33) / 2, about 91.67. The two Read lines have no percentage and do
    // not enter the mean.
    EXPECT_NEAR(app.State().AnalyticsEvent->EventData["Percentage"].get<float>(), (100.0f + 500.0f / 6.0f) / 2, 1e-3);
    EXPECT_EQ(app.State().AnalyticsEvent->EventData["LevelID"], "EP1_Meeting");

    // The game data keeps every line with its two word lists for the review.
    ASSERT_EQ(gameData->OnGoingDialogueList().size(), 4u);
    // The lists are indexed by line from zero, Read lines included: index 1 is the second line and
    // index 3 the fourth. Index 2 belongs to a Read line and is empty, but it has to exist or the
    // later entries would no longer match their dialogue.
    EXPECT_EQ(gameData->OnGoingCorrectWordIndex()[1], (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(gameData->OnGoingIncorrectWordIndex()[3], (std::vector<int>{4}));
    EXPECT_TRUE(gameData->OnGoingCorrectWordIndex()[2].empty());

    // Nothing more happens: the audio subscription is gone, the pass does not repeat.
    EndAudio();
    controller->NextBtnCallback();
    EXPECT_EQ(completions, 1);
}

// ------------------------------------------------------------ fail

TEST_F(ConversationChallengeTest, PoorLinesBottomOutTheMoodAndNothingIsRecorded) {
    Load();
    meter->maxSteps = 2;  // two poor lines reach the needle's end (27 degrees a step)
    // Set to agree with the meter's two steps, so that two poor lines take both the mood and the
    // needle to their lowest point.
    SetFields(*mood, {{"minMood", -2}});
    EndAudio();
    Say({{0, false}});
    Next();
    EndAudio();
    events.Clear();
    // Say presses no Next. The mood goes from -1 to -2 while the release is being handled, so the
    // failure is complete before Next could be offered.
    Say({});  // the second poor line: failed during the release
    EXPECT_TRUE(controller->HasFailed());
    EXPECT_TRUE(Shown("GameOverView"));
    EXPECT_FALSE(Shown("MoodMeter"));
    EXPECT_FALSE(Shown("NextButton")) << "no Next under the game-over view";
    EXPECT_FALSE(Shown("TalkButton"));
    const std::vector<std::string> failure{"UnloadDialogueAudio", "PlayAudio:Audio/SFX/AudioFX_ID4", "StopListening",
                                           "ShutdownSpeechEngine", "StopListening", "StopAudio:Audio/BGM/BGM1"};
    const auto& all = events.Events();
    // Say publishes events of its own first, so the failure is searched for as one unbroken run
    // within the list. Its order counts, including the two separate StopListening entries.
    EXPECT_NE(std::search(all.begin(), all.end(), failure.begin(), failure.end()), all.end());
    EXPECT_TRUE(gameData->OnGoingDialogueList().empty());
    EXPECT_EQ(app.State().UserData.LevelProgress.Count(), 0u);
    EXPECT_EQ(app.State().AnalyticsEvent->EventName, "CorrectWordsSpokenPercentage");

    // The watch reports the same fall on the next frame: the routine does not run again.
    StepSeconds(0.2);
    EXPECT_EQ(events.Count("PlayAudio:Audio/SFX/AudioFX_ID4"), 1);

    // Next does not advance a failed challenge.
    const std::string line = CurrentLine();
    // The button is hidden by now, so its callback is called directly to show that the controller
    // itself refuses to advance.
    controller->NextBtnCallback();
    EXPECT_EQ(CurrentLine(), line);
    EXPECT_FALSE(reader->HasFinishedReading());
}

TEST_F(ConversationChallengeTest, WithoutAnyNextTheAnalyticsPercentageIsZero) {
    Load();
    // The lowest mood is left as the scene has it, so the needle's end alone is enough to fail the
    // challenge.
    meter->maxSteps = 1;  // one poor line fails
    EndAudio();
    Say({{0, true}});
    ASSERT_TRUE(controller->HasFailed());
    ASSERT_TRUE(app.State().AnalyticsEvent.has_value());
    // One of six words was right, but a line's percentage is taken when Next is pressed, and this
    // challenge failed before that. The mean over no lines has to come out as 0 and not as a
    // division by zero.
    EXPECT_EQ(app.State().AnalyticsEvent->EventData["Percentage"].get<float>(), 0.0f);
    EXPECT_EQ(app.State().AnalyticsEvent->EventData["UserLoginID"], "");
}

// ------------------------------------------------------------ listen-only

TEST_F(ConversationChallengeTest, ListenOnlyOnTheThirdLinePlaysTheRestAndPasses) {
    Load();
    EndAudio();
    Say({{0, true}, {1, true}, {2, true}});
    Next();
    ASSERT_EQ(CurrentLine(), "Let's talk about the schedule.");
    const float moodBefore = mood->TargetMood();

    // Chosen during a Read line, so that line simply goes on; the change shows when its audio
    // ends.
    controller->CantSpeakNow();
    EXPECT_TRUE(controller->IsListenOnly());
    events.Clear();
    EndAudio();  // line 3 ends: line 4 plays by itself, no staging or buttons
    EXPECT_EQ(CurrentLine(), "I can send the report today.");
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"PlayAudio:Audio/Dialogue/Short_Line04_0"}));
    EndAudio();  // line 4 ends: the conversation is done
    EXPECT_TRUE(controller->HasPassed());
    // A line played in listen-only mode is not scored, so the mood keeps the one step gained on
    // the second line, and the progress below is recorded all the same.
    EXPECT_EQ(mood->TargetMood(), moodBefore);
    EXPECT_FLOAT_EQ(app.State().UserData.GetLevelProgress(1), 1.0f);

    // Talking and forcing do nothing in listen-only mode.
    controller->ForceButtonPressed();
    EXPECT_EQ(meter->happySteps, 1);
}

TEST_F(ConversationChallengeTest, ListenOnlyOnASpokenLinePlaysItAndLightsItsWordsOverItsLength) {
    Load();
    // The audio service answers the clip's length in the event.
    struct Length {
        // The event is passed by reference, so a listener can hand the length back to the
        // publisher in the event itself.
        void Write(Events::PlayAudioEvent& e) { e.SetAudioLength(2.5f); }
    } length;
    bus.Subscribe(Events::EventDelegate<Events::PlayAudioEvent>(&length, &Length::Write));
    EndAudio();
    events.Clear();
    controller->CantSpeakNow();
    // The model line was already playing; listen-only mode starts the same clip again after
    // clearing the buttons, so that the words can be lit from the beginning of the audio.
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"StopListening", "HideAllBtns", "ToggleTranslateBtn:true",
                                                          "PlayAudio:Audio/Dialogue/Short_Line02_0"}));
    EXPECT_EQ(bubble->readingLengths, (std::vector<float>{2.5f}));
    // The delegate points at a local object. It has to be removed before the test returns, or the
    // bus would keep a pointer to a dead object.
    bus.UnSubscribe(Events::EventDelegate<Events::PlayAudioEvent>(&length, &Length::Write));
}

struct ListenOnlyCase {
    const char* name;
    std::function<void()> before;  // from the first Spoken line's model audio
};

// Whenever it is chosen, listen-only mode leaves no control it does not use:
// no talk, force or Next button, and the bar keeps only its translate button.
TEST_F(ConversationChallengeTest, ListenOnlyHidesEveryControlItDoesNotUseWheneverItIsChosen) {
    // The functions capture the fixture and not its scene pointers, so each one acts on the scene
    // loaded for its own case.
    const ListenOnlyCase cases[] = {
        {"during the model line", [] {}},
        {"after Continue", [this] {
             EndAudio();
             bus.Publish(Events::ContinueToTalkEvent());
         }},
        {"while talking", [this] {
             EndAudio();
             bus.Publish(Events::ContinueToTalkEvent());
             controller->talkButtonTouchBegin();
             StepSeconds(0.1);
         }},
        {"after the release", [this] { Say({{0, true}}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load();
        EndAudio();  // the Read line; the Spoken line's model plays
        c.before();
        events.Clear();
        bubble->effects.lines.clear();
        controller->CantSpeakNow();
        EXPECT_EQ(events.Count("HideAllBtns"), 1);
        EXPECT_EQ(events.Count("ToggleTranslateBtn:true"), 1);
        EXPECT_FALSE(Shown("TalkButton"));
        EXPECT_FALSE(Shown("NextButton"));
        EXPECT_FALSE(Shown("ForceAnswerButton"));
        // Asked for in each case, even where no flash is running, so the controller need not know
        // what the words are doing.
        EXPECT_EQ(bubble->effects.Count("stopAll"), 1) << "the first-word flash ends";
        EXPECT_TRUE(bubble->effects.With("fadeAll").empty()) << "no fade goes on writing over the words being lit";
        EXPECT_EQ(bubble->readingLengths.size(), 1u);
        // The remaining lines publish no button events.
        events.Clear();
        // The second, third and fourth lines are left, so three ends should be enough. The bound
        // turns a challenge that never passes into a failed check instead of an endless loop.
        for (int i = 0; i < 4 && !controller->HasPassed(); ++i) EndAudio();
        EXPECT_TRUE(controller->HasPassed());
        EXPECT_EQ(events.Count("ShowPauseBtn") + events.Count("ShowContinueBtn") + events.Count("ShowTalkBtn"), 0);
    }
}

// One state of the model line before the pause menu opens; playsOn tells whether Resume is
// expected to start the line again.
struct ResumeCase {
    const char* name;
    std::function<void()> before;  // with the first Spoken line current
    bool playsOn;
};

// Resume after the pause menu plays the line on only if it was playing.
TEST_F(ConversationChallengeTest, ResumeRestoresOnlyWhatWasPlayingBeforeThePauseMenu) {
    // Pausing with the bar is the learner's own choice and survives the menu, while playing again
    // or resetting cancels it. Once the model audio has ended there is nothing left to play on.
    const ResumeCase cases[] = {
        {"model line playing", [] {}, true},
        {"model line paused with the bar", [this] {
             bus.Publish(Events::PauseViaConvStructEvent());
         }, false},
        {"paused, then played again", [this] {
             bus.Publish(Events::PauseViaConvStructEvent());
             bus.Publish(Events::PlayViaConvStructEvent());
         }, true},
        {"paused, then reset", [this] {
             bus.Publish(Events::PauseViaConvStructEvent());
             bus.Publish(Events::ResetViaConvStructEvent());
         }, true},
        {"model line ended", [this] { EndAudio(); }, false},
        {"after Continue", [this] {
             EndAudio();
             bus.Publish(Events::ContinueToTalkEvent());
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load();
        EndAudio();  // the Read line; the Spoken line's model plays
        c.before();
        bus.Publish(Events::PauseApplicationEvent());
        // Cleared between pause and resume, so that a PlayCurrentDialogue counted below can only
        // come from the resume.
        events.Clear();
        bus.Publish(Events::ResumeApplicationEvent());
        EXPECT_EQ(events.Count("PlayCurrentDialogue"), c.playsOn ? 1 : 0);
        // The clock runs again in all cases, whether or not the line plays on.
        EXPECT_EQ(world.Clock().TimeScale(), 1.0f);
    }
}

// ------------------------------------------------------------ pause, resume, quit

TEST_F(ConversationChallengeTest, PauseStopsTheClockAndTheAudioResumeStartsThem) {
    Load();
    events.Clear();
    bus.Publish(Events::PauseApplicationEvent());
    // A scale of 0 stops scaled time in the world, while events on the bus are still handled,
    // which is how the resume below gets through.
    EXPECT_EQ(world.Clock().TimeScale(), 0.0f);
    EXPECT_TRUE(Shown("PauseView"));
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"PauseApplication", "PauseAudio:Audio/Dialogue/BGM1",
                                                          "PauseCurrentDialogue"}));
    events.Clear();
    bus.Publish(Events::ResumeApplicationEvent());
    EXPECT_EQ(world.Clock().TimeScale(), 1.0f);
    EXPECT_FALSE(Shown("PauseView"));
    // The first Read line was playing when the menu opened, so the line is resumed along with the
    // music.
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"ResumeApplication", "ResumeAudio:Audio/Dialogue/BGM1",
                                                          "PlayCurrentDialogue"}));
}

TEST_F(ConversationChallengeTest, QuitWhilePausedStopsEverythingAndLeaves) {
    Load();
    EndAudio();
    Say({{0, true}});
    bus.Publish(Events::PauseApplicationEvent());
    events.Clear();
    bus.Publish(Events::QuitChallengeEvent());
    // The pause had set the scale to 0. Quitting has to restore it, or the scene that comes next
    // would stand still.
    EXPECT_EQ(world.Clock().TimeScale(), 1.0f);
    EXPECT_TRUE(events.Has("UnloadDialogueAudio"));
    EXPECT_TRUE(events.Has("ShutdownSpeechEngine"));
    EXPECT_TRUE(events.Has("StopAudio:Audio/BGM/BGM1"));
    EXPECT_TRUE(gameData->OnGoingDialogueList().empty());
    EXPECT_EQ(app.State().TargetSceneName.value_or(""), "Start");
    // Audio ends no longer move the challenge on.
    const std::string line = CurrentLine();
    EndAudio();
    // Before the quit the end of a clip could move the conversation on. The line staying the same
    // shows that the controller no longer reacts to it.
    EXPECT_EQ(CurrentLine(), line);
}

// ------------------------------------------------------------ speech requests

struct CounterCase {
    const char* name;
    bool metered;
    int stored;
    bool overlay;
    int afterOnePress;
};

// Only a speech engine charged per request counts presses toward the limit;
// the offline recogniser never shows the overlay, whatever was stored.
TEST_F(ConversationChallengeTest, OnlyAMeteredSpeechEngineCountsPressesAndShowsTheLimitOverlay) {
    // The limit of 2000 is inclusive: a stored 2000 shows the overlay and 1999 does not. The
    // overlay stops neither the challenge nor the counting, so the first case still goes on to
    // 2001.
    const CounterCase cases[] = {
        {"metered, at the limit", true, 2000, true, 2001},
        {"metered, below the limit", true, 1999, false, 2000},
        {"offline, at the limit", false, 2000, false, 2000},
        {"offline, far past the limit", false, 5000, false, 5000},
        {"offline, nothing stored", false, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, as the fixture's log would still hold the limit message
        // of an earlier one and make the check for its absence fail.
        Testing::LogCapture caseLog;
        // Written before Load, because the controller takes up the stored count as the challenge
        // starts.
        preferences.SetInt("NumSpeechRequestsSent", c.stored);
        metered = c.metered;
        Load();
        EXPECT_TRUE(caseLog.HasText("NumSpeechRequestsSent: " + std::to_string(c.stored)));
        EXPECT_EQ(caseLog.HasText("Speech request limit exceeded!"), c.overlay);
        EXPECT_EQ(Shown("SpeechLimitView"), c.overlay);
        EndAudio();
        EXPECT_EQ(CurrentLine(), "Good morning. Nice to meet you.");  // the challenge runs
        Say({{0, true}});
        EXPECT_EQ(controller->NumSpeechRequestsSent(), c.afterOnePress);
        world.NewScene("Empty");
        // A second Preferences object reads the file from disk, which proves that the count was
        // saved and not just changed in the memory of the shared one.
        EXPECT_EQ(Engine::Preferences(app.data.Path() / "preferences.json").GetInt("NumSpeechRequestsSent"),
                  c.afterOnePress);
    }
}

TEST_F(ConversationChallengeTest, TheCounterIsWrittenBackAndReportedWhenTheSceneCloses) {
    preferences.SetInt("NumSpeechRequestsSent", 7);
    preferences.SetString("UserLoginID", "ken@example.com");
    metered = true;
    Load();
    EndAudio();
    Say({{0, true}});
    world.NewScene("Review");
    // Leaving the scene writes the count: the stored 7 plus the one press in Say. The challenge
    // was neither passed nor failed, so the analytics event checked below comes from the closing
    // alone.
    EXPECT_EQ(Engine::Preferences(app.data.Path() / "preferences.json").GetInt("NumSpeechRequestsSent"), 8);
    EXPECT_TRUE(log.HasText("NumSpeechRequestsSent: 8"));
    ASSERT_TRUE(app.State().AnalyticsEvent.has_value());
    EXPECT_EQ(app.State().AnalyticsEvent->EventName, "NumSpeechRequestsSent");
    EXPECT_EQ(app.State().AnalyticsEvent->EventData["TotalSpeechRequests"], 8);
    EXPECT_EQ(app.State().AnalyticsEvent->EventData["UserLoginID"], "ken@example.com");
}

TEST_F(ConversationChallengeTest, QuittingTheProgramInsideTheChallengeWritesTheCounterBack) {
    preferences.SetInt("NumSpeechRequestsSent", 3);
    metered = true;
    Load();
    EndAudio();
    Say({{0, true}});
    // No new scene is loaded here, so the write has to come from the destruction of the controller
    // itself: 3 stored plus one press makes 4.
    world.DestroyAllObjects();  // what the program does as it ends
    EXPECT_EQ(Engine::Preferences(app.data.Path() / "preferences.json").GetInt("NumSpeechRequestsSent"), 4);
    ASSERT_TRUE(app.State().AnalyticsEvent.has_value());
    EXPECT_EQ(app.State().AnalyticsEvent->EventName, "NumSpeechRequestsSent");
}

// ------------------------------------------------------------ collaborators

TEST_F(ConversationChallengeTest, MissingCollaboratorsStopTheStartUpWithTheirMessages) {
    struct Case {
        const char* message;
        std::function<void()> remove;
    };
    // Each case takes away one collaborator between the load and the start. Renaming an object
    // hides it from a lookup by name, and the fields are set to null. The damage does not carry
    // over, as the next Load builds the scene and sets the services again.
    const Case cases[] = {
        {"No GameDataManager specified", [this] { Object("GameDataManager")->SetName("Elsewhere"); }},
        {"No UserDataManager specified",
         [this] { controller->SetServices(&app.app, nullptr, &preferences, nullptr); }},
        {"Speech bubble was not set", [this] { SetFields(*controller, {{"speechBubble", nullptr}}); }},
        {"No Conversation generator specified", [this] { SetFields(*controller, {{"convGenerator", nullptr}}); }},
        {"No SpeechController specified", [this] { Object("SpeechController")->SetName("Speech"); }},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that a message left by the one before cannot satisfy the
        // check.
        log.Clear();
        Load(false);
        c.remove();
        sequencer->OnStartClicked();
        world.Step(1.0 / 60);
        EXPECT_TRUE(log.Has(Engine::LogLevel::Error, c.message)) << c.message;
        // A missing collaborator must stop the whole start-up: an error alone, with the challenge
        // running on without it, would not do.
        EXPECT_FALSE(controller->HasStarted()) << c.message;
    }
}

TEST_F(ConversationChallengeTest, WithStagingTheLinesAreStagedAndItsModelAudioGoesThroughIt) {
    Load(false);
    // Added to the controller's own object after the load but before the start, which is when the
    // controller takes it up and initialises it.
    auto& staging = structureObject->AddComponent<Testing::FakeStaging>();
    sequencer->OnStartClicked();
    world.Step(1.0 / 60);
    // Further calls may follow the first three, so the size is only checked from below, which also
    // keeps the indexing in range.
    ASSERT_GE(staging.calls.size(), 3u);
    EXPECT_EQ(staging.calls[0], "Initialise");
    EXPECT_EQ(staging.calls[1], "PreloadAssets");
    EXPECT_EQ(staging.calls[2], "stage Good morning, Ken.");
    // The context has to point at the reader and the conversation in use, not at copies, so that
    // the staging follows the same state as the controller.
    EXPECT_EQ(staging.context.reader, reader);
    EXPECT_EQ(staging.context.conversation, &app.State().CurrentConversation);

    staging.calls.clear();
    events.Clear();
    EndAudio();
    // What belongs to the old line, its pause, frames and animation layer, is cleared before the
    // new line is staged, and Play comes last so that the audio starts on a finished stage.
    EXPECT_EQ(staging.calls, (std::vector<std::string>{"ClearPause", "StopFrames", "HideAnimationLayer",
                                                        "stage Good morning. Nice to meet you.", "Play"}));
    EXPECT_FALSE(events.Has("PlayAudio:Audio/Dialogue/Short_Line02_0"));  // the staging plays it

    staging.calls.clear();
    bus.Publish(Events::PauseViaConvStructEvent());
    bus.Publish(Events::ResetViaConvStructEvent());
    bus.Publish(Events::ContinueToTalkEvent());
    // One call for each of the three events, in their order: Pause, Reset, and StopDimming for
    // Continue.
    EXPECT_EQ(staging.calls, (std::vector<std::string>{"Pause", "Reset", "StopDimming"}));

    // The last line has frames: restarted when talking starts, stopped on release.
    Say({});
    Next();
    // Ends the third line, a Read line, and brings up the fourth, the one with two animation
    // frames. Its calls are cleared so that the counts below start from zero.
    EndAudio();
    staging.calls.clear();
    EndAudio();
    EXPECT_EQ(staging.Count("StopFrames"), 1);  // its model audio ended
    bus.Publish(Events::ContinueToTalkEvent());
    controller->talkButtonTouchBegin();
    // Longer than the 0.3 s preparation, so that the talking phase, and with it the frames, has
    // begun.
    StepSeconds(0.4);
    EXPECT_EQ(staging.Count("RestartFrames"), 1);
    controller->talkButtonTouchEnded();
    // The count is a running total: one stop from the end of the model audio and one from the
    // release.
    EXPECT_EQ(staging.Count("StopFrames"), 2);
}

TEST_F(ConversationChallengeTest, WithoutStagingResetRewindsAndReplaysTheLine) {
    Load();
    EndAudio();
    events.Clear();
    bus.Publish(Events::ResetViaConvStructEvent());
    // The position goes back to zero before the play events, or the line would start from where it
    // had been. The pause button is offered first, as the line is playing again.
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"ResetViaConvStruct", "ShowPauseBtn", "JumpToTime:0.000000",
                                                          "PlayViaConvStruct", "PlayAudio:Audio/Dialogue/Short_Line02_0"}));
    events.Clear();
    bus.Publish(Events::PauseViaConvStructEvent());
    // Without a staging the controller has to pause the clip itself, and it names the clip of the
    // current line.
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"PauseViaConvStruct", "PauseAudio:Audio/Dialogue/Short_Line02_0"}));
    EXPECT_TRUE(log.HasText("no line staging beside the controller"));
}

}  // namespace

namespace {

TEST_F(ConversationChallengeTest, ServicesComeFromTheContainerAndTheLongLivedGameDataManagerServesWithoutASceneOne) {
    std::string error;
    // Repeats the loading by hand because Load would call SetServices, and here the services have
    // to come from the container alone.
    ASSERT_TRUE(world.LoadSceneNow("ConversationChallenge", &error)) << error;
    world.CreateObject("AudioController").AddComponent<Controllers::AudioController>(Controllers::AudioEngineKind::DesktopTest);
    // Renamed so that a lookup by name finds no manager in the scene, which leaves the one bound
    // in the container to serve.
    world.Find("GameDataManager")->SetName("NotTheManager");
    auto& longLived = world.CreateObject("Game Controller");
    // Keeps the object across scene changes, so its manager does not belong to the challenge
    // scene.
    world.DontDestroyOnLoad(longLived);
    auto& manager = longLived.AddComponent<GameControllers::GameDataManager>();

    Engine::Di::Container container;
    container.Bind<Store::App>().FromInstance(app.app);
    container.Bind<GameControllers::UserDataManager, GameControllers::IUserDataManager>().FromInstance(userData);
    container.Bind<Engine::Preferences>().FromInstance(preferences);
    container.Bind<GameControllers::GameDataManager>().FromInstance(manager);
    int served = 0;
    // Each call reports how many components it served under one root, so the sum covers the whole
    // scene and would show a component that was missed.
    for (auto& root : world.ActiveScene().Roots()) served += InjectChallengeComponents(*root, container);
    EXPECT_EQ(served, 3);  // the controller, the sequencer and the generator

    world.Step(1.0 / 60);
    world.Find("Sequencer")->GetComponent<ChallengeViewSequencer>()->OnStartClicked();
    world.Step(1.0 / 60);
    auto* started = world.Find("ConversationStructure")->GetComponent<ConversationStructure>();
    ASSERT_TRUE(started->HasStarted());
    // The first line and the skills arrived in the long-lived manager, so it is the one the
    // controller really used and not just the one it was given.
    EXPECT_EQ(manager.OnGoingDialogueList().size(), 1u);
    EXPECT_EQ(manager.SkillsLearnedList().size(), 2u);
}

}  // namespace
