// The vocabulary conversation controller in a scene file (data/Scenes/
// VocabConversation.json) with the real store, App, user data and game data
// managers and answer cells; the speech bubble, mood meter and speech service
// are test doubles. The conversation (data/Conversations/VC_Test): 1 Read
// "Welcome to the office." and 2 Spoken "Please check the agenda." with the
// same music clip, 3 VocabTest "The budget is ready.", 4 Spoken "Send the
// invoice today."; blank words agenda, budget, invoice; two questions
// (agenda, budget), so the third blank word finds none.
#include <gtest/gtest.h>

#include "../AppFixture.h"
#include "../ChallengeTestSupport.h"
#include "../FakePresentation.h"
#include "challenge/ChallengeViewSequencer.h"
#include "challenge/ConversationFromContentAsset.h"
#include "challenge/ConversationReader.h"
#include "challenge/questions/QuestionsRegistration.h"
#include "challenge/vocabconversation/VocabConversationRegistration.h"
#include "challenge/vocabconversation/VocabConversationStructure.h"
#include "effects/EffectsRegistration.h"
#include "effects/OptionButton.h"
#include "engine/storage/Preferences.h"
#include "engine/ui/UiRegistration.h"
#include "engine/ui/text/RichTextLabel.h"
#include "engine/ui/text/TextRegistration.h"
#include "persistence/GameDataManager.h"
#include "persistence/PersistenceComponents.h"
#include "persistence/UserDataManager.h"
#include "services/audio/AudioController.h"

using namespace Vell;
using namespace Vell::ChallengeControllers;
using namespace Vell::ChallengeUtility;

namespace {

void RegisterTestComponents() {
    Engine::RegisterUiComponents();
    Engine::RegisterTextComponents();
    UI::RegisterEffectsComponents();
    GameControllers::RegisterPersistenceComponents();
    RegisterQuestionComponents();
    RegisterVocabConversationComponents();
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<Testing::FakeSpeechController>("SpeechController");
    registry.Register<Testing::FakeSpeechBubble>("FakeSpeechBubble");
    registry.Register<Testing::FakeMoodMeter>("FakeMoodMeter");
}

class VocabConversationTest : public Testing::ChallengeWorld {
protected:
    VocabConversationTest() : preferences(app.data.Path() / "preferences.json"), userData(&app.app, nullptr) {
        RegisterTestComponents();
        userData.Initialize();
        app.SetDifficulty(0, 2);
    }

    void Load(DataContainers::TargetTOEICLevel level) {
        app.MutableState().UserData.TargetTOEICLevel = level;
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow("VocabConversation", &error)) << error;
        auto& audioObject = world.CreateObject("AudioController");
        audioObject.AddComponent<Controllers::AudioController>(Controllers::AudioEngineKind::DesktopTest);
        auto* object = world.Find("VocabConversationStructure", true);
        controller = object->GetComponent<VocabConversationStructure>();
        controller->SetServices(&app.app, &userData, &preferences, nullptr);
        reader = object->GetComponent<ConversationReader>();
        auto* sequencer = world.Find("Sequencer", true)->GetComponent<ChallengeViewSequencer>();
        sequencer->SetApp(&app.app);
        world.Find("Sequencer", true)->GetComponent<ConversationFromContentAsset>()->SetUserDataManager(&userData);
        world.Find("GameDataManager", true)->GetComponent<GameControllers::GameDataManager>()->SetCurrentLevelID("EP1_VC");
        world.Step(1.0 / 60);
        sequencer->OnStartClicked();
        world.Step(1.0 / 60);
        world.Step(1.0 / 60);
    }

    std::string Line() { return reader->CurrentDialogue() ? reader->CurrentDialogue()->English : "(none)"; }
    // The line's model audio ends, then Continue.
    void EndAndContinue() {
        bus.Publish(Events::AudioFinishedPlayingEvent());
        world.Step(1.0 / 60);
        bus.Publish(Events::ContinueToTalkEvent());
        world.Step(1.0 / 60);
    }
    UI::OptionButton* Button(int number) {
        auto* object = world.Find("AnswerButton" + std::to_string(number), true);
        return object && !object->IsDestroyRequested() ? object->GetComponent<UI::OptionButton>() : nullptr;
    }
    std::string Label(int number) { return Button(number) ? Button(number)->OptionMesh()->Text() : "(none)"; }
    std::string QuestionText() { return world.Find("QuestionText", true)->GetComponent<Engine::RichTextLabel>()->Text(); }

    Testing::AppFixture app;
    Engine::Preferences preferences;
    GameControllers::UserDataManager userData;
    VocabConversationStructure* controller = nullptr;
    ConversationReader* reader = nullptr;
};

TEST_F(VocabConversationTest, At500TheBlankWordsAskTheirQuestionsInOrder) {
    Load(DataContainers::TargetTOEICLevel::TOEIC_500);
    ASSERT_EQ(Line(), "Welcome to the office.");
    EXPECT_EQ(log.Count("New BGM: Audio/BGM/Office"), 1);
    EndAndContinue();  // a Read line with text waits for Continue, then moves on
    ASSERT_EQ(Line(), "Please check the agenda.");
    EXPECT_EQ(log.Count("New BGM: "), 1) << "the same music clip is not started again";

    EndAndContinue();
    EXPECT_FALSE(world.Find("TalkButton", true)->ActiveSelf()) << "a 500 learner does not speak";
    EXPECT_EQ(QuestionText(), "agenda");
    EXPECT_EQ(Label(1), "議題");
    EXPECT_EQ(log.Count("Inc blankwords index: 1vocab_question_index: 1"), 1);
    Button(1)->OnPressed();  // still sliding in: refused
    StepSeconds(0.2);
    EXPECT_EQ(log.Count("pressed option: "), 0);
    StepSeconds(1.0);
    Button(1)->OnPressed();
    Button(2)->OnPressed();  // a second press after answering does nothing
    EXPECT_EQ(log.Count("pressed option: 0Correct option: 0"), 1);
    EXPECT_EQ(log.Count("pressed option: "), 1);
    StepSeconds(0.6);
    EXPECT_EQ(Label(1), "正解！");
    EXPECT_EQ(events.Count("PlayAudio:Audio/SFX/AudioFX_ID5"), 1);
    StepSeconds(3.0);
    ASSERT_EQ(Line(), "The budget is ready.");

    EndAndContinue();  // a VocabTest line always asks
    EXPECT_EQ(QuestionText(), "budget");
    StepSeconds(1.2);
    Button(3)->OnPressed();
    StepSeconds(0.6);
    EXPECT_EQ(Label(3), "残念！「予算」が正解");
    StepSeconds(2.2);
    EXPECT_EQ(Line(), "The budget is ready.") << "a wrong answer's result holds 3 s";
    StepSeconds(3.0);
    ASSERT_EQ(Line(), "Send the invoice today.");

    EndAndContinue();  // the third blank word has no question left
    EXPECT_EQ(log.Count("Error: VocabTestQuestions index out of range / all asked"), 1);
    world.Step(1.0 / 60);
    EXPECT_TRUE(controller->HasPassed());
    EXPECT_EQ(log.Count("Challenge completed, CurrentLevel ID: EP1_VC timeTaken: "), 1);
    EXPECT_EQ(app.State().UserData.LevelProgress.Count(), 1u);
    EXPECT_EQ(app.State().UserData.VocabData.size(), 2u);
}

TEST_F(VocabConversationTest, At730TheLearnerSaysTheSpokenLines) {
    Load(DataContainers::TargetTOEICLevel::TOEIC_730);
    EndAndContinue();
    ASSERT_EQ(Line(), "Please check the agenda.");
    EndAndContinue();
    EXPECT_TRUE(world.Find("TalkButton", true)->ActiveSelf());
    EXPECT_EQ(events.Count("ShowTalkBtn"), 1);
    EXPECT_EQ(Button(1), nullptr) << "no question for a line the learner says";
    EXPECT_EQ(controller->BlankWordsIndex(), 0);
}

// Two wrong answers step the mood down twice of the three steps to its low end.
TEST_F(VocabConversationTest, TwoWrongAnswersDoNotFailTheChallenge) {
    Load(DataContainers::TargetTOEICLevel::TOEIC_500);
    EndAndContinue();
    for (int i = 0; i < 2; ++i) {
        EndAndContinue();
        StepSeconds(1.2);
        Button(i == 0 ? 2 : 1)->OnPressed();
        StepSeconds(5.5);
    }
    EXPECT_FALSE(controller->HasFailed()) << "two steps down of three";
    EXPECT_EQ(log.Count("++Mood Decreased"), 2);
    EXPECT_FALSE(world.Find("GameOverView", true)->ActiveSelf());
}

}  // namespace
