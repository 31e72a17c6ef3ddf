/*
 * Drives the challenge-loading, conversation and skill thunks through a real dispatch and checks
 * two results: the exact actions that come out and the state they leave. A test seeds the state
 * through the harness, dispatches what a creator returns, then reads the recorded actions and the
 * new state. The thunks read the state at dispatch, so level progress and the difficulty level
 * have to be set first. Cases that need a clean start build their own harness, because recorded
 * actions and notification counts add up within one.
 */
#include <gtest/gtest.h>

#include "ThunkHarness.h"
#include "store/actions/ChallengeActions.h"
#include "store/actions/NavigationActions.h"
#include "store/actions/UserDataActions.h"
#include "store/thunks/ChallengeActionCreators.h"
#include "store/thunks/UserDataActionCreators.h"

using namespace Vell;
using namespace Vell::Actions;
using Vell::Testing::Catalogue;
using Vell::Testing::ThunkHarness;

namespace {

struct LoadCase {
    const char* name;
    int levels;
    // nullopt leaves the challenge without a progress entry, which is a different state from an
    // entry holding 0, though both expect difficulty 0.
    std::optional<float> progress;
    int difficulty;
};

// The progress the completion reducer stores after `completions` steps of
// 1 / levels, summed one at a time in 32-bit floats as it does.
float Summed(int completions, int levels) {
    // Adding in steps keeps the rounding error that a single division would hide: eight steps of
    // 1/12 give 0.666666627, while 2.0f / 3.0f is 0.666666687.
    float progress = 0.0f;
    for (int i = 0; i < completions; ++i) progress += 1.0f / static_cast<float>(levels);
    return progress;
}

// The difficulty is progress times levels, brought to a whole number and kept within 0 and levels
// - 1. With two levels, 1.0 x 2 = 2 comes down to 1; with three, -0.5 x 3 = -1.5 comes up to 0.
// Plain truncation would fail the 8 of 12 case, turning 7.9999995 into 7.
TEST(LoadChallenge, ChoosesTheDifficultyFromProgressThenRequestsTheScene) {
    const LoadCase cases[] = {
        {"never played", 3, std::nullopt, 0},
        {"played once of three", 3, 1.0f / 3.0f, 1},
        {"played twice of three", 3, 2.0f / 3.0f, 2},
        {"completed, two levels", 2, 1.0f, 1},  // a completed challenge replays its last level
        {"entry at zero", 2, 0.0f, 0},
        {"one level, completed", 1, 1.0f, 0},
        {"damaged negative progress", 3, -0.5f, 0},
        {"summed: 1 of 3", 3, Summed(1, 3), 1},
        {"summed: 2 of 3", 3, Summed(2, 3), 2},
        {"summed: 1 of 12", 12, Summed(1, 12), 1},
        {"summed: 7 of 12", 12, Summed(7, 12), 7},
        {"summed: 8 of 12", 12, Summed(8, 12), 8},  // 0.666666627 x 12 = 7.9999995
        {"summed: 9 of 12", 12, Summed(9, 12), 9},
        {"summed: 10 of 12", 12, Summed(10, 12), 10},
        {"summed: 11 of 12", 12, Summed(11, 12), 11},
        {"summed: 6 of 7", 7, Summed(6, 7), 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThunkHarness harness(Catalogue({{7, "EP1", c.levels}}));
        if (c.progress) harness.MutableState().UserData.LevelProgress.Set(7, *c.progress);
        // Find returns a pointer, and it can be dereferenced here because the catalogue above was
        // built with id 7.
        harness.Dispatch(ChallengeActionCreators::CreateLoadChallengeAction(*harness.State().Challenges.Find(7)));
        // The extra parentheses keep the preprocessor from splitting the macro argument at the
        // comma between the template arguments.
        EXPECT_TRUE((harness.SawExactly<SetCurrentChallengeAction, ChangeSceneAction>()));
        EXPECT_EQ(harness.State().SelectedChallenge, 7);
        EXPECT_EQ(harness.State().CurrentDifficultyLevel, c.difficulty);
        EXPECT_EQ(harness.State().TargetSceneName, "Scene7");
        EXPECT_EQ(harness.State().TransitionType, std::nullopt);
        EXPECT_EQ(harness.Notifications, 2);  // the thunk itself notifies nobody
    }
}

// One line has audio and one has none, and the vocabulary entry is a copy of the first line, so a
// test can tell whether the audio suffix was applied to the dialogue alone. No blank words per
// difficulty are set, which leaves the plain BlankWords list in force.
DataContainers::Conversation SampleConversation() {
    DataContainers::Conversation conversation;
    DataContainers::DialogueData a;
    a.English = "Nice to meet you";
    a.AudioLocation = "EP1_01";
    DataContainers::DialogueData silent;
    silent.English = "(a pause)";
    conversation.Dialogue = {a, silent};
    conversation.BlankWords = {"meet"};
    conversation.SkillLearned = {"Introductions"};
    conversation.VocabLearned = {a};
    conversation.ImageReferenceList = {{"Images/EP1/Office"}};
    conversation.ToeicLRQuestions.resize(1);
    return conversation;
}

TEST(BeginConversation, AdaptsAudioAndBlankWordsToTheCurrentDifficulty) {
    ThunkHarness harness;
    harness.MutableState().CurrentDifficultyLevel = 1;
    const auto conversation = SampleConversation();
    harness.Dispatch(ChallengeActionCreators::CreateBeginConversationAction(conversation));
    EXPECT_TRUE(harness.SawExactly<BeginConversationAction>());

    const auto& runtime = harness.State().CurrentConversation;
    // The size is asserted, not just expected, since the lines below index into the vector.
    ASSERT_EQ(runtime.Dialogue.size(), 2u);
    EXPECT_EQ(runtime.Dialogue[0].AudioLocation, "EP1_01_1");
    EXPECT_EQ(runtime.Dialogue[0].English, "Nice to meet you");
    EXPECT_EQ(runtime.Dialogue[1].AudioLocation, "");  // no audio stays no audio
    EXPECT_EQ(runtime.BlankWords, std::vector<std::string>{"meet"});
    EXPECT_EQ(runtime.SkillsLearned, conversation.SkillLearned);
    EXPECT_EQ(runtime.VocabLearned, conversation.VocabLearned);  // vocabulary lines keep their own audio
    EXPECT_EQ(runtime.ImageReferenceList, conversation.ImageReferenceList);
    EXPECT_EQ(runtime.ToeicLRQuestions.size(), 1u);
    // Without lists per difficulty the count is 1, even though the current difficulty here is 1
    // and not 0.
    EXPECT_EQ(runtime.NumberOfDifficultyLevels, 1);
    EXPECT_EQ(conversation.Dialogue[0].AudioLocation, "EP1_01");  // the content itself is untouched
}

// The difficulty picks the list by index, and an index past the end falls back to the last list:
// with two lists, difficulty 5 uses index 1. The audio suffix has no such limit, so the same case
// expects EP1_01_5.
TEST(BeginConversation, PerDifficultyBlankWordsUseTheLastListBeyondTheirCount) {
    struct Case {
        int difficulty;
        std::vector<std::string> words;
    };
    const Case cases[] = {{0, {"meet"}}, {1, {"nice", "meet"}}, {5, {"nice", "meet"}}};
    for (const auto& c : cases) {
        ThunkHarness harness;
        harness.MutableState().CurrentDifficultyLevel = c.difficulty;
        auto conversation = SampleConversation();
        conversation.BlankWordsByDifficultyLevel = {{{"meet"}}, {{"nice", "meet"}}};
        harness.Dispatch(ChallengeActionCreators::CreateBeginConversationAction(conversation));
        EXPECT_EQ(harness.State().CurrentConversation.BlankWords, c.words) << "difficulty " << c.difficulty;
        EXPECT_EQ(harness.State().CurrentConversation.NumberOfDifficultyLevels, 2);
        EXPECT_EQ(harness.State().CurrentConversation.Dialogue[0].AudioLocation,
                  "EP1_01_" + std::to_string(c.difficulty));
    }
}

// The name is matched exactly, and the first match gains 50: Introductions goes from 50 to 100
// while its duplicate stays at 5. A name without a match is appended at 50, so the two Negotiation
// dispatches end at 100 in one entry.
TEST(AddSkill, ANewSkillStartsAtFiftyAndEachLaterOneAddsFifty) {
    DataContainers::UserData user;
    user.SkillData = {{"Small talk", 10}, {"Introductions", 50}, {"Introductions", 5}};
    ThunkHarness harness({}, user);
    harness.Dispatch(UserDataActionCreators::CreateAddSkillAction("Introductions"));
    EXPECT_TRUE(harness.SawExactly<IncreaseSkillProgress>());
    harness.Dispatch(UserDataActionCreators::CreateAddSkillAction("Negotiation"));
    harness.Dispatch(UserDataActionCreators::CreateAddSkillAction("Negotiation"));
    harness.Dispatch(UserDataActionCreators::CreateAddSkillAction("introductions"));  // ordinal: a new skill

    const auto& skills = harness.State().UserData.SkillData;
    // Three seeded entries plus Negotiation and the lower-case introductions make five; existing
    // entries keep their places.
    ASSERT_EQ(skills.size(), 5u);
    EXPECT_EQ(skills[0], (DataContainers::SkillData{"Small talk", 10}));
    EXPECT_EQ(skills[1], (DataContainers::SkillData{"Introductions", 100}));  // the first match only
    EXPECT_EQ(skills[2], (DataContainers::SkillData{"Introductions", 5}));
    EXPECT_EQ(skills[3], (DataContainers::SkillData{"Negotiation", 100}));
    EXPECT_EQ(skills[4], (DataContainers::SkillData{"introductions", 50}));
}

}  // namespace
