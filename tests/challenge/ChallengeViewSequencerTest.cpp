// The challenge view sequencer: begin-conversation, audio preloading, the
// vocabulary preview, start, the blinking light, pause, resume and quit.
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "ChallengeTestSupport.h"
#include "challenge/ChallengeViewSequencer.h"
#include "challenge/ConversationFromContentAsset.h"
#include "challenge/ConversationReader.h"
#include "persistence/UserDataManager.h"

using namespace Vell;
using namespace Vell::ChallengeControllers;
using namespace Vell::ChallengeUtility;

namespace {

// Stands in for the vocabulary cell of the menus.
struct FakeVocabCell : Engine::Component {
    // Filled through the method names registered in SetUpTestSuite, and read back by the tests.
    std::string english, japanese;
    void SetEnglish(const std::string& text) { english = text; }
    void SetJapanese(const std::string& text) { japanese = text; }
};

// Stands in for the challenge controller: initialises the reader when it starts.
struct ReaderStarter : Engine::Component {
    // Runs once its object is active and the world steps. It takes the conversation that the state
    // holds at that moment, so the sequencer must have stored it before.
    void Start() override {
        started = true;
        Owner().GetComponent<ConversationReader>()->InitialiseReader(World()->Store()->GetState().CurrentConversation);
    }
    // The scene loader creates this component, so the App cannot come in through a constructor.
    // The function returns a reference to one shared pointer, which the fixture sets before a
    // scene is loaded.
    static Store::App*& World() {
        static Store::App* app = nullptr;
        return app;
    }
    bool started = false;
};

class SequencerTest : public Testing::ChallengeWorld {
protected:
    // Registered once for the suite and before any scene loads, because scenes name components by
    // these texts and the cells are filled through these method names.
    static void SetUpTestSuite() {
        Engine::ComponentRegistry::Instance()
            .Register<FakeVocabCell>("FakeVocabCell")
            .Method("setEnglishVocab", &FakeVocabCell::SetEnglish)
            .Method("setJapaneseVocab", &FakeVocabCell::SetJapanese);
        Engine::ComponentRegistry::Instance().Register<ReaderStarter>("ReaderStarter");
    }
    // A new fixture with its own App is made per test, so the shared pointer has to be set again
    // each time.
    SequencerTest() { ReaderStarter::World() = &app.app; }

    // Loads the scene and hands the App to the components that take it from the container.
    void Load(const std::string& scene) {
        std::string error;
        // Loading does not yet begin the conversation; that happens in the first step. Between the
        // two, this method hands over the App and a test may still change fields. A failed ASSERT
        // leaves only Load, not the test.
        ASSERT_TRUE(world.LoadSceneNow(scene, &error)) << error;
        sequencer = world.Find("Sequencer")->GetComponent<ChallengeViewSequencer>();
        sequencer->SetApp(&app.app);
        // Only some scenes have a conversation generator, so a missing one is passed over.
        if (auto* generator = world.Find("Sequencer")->GetComponent<ConversationFromContentAsset>()) generator->SetUserDataManager(&userData);
    }
    // Collects the preview's cells in child order and checks on the way that they are active and
    // unscaled. VocabView has to be active itself, since Find is called here without asking for
    // inactive objects.
    std::vector<FakeVocabCell*> Cells() {
        std::vector<FakeVocabCell*> cells;
        for (auto& child : world.Find("VocabView")->FindChild("Content")->Children()) {
            EXPECT_TRUE(child->ActiveSelf());
            EXPECT_EQ(child->Rect().localScale, (Engine::Vector2{1, 1}));
            cells.push_back(child->GetComponent<FakeVocabCell>());
        }
        return cells;
    }

    // Declared before userData, which takes the App's address.
    Testing::AppFixture app;
    GameControllers::UserDataManager userData{&app.app, nullptr};
    ChallengeViewSequencer* sequencer = nullptr;
};

TEST_F(SequencerTest, ConversationBeginsAtItsLevelAndItsAudioIsPreloaded) {
    // Set before the first step, because the level becomes the ending of the clip names: level 1
    // turns Short_Line02 into Short_Line02_1.
    app.SetDifficulty(1);
    Load("SequencerConversation");
    world.Step(1.0 / 60);

    const auto& conversation = app.State().CurrentConversation;
    ASSERT_EQ(conversation.Dialogue.size(), 4u);
    EXPECT_EQ(conversation.Dialogue[1].AudioLocation, "Short_Line02_1");
    // The voice mail also set is not played: the conversation comes first. A
    // line without audio preloads nothing; a bare music name reads as a
    // dialogue path, which the audio service recognises as music by "BGM".
    EXPECT_EQ(events.With("PreloadAudio:"), (std::vector<std::string>{
                                                 "PreloadAudio:Audio/Dialogue/Short_Line01_1",
                                                 "PreloadAudio:Audio/Dialogue/BGM1",
                                                 "PreloadAudio:Audio/Dialogue/Short_Line02_1",
                                                 "PreloadAudio:Audio/Dialogue/BGM1",
                                                 "PreloadAudio:Audio/Dialogue/Short_Line04_1",
                                             }));
}

TEST_F(SequencerTest, AtLevelZeroEveryClipNameEndsWithZero) {
    Load("SequencerConversation");
    world.Step(1.0 / 60);
    // No difficulty was set, so the level is 0. The prefix with "Short_" leaves the music out,
    // which is counted on its own below.
    const auto preloads = events.With("PreloadAudio:Audio/Dialogue/Short_");
    EXPECT_EQ(preloads, (std::vector<std::string>{"PreloadAudio:Audio/Dialogue/Short_Line01_0",
                                                  "PreloadAudio:Audio/Dialogue/Short_Line02_0",
                                                  "PreloadAudio:Audio/Dialogue/Short_Line04_0"}));
    EXPECT_EQ(events.Count("PreloadAudio:Audio/Dialogue/BGM1"), 2);  // once per line that names it
}

TEST_F(SequencerTest, PreviewListsTheVocabularyInOrder) {
    Load("SequencerConversation");
    world.Step(1.0 / 60);
    auto cells = Cells();
    // Checked with ASSERT so that a short list ends the test before a cell is indexed.
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0]->english, "schedule");
    EXPECT_EQ(cells[0]->japanese, "予定");
    EXPECT_EQ(cells[1]->english, "report");
    EXPECT_TRUE(world.Find("VocabView")->ActiveSelf());
}

TEST_F(SequencerTest, StartHidesThePreviewStartsTheChallengeAndShowsTheFirstLineAtTheFrameEnd) {
    Load("SequencerConversation");
    world.Step(1.0 / 60);
    // Looked up with true because the structure stays inactive until the start button is pressed.
    auto* structure = world.Find("ConversationStructure", true);
    auto* reader = structure->GetComponent<ConversationReader>();
    ASSERT_FALSE(structure->ActiveSelf());

    sequencer->OnStartClicked();
    EXPECT_FALSE(world.Find("VocabView", true)->ActiveSelf());
    EXPECT_TRUE(structure->ActiveSelf());
    EXPECT_FALSE(reader->CurrentDialogue().has_value());  // not before the end of a frame

    // This one step does two things in order: the newly active structure starts and initialises
    // its reader, and the end of the frame then shows the first line.
    world.Step(1.0 / 60);
    EXPECT_TRUE(structure->GetComponent<ReaderStarter>()->started);
    ASSERT_TRUE(reader->CurrentDialogue().has_value());
    EXPECT_EQ(reader->CurrentDialogue()->English, "Good morning, Ken.");

    sequencer->OnStartClicked();  // a second press does not skip a line
    world.Step(1.0 / 60);
    EXPECT_EQ(reader->CurrentDialogue()->English, "Good morning, Ken.");
    EXPECT_FALSE(world.Find("Background", true)->ActiveSelf());
}

TEST_F(SequencerTest, TheLightBlinksEveryHalfSecondOnceTheChallengeRuns) {
    Load("SequencerConversation");
    world.Step(1.0 / 60);
    sequencer->OnStartClicked();
    auto* light = world.Find("Light", true);
    std::vector<bool> states;
    // Samples the light after 30, 60, 90 and 120 frames and expects on, off, on, off. It is the
    // alternation that counts here, so a light that merely stays on fails at the second sample.
    for (int i = 0; i < 4; ++i) {
        StepSeconds(0.5);
        states.push_back(light->ActiveSelf());
    }
    EXPECT_EQ(states, (std::vector<bool>{true, false, true, false}));
}

// Both conditions are needed for the other conversation. The three cases are the one that meets
// both and the two that miss one each.
TEST_F(SequencerTest, AlternateConversationWhenEnabledAndTheMeetingWasNotDecidedNow) {
    struct Case {
        bool enabled;
        DataContainers::MeetingStatus status;
        std::string firstLine;
    };
    const Case cases[] = {
        {true, DataContainers::MeetingStatus::Ask_your_boss_First, "Let me ask my boss first."},
        {true, DataContainers::MeetingStatus::Decide_now, "Good morning, Ken."},
        {false, DataContainers::MeetingStatus::Ask_your_boss_First, "Good morning, Ken."},
    };
    for (const Case& c : cases) {
        // Written straight into the state, before the step in which the conversation is chosen.
        app.MutableState().UserData.MeetingStatus = c.status;
        Load("SequencerConversation");
        // Has to come after Load, which creates the component, and before the step that reads the
        // field.
        SetFields(*world.Find("Sequencer")->GetComponent<ConversationFromContentAsset>(), {{"alternateConvoEnabled", c.enabled}});
        world.Step(1.0 / 60);
        ASSERT_FALSE(app.State().CurrentConversation.Dialogue.empty());
        EXPECT_EQ(app.State().CurrentConversation.Dialogue[0].English, c.firstLine);
    }
}

TEST_F(SequencerTest, VoiceMailPreloadsOnlyTheAudioItHas) {
    Load("SequencerVoiceMail");
    world.Step(1.0 / 60);
    // Two clips in all, in question order; a question without audio adds no entry.
    EXPECT_EQ(events.With("PreloadAudio:"),
              (std::vector<std::string>{"PreloadAudio:Audio/Dialogue/VM_Q1_0", "PreloadAudio:Audio/Dialogue/VM_Q3_0"}))
        << "the clips of the challenge's difficulty (level 0)";
    auto cells = Cells();
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0]->english, "message");
}

// The clips of level 0, the one level a negotiation is played at.
TEST_F(SequencerTest, NegotiationPreloadsEveryBranchInItsOrder) {
    Load("SequencerNegotiation");
    world.Step(1.0 / 60);
    std::vector<std::string> expected;
    // Lists one branch with its options and their follow-ups before the next branch begins. The
    // level is added at the end, so "B1_Init1" becomes "PreloadAudio:Audio/Dialogue/B1_Init1_0".
    for (const char* clip : {"B1_Init1", "B1_Init2", "B1_O1", "B1_O2", "B1_O1_Common", "B1_O2_Common", "B1_O1_N1", "B2_Init1"}) {
        expected.push_back(std::string("PreloadAudio:Audio/Dialogue/") + clip + "_0");
    }
    EXPECT_EQ(events.With("PreloadAudio:"), expected);
}

TEST_F(SequencerTest, PauseShowsTheOverlayResumeHidesItQuitLeavesForStart) {
    Load("SequencerConversation");
    world.Step(1.0 / 60);
    sequencer->OnStartClicked();
    world.Step(1.0 / 60);
    // The overlay is hidden until a pause, so it has to be looked up with true.
    auto* pauseView = world.Find("PauseView", true);

    // The overlay follows inside the click: the events are handled as they are published, so no
    // step is needed before the checks.
    world.Find("QuitButton")->GetComponent<QuitButton>()->OnClick();
    EXPECT_TRUE(events.Has("PauseApplication"));
    EXPECT_TRUE(pauseView->ActiveSelf());

    pauseView->GetComponent<PauseView>()->OnResumeClicked();
    EXPECT_TRUE(events.Has("ResumeApplication"));
    EXPECT_FALSE(pauseView->ActiveSelf());

    // Drops the pause and resume events so that the next check can compare the complete list,
    // order included.
    events.Clear();
    pauseView->GetComponent<PauseView>()->OnQuitClicked();
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"QuitChallenge", "UnloadDialogueAudio"}));
    ASSERT_TRUE(app.State().TargetSceneName.has_value());
    // Quitting only names the next scene in the state, with no transition set; the checks need no
    // step for this either.
    EXPECT_EQ(*app.State().TargetSceneName, "Start");
    EXPECT_FALSE(app.State().TransitionType.has_value());
}

TEST_F(SequencerTest, ConfigurationErrorsAreLoggedWithTheirMessages) {
    // A scene with none of the three conversation sources, so the start stops with an error.
    Load("SequencerEmpty");
    world.Step(1.0 / 60);
    EXPECT_TRUE(log.Has(Engine::LogLevel::Error, "One of Conversation Generator, Voice Mail, or Negotiation values must not be null"));
    bus.Publish(Events::PauseApplicationEvent());
    EXPECT_EQ(log.Count("_pauseView is null"), 0);  // not subscribed after the failed start

    // This scene does have a source, so the start succeeds and the handlers are subscribed, but it
    // has no vocabulary or pause view.
    Load("SequencerNegotiation");
    world.Step(1.0 / 60);
    sequencer->OnStartClicked();
    EXPECT_TRUE(log.Has(Engine::LogLevel::Error, "_vocabView is null"));
    bus.Publish(Events::PauseApplicationEvent());
    bus.Publish(Events::ResumeApplicationEvent());
    // One message for the pause and one for the resume. The log covers the whole test, and the
    // count was 0 before this scene was loaded.
    EXPECT_EQ(log.Count("_pauseView is null"), 2);
}

TEST_F(SequencerTest, UnsubscribesWhenTheSceneGoes) {
    Load("SequencerConversation");
    world.Step(1.0 / 60);
    // Taken after the first step, in which the sequencer subscribes.
    const auto before = bus.HandlerCount(typeid(Events::QuitChallengeEvent));  // the recorder's and the sequencer's
    // Replacing the scene removes its objects and their subscriptions at once. The recorder
    // belongs to the fixture and stays, so the count falls by exactly one.
    world.NewScene("Other");
    EXPECT_EQ(bus.HandlerCount(typeid(Events::QuitChallengeEvent)), before - 1);
}

}  // namespace
