// The question challenges' shared pieces (shuffle, rounding, clip names), the
// voice mail reader and controller, and the vocabulary test controller, each
// in a world built in code: the real App, user data manager and game data
// manager, the real answer cell template (Prefabs/Questions/AnswerCell) and
// small content fixtures (data/Conversations). Answers are pressed through
// the option buttons themselves, so a press before a button has slid in, or
// after the answer, is refused as it would be on screen.
#include <gtest/gtest.h>

#include <numeric>

#include "../AppFixture.h"
#include "../ChallengeTestSupport.h"
#include "../FakePresentation.h"
#include "challenge/MoodController.h"
#include "challenge/questions/ChallengeReport.h"
#include "challenge/questions/QuestionsRegistration.h"
#include "challenge/questions/RandomExtensions.h"
#include "challenge/vocabtest/VocabTestRegistration.h"
#include "challenge/vocabtest/VocabTestStructure.h"
#include "challenge/voicemail/VoiceMailReader.h"
#include "challenge/voicemail/VoiceMailRegistration.h"
#include "challenge/voicemail/VoiceMailStructure.h"
#include "effects/EffectsRegistration.h"
#include "effects/OptionButton.h"
#include "engine/storage/Resources.h"
#include "engine/ui/UiRegistration.h"
#include "engine/ui/text/RichTextLabel.h"
#include "engine/ui/text/TextRegistration.h"
#include "persistence/GameDataManager.h"
#include "persistence/UserDataManager.h"

using namespace Vell;
using namespace Vell::ChallengeControllers;
using namespace Vell::ChallengeUtility;

namespace {

// Sets the resource roots once, before the first test runs, so the fixtures below can name content
// and prefabs by relative path. The small test data comes first and the program's own resources
// are added behind it.
class QuestionsResources : public ::testing::Environment {
public:
    void SetUp() override {
        Engine::Resources::SetRoot(VELL_QUESTIONS_TEST_DATA);
        Engine::Resources::AddRoot(VELL_SOURCE_RESOURCES);
    }
};
// The variable exists only for its initialiser, which registers the environment before the tests
// are run. GoogleTest takes ownership of the object and deletes it.
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new QuestionsResources);

// ---------------------------------------------------------------- shuffle, rounding, clip names

struct FixedRandom {
    int value;  // -1: always n - 1
    // A fixed value is returned without regard to n, so it must be a valid index for every n the
    // shuffle asks for. 0 fits whenever there is at least one element.
    int Next(int n) { return value < 0 ? n - 1 : value; }
};

struct ShuffleCase {
    const char* name;
    int generator;
    std::vector<int> input;
    std::vector<int> expected;
};

// With 0 each time, {1, 2, 3, 4} swaps its last element with the first to give {4, 2, 3, 1}, then
// the third to give {3, 2, 4, 1}, then the second to give {2, 3, 4, 1}. With n - 1 each element is
// swapped with itself, so nothing moves.
TEST(RandomExtensionsTest, ShufflesFromTheBack) {
    const std::vector<ShuffleCase> cases = {
        {"always 0 rotates left", 0, {1, 2, 3, 4}, {2, 3, 4, 1}},
        {"always n - 1 keeps the order", -1, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"one element", 0, {7}, {7}},
        {"no element", 0, {}, {}},
    };
    for (const auto& c : cases) {
        FixedRandom rng{c.generator};
        std::vector<int> values = c.input;
        RandomExtensions::Shuffle(rng, values);
        EXPECT_EQ(values, c.expected) << c.name;
    }
}

TEST(RandomExtensionsTest, ARealShuffleKeepsEveryElement) {
    // The fixed seed makes the result repeatable. An unseeded shuffle could, very rarely, return
    // the original order and break the last check.
    auto rng = Random(42);
    std::vector<int> values(20);
    std::iota(values.begin(), values.end(), 0);
    RandomExtensions::Shuffle(rng, values);
    std::vector<int> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(20);
    std::iota(all.begin(), all.end(), 0);
    // Equality after sorting shows that no element was lost or doubled; the comparison below shows
    // that the order did change.
    EXPECT_EQ(sorted, all);
    EXPECT_NE(values, all);
}

// A half goes to the even neighbour: 12.5 gives 12 and 13.5 gives 14. Rounding halves up would
// give 13 for the first and 1 for 0.5, so those cases tell the two rules apart.
TEST(ChallengeReportTest, TimeTakenRoundsHalvesToEven) {
    const std::vector<std::pair<double, std::int64_t>> cases = {{12.5, 12}, {13.5, 14}, {0.4, 0}, {2.6, 3}, {0.5, 0}};
    for (auto [seconds, expected] : cases) EXPECT_EQ(RoundHalfToEven(seconds), expected) << seconds;
}

TEST(ChallengeReportTest, LevelClipNames) {
    EXPECT_EQ(LevelClipName("EP1_VM1_Message", 0), "EP1_VM1_Message_0");
    EXPECT_EQ(LevelClipName("Line", 2), "Line_2");
    // An empty name stays empty instead of becoming "_1", which would look like a real clip name.
    EXPECT_EQ(LevelClipName("", 1), "");
}

// ---------------------------------------------------------------- the worlds

void RegisterAll() {
    // Every world built below runs these registrations again, with no once-only guard here, so
    // registering the same component twice has to be tolerated.
    Engine::RegisterUiComponents();
    Engine::RegisterTextComponents();
    UI::RegisterEffectsComponents();
    RegisterQuestionComponents();
    RegisterVoiceMailComponents();
    RegisterVocabTestComponents();
    Engine::ComponentRegistry::Instance().Register<Testing::FakeMoodMeter>("FakeMoodMeter");
}

// The scene that the voice mail and vocabulary tests share. The derived fixtures' Make functions
// refer to its objects by name, so renaming "Answers", "StartScreen", "Document" or "GameOverView"
// here means changing their fields too.
class QuestionChallengeWorld : public Testing::ChallengeWorld {
protected:
    QuestionChallengeWorld() : userData(&app.app, nullptr) {
        RegisterAll();
        userData.Initialize();
        auto& gameDataObject = world.CreateObject("GameDataManager");
        gameData = &gameDataObject.AddComponent<GameControllers::GameDataManager>();
        world.CreateObject("Answers");
        // Hidden from the start, so that finding it active later proves that a failure showed it.
        world.CreateObject("GameOverView").SetActive(false);
        world.CreateObject("StartScreen");
        auto& document = world.CreateObject("Document");
        documentText = &document.AddComponent<Engine::RichTextLabel>();
    }

    // The frame runs the start-up of whatever Make has built, so Make calls this last. The level
    // ID is set only afterwards, yet the completion and failure messages contain it, so it is read
    // when the challenge ends.
    void Begin() {
        world.Step(1.0 / 60);
        gameData->SetCurrentLevelID("EP1_Test");
    }

    // Buttons are found by name, numbered from 1. Null means that there is no such answer, which
    // tests use to check how many options are shown.
    UI::OptionButton* Button(int number) {
        Engine::GameObject* object = world.Find("AnswerButton" + std::to_string(number), true);
        return object ? object->GetComponent<UI::OptionButton>() : nullptr;
    }
    // Returns "(none)" for a missing button or one without a label, so a comparison fails with
    // readable text instead of a crash.
    std::string Label(int number) {
        auto* button = Button(number);
        return button && button->OptionMesh() ? button->OptionMesh()->Text() : "(none)";
    }
    // Waits until the answers have slid in, then presses answer `number` (from 1).
    void Press(int number) {
        StepSeconds(1.2);
        // A failed ASSERT leaves only this helper; the calling test carries on with its next
        // statement.
        ASSERT_NE(Button(number), nullptr);
        Button(number)->OnPressed();
        world.Step(1.0 / 60);
    }
    // Counts by part of the message: tests pass only the beginning where the rest varies, such as
    // the time taken.
    int Logged(const std::string& text) { return log.Count(text); }

    Testing::AppFixture app;
    GameControllers::UserDataManager userData;
    GameControllers::GameDataManager* gameData = nullptr;
    Engine::RichTextLabel* documentText = nullptr;
};

// ---------------------------------------------------------------- voice mail reader

TEST_F(QuestionChallengeWorld, VoiceMailReaderStepsThroughItsStates) {
    auto& object = world.CreateObject("Reader");
    auto& reader = object.AddComponent<VoiceMailReader>();
    SetFields(reader, {{"voiceMail", "Conversations/VM_Three"}});
    std::vector<std::string> seen;
    reader.OnStartVoiceMail().AddListener([&](const DataContainers::DialogueData& d) { seen.push_back("start:" + d.English); })
        .AddTo(reader.Disposables());
    reader.OnQuestionChange().AddListener([&](const DataContainers::Question& q) { seen.push_back(q.QuestionDescription.English); })
        .AddTo(reader.Disposables());
    reader.OnVoiceMailFinished().AddListener([&] { seen.push_back("finished"); }).AddTo(reader.Disposables());
    world.Step(1.0 / 60);
    ASSERT_EQ(reader.TotalQuestions().size(), 3u);
    // Five steps for three questions: one for the message, one for each question and one to
    // finish. The message still contains its "<br>" here, so the reader hands the text on
    // unconverted.
    for (int i = 0; i < 5; ++i) reader.Next();
    EXPECT_EQ(seen, (std::vector<std::string>{"start:Hello Ken.<br>Please call me.", "Question 1?", "Question 2?",
                                              "Question 3?", "finished"}));
}

TEST_F(QuestionChallengeWorld, VoiceMailReaderWithoutContentFailsWithItsMessage) {
    // No voiceMail field is set, which is the case under test.
    auto& reader = world.CreateObject("Reader").AddComponent<VoiceMailReader>();
    world.Step(1.0 / 60);
    EXPECT_FALSE(reader.Load());
    // The start-up frame and the explicit Load can both log the message, so the count is only a
    // lower bound.
    EXPECT_GE(Logged("Voice mail was null! ensure a voicemail has been properly set in order to load data"), 1);
}

// ---------------------------------------------------------------- voice mail

class VoiceMailTest : public QuestionChallengeWorld {
protected:
    // Builds the reader and the controller on one object and gives both the same content. Fields,
    // services and the listener must be set before Begin, whose frame runs start-up; the start
    // click is left to the test.
    void Make(const std::string& content, bool reading = false) {
        auto& object = world.CreateObject("VoiceMailStructure");
        auto& reader = object.AddComponent<VoiceMailReader>();
        SetFields(reader, {{"voiceMail", content}});
        structure = &object.AddComponent<VoiceMailStructure>();
        SetFields(*structure, {{"voiceMail", content},
                               {"readingChallenge", reading},
                               {"startScreen", "StartScreen"},
                               {"readingDocumentText", "Document"},
                               {"layoutGroup", "Answers"},
                               {"questionCellTemplate", "Prefabs/Questions/AnswerCell"},
                               {"gameOverView", "GameOverView"}});
        structure->SetServices(&app.app, &userData, nullptr);
        structure->OnChallengeComplete().AddListener([this] { ++completions; }).AddTo(structure->Disposables());
        app.SetDifficulty(0, 3);
        Begin();
    }
    VoiceMailStructure* structure = nullptr;
    int completions = 0;
};

TEST_F(VoiceMailTest, ThreeRightAnswersPassOnceWithVocabularyAndSkills) {
    Make("Conversations/VM_Three");
    structure->OnStartClicked();
    EXPECT_FALSE(world.Find("StartScreen", true)->ActiveSelf());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Label(1), "A");
        EXPECT_EQ(Label(3), "C");
        EXPECT_EQ(Button(4), nullptr);
        Press(3);
        // The answer's label blends into the result text over half a second, so the test looks at
        // it just after that.
        StepSeconds(0.6);
        EXPECT_EQ(Label(3), "right " + std::to_string(i + 1));
        // Leaves time for the result to be shown, the old answers to leave and the next question
        // to appear, or for the challenge to end after the third.
        StepSeconds(4.5);
    }
    EXPECT_TRUE(structure->HasPassed());
    EXPECT_EQ(Logged("Challenge completed, CurrentLevel ID: EP1_Test timeTaken: "), 1);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(world.Find("GameOverView", true)->ActiveSelf());
    const auto& user = app.State().UserData;
    ASSERT_EQ(user.LevelProgress.Count(), 1u);
    ASSERT_EQ(user.VocabData.size(), 1u);
    EXPECT_EQ(user.VocabData[0].English, "call");
    ASSERT_EQ(user.SkillData.size(), 1u);
    // The message is played once, not again with each question.
    EXPECT_EQ(events.Count("PlayAudio:Audio/Dialogue/VM_Test_Message_0"), 1);
}

TEST_F(VoiceMailTest, OneWrongAnswerFailsOnlyAtTheEnd) {
    Make("Conversations/VM_Three");
    structure->OnStartClicked();
    Press(3);
    StepSeconds(4.5);
    // The second answer is the wrong one, so the test can see both that the third question still
    // comes and that a later right answer does not cancel the failure.
    Press(1);
    StepSeconds(0.6);
    EXPECT_EQ(Label(1), "wrong 2");
    EXPECT_FALSE(world.Find("GameOverView", true)->ActiveSelf()) << "the failure shows only at the end";
    StepSeconds(4.5);
    EXPECT_EQ(Label(1), "A") << "the third question is still asked";
    Press(3);
    StepSeconds(4.5);
    EXPECT_TRUE(structure->HasFailed());
    EXPECT_TRUE(world.Find("GameOverView", true)->ActiveSelf());
    EXPECT_EQ(events.Count("PlayAudio:Audio/SFX/AudioFX_ID4"), 1);
    EXPECT_EQ(Logged("Challenge failed, CurrentLevel ID: EP1_Test"), 1);
    const auto& user = app.State().UserData;
    // A failure stores neither progress nor skills, only the vocabulary. Completion is not raised
    // either until the player leaves through the game-over view.
    EXPECT_EQ(user.LevelProgress.Count(), 0u);
    EXPECT_EQ(user.VocabData.size(), 1u) << "the vocabulary is added after a failure too";
    EXPECT_TRUE(user.SkillData.empty());
    EXPECT_EQ(completions, 0);
    structure->NextBtnOnGameOverCallback();
    EXPECT_EQ(completions, 1) << "the game-over view's Next raises ChallengeComplete";
}

TEST_F(VoiceMailTest, AnAnswerIsFinalAndEarlyPressesAreRefused) {
    Make("Conversations/VM_Three");
    structure->OnStartClicked();
    // One frame is enough for the button to exist but not for it to finish sliding in, so the
    // press below must be ignored.
    world.Step(1.0 / 60);
    Button(1)->OnPressed();  // still sliding in
    EXPECT_EQ(Logged("False Answer"), 0);
    Press(1);
    Button(1)->OnPressed();
    // Answer 3 is the right one. Pressing it after a wrong answer must neither score nor log
    // anything.
    Button(3)->OnPressed();
    EXPECT_EQ(Logged("False Answer"), 1);
    EXPECT_EQ(Logged("Correct Answer"), 0);
}

TEST_F(VoiceMailTest, NoQuestionsPassesAtStart) {
    Make("Conversations/VM_None");
    structure->OnStartClicked();
    // Checked with no time stepped: with nothing to ask, the start click itself passes the
    // challenge.
    EXPECT_TRUE(structure->HasPassed());
    EXPECT_EQ(completions, 1);
}

TEST_F(VoiceMailTest, TheReadingFormShowsTheDocumentBrokenAtBr) {
    Make("Conversations/VM_Three", true);
    structure->OnStartClicked();
    // The controller turns "<br>" into a line break for the document. In this form the message is
    // read, so its audio must not play.
    EXPECT_EQ(documentText->Text(), "Hello Ken.\nPlease call me.");
    EXPECT_EQ(events.Count("PlayAudio:Audio/Dialogue/VM_Test_Message_0"), 0);
}

TEST_F(VoiceMailTest, MissingContentStopsTheStartUp) {
    Make("Conversations/NoSuchVoiceMail");
    // Start-up gives up when the content cannot be loaded, so the test does not click start on it.
    EXPECT_FALSE(structure->HasStarted());
    EXPECT_GE(Logged("Voice mail was null!"), 1);
}

// ---------------------------------------------------------------- vocabulary test

class VocabTestTest : public QuestionChallengeWorld {
protected:
    // Like the voice mail's Make, with a mood added. minMood is -3, so from 0 three wrong answers
    // reach the bottom. The meter must exist before the fields that name it are set.
    void Make(const std::string& content) {
        auto& meterObject = world.CreateObject("MoodMeter");
        meter = &meterObject.AddComponent<Testing::FakeMoodMeter>();
        auto& object = world.CreateObject("VocabTestStructure");
        auto& reader = object.AddComponent<VoiceMailReader>();
        SetFields(reader, {{"voiceMail", content}});
        auto& mood = object.AddComponent<MoodController>();
        SetFields(mood, {{"moodMeter", "MoodMeter"}, {"minMood", -3}, {"maxMood", 3}});
        structure = &object.AddComponent<VocabTestStructure>();
        SetFields(*structure, {{"voiceMail", content},
                               {"readingChallenge", true},
                               {"startScreen", "StartScreen"},
                               {"readingDocumentText", "Document"},
                               {"layoutGroup", "Answers"},
                               {"questionCellTemplate", "Prefabs/Questions/AnswerCell"},
                               {"moodMeter", "MoodMeter"},
                               {"gameOverView", "GameOverView"}});
        structure->SetServices(&app.app, &userData, nullptr);
        structure->SetShuffler([](std::vector<DataContainers::Question>&) {});  // the pool's own order
        app.SetDifficulty(0, 4);
        Begin();
    }
    VocabTestStructure* structure = nullptr;
    Testing::FakeMoodMeter* meter = nullptr;
};

TEST_F(VocabTestTest, AsksAsManyAsQuestionsFromThePoolAndLearnsThem) {
    Make("Conversations/VT_Pool");
    structure->OnStartClicked();
    for (int i = 0; i < 3; ++i) {
        // Relies on the shuffler that leaves the order alone: question i is then the pool's word
        // i. With a random order these checks would pass only by luck.
        EXPECT_EQ(documentText->Text(), "word" + std::to_string(i));
        Press(3);
        StepSeconds(0.6);
        EXPECT_EQ(Label(3), "正解！");
        // Shorter than the voice mail's wait, and enough after a right answer; a wrong one holds
        // its result longer.
        StepSeconds(3.0);
    }
    EXPECT_TRUE(structure->HasPassed());
    const auto& vocabulary = app.State().UserData.VocabData;
    ASSERT_EQ(vocabulary.size(), 3u);
    // Each word asked is learned with its meaning, in the order it was asked.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(vocabulary[i].English, "word" + std::to_string(i));
        EXPECT_EQ(vocabulary[i].Japanese, "単語" + std::to_string(i));
    }
    EXPECT_EQ(events.Count("PlayAudio:Audio/SFX/AudioFX_ID5"), 3);
    EXPECT_EQ(meter->happySteps, 3);
}

TEST_F(VocabTestTest, AWrongAnswerNamesTheRightOptionForThreeSeconds) {
    Make("Conversations/VT_Pool");
    structure->OnStartClicked();
    Press(1);
    StepSeconds(0.6);
    // The text says that the answer was wrong and names "m0c", the right option of the first
    // question.
    EXPECT_EQ(Label(1), "残念！「m0c」が正解");
    // About 2.8 s after the press, counting the 0.6 s above, the first word must still be shown. A
    // further 2.5 s covers the rest of the hold, the slide-out and the pause.
    StepSeconds(2.2);
    EXPECT_EQ(documentText->Text(), "word0") << "the result holds 3 s after a wrong answer";
    StepSeconds(2.5);
    EXPECT_EQ(documentText->Text(), "word1");
    EXPECT_EQ(events.Count("PlayAudio:Audio/SFX/AudioFX_ID6"), 1);
}

TEST_F(VocabTestTest, ThreeWrongAnswersFailWhenTheNextQuestionIsDue) {
    Make("Conversations/VT_Pool");
    structure->OnStartClicked();
    for (int i = 0; i < 3; ++i) {
        Press(1);
        // Holds even right after the third wrong answer, when the mood has gone from 0 to -3: the
        // failure waits until the next question would be due.
        EXPECT_FALSE(structure->HasFailed()) << "the result shows first";
        StepSeconds(5.5);  // 0.5 s blend, 3 s hold, slide-out and 1 s
    }
    EXPECT_TRUE(structure->HasFailed());
    EXPECT_TRUE(world.Find("GameOverView", true)->ActiveSelf());
    EXPECT_EQ(app.State().UserData.LevelProgress.Count(), 0u);
    // Unlike the voice mail, a failed vocabulary test adds no words.
    EXPECT_TRUE(app.State().UserData.VocabData.empty());
    EXPECT_EQ(Logged("Challenge failed, CurrentLevel ID: EP1_Test"), 1);
}

TEST_F(VocabTestTest, APoolShorterThanTheQuestionsFailsWhenTheFirstIsDue) {
    Make("Conversations/VT_ShortPool");
    // A pool that is too short does not stop start-up. The lengths are compared when the start
    // click asks for the first question, so the message appears then and no answer buttons are
    // made.
    EXPECT_TRUE(structure->HasStarted());
    structure->OnStartClicked();
    EXPECT_EQ(Logged("VocabTestQuestions.Length cannot be less than Questions.Length. Add more VocabTestQuestions"), 1);
    EXPECT_EQ(Button(1), nullptr);
}

TEST_F(VocabTestTest, QuestionsAndVocabularyOfDifferentLengthsStopTheStartUp) {
    Make("Conversations/VT_Mismatch");
    EXPECT_EQ(Logged("Questions.Length must be equal to VocabLearned.Length!"), 1);
    // This mismatch is caught earlier than a short pool: start-up itself stops, before any click.
    EXPECT_FALSE(structure->HasStarted());
}

}  // namespace
