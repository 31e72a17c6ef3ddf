// Content records: JSON under their serialised names, equality and hash rules.
#include <gtest/gtest.h>

#include <concepts>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/ContentAssets.h"
#include "content/SkillData.h"
#include "content/VocabData.h"

using namespace Vell::DataContainers;
using Vell::Engine::Json;
using Vell::Engine::JsonObjectReader;
using Vell::Engine::JsonReadError;

namespace {

// Binary mode hands the parser the file's bytes unchanged, Japanese text included. A file that
// cannot be opened gives an empty string, and the test then fails in parsing and not here.
std::string FixtureText(const std::string& name) {
    std::ifstream in(std::filesystem::path(VELL_TEST_DATA) / "content" / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(ContentConversation, ReadsTheSerialisedNames) {
    // The second argument is only a label for the source, used at the front of error messages.
    Conversation conversation = ParseContentAsset<Conversation>(FixtureText("conversation.json"), "conversation.json");
    // An assertion and not an expectation, because the lines below index into this list. The other
    // size checks guard their indexing in the same way.
    ASSERT_EQ(conversation.Dialogue.size(), 2u);
    const DialogueData& first = conversation.Dialogue[0];
    EXPECT_EQ(first.Name, "Ms. Tanaka");
    EXPECT_EQ(first.Type, DialogueType::Read);
    EXPECT_EQ(first.Emotion, CharacterEmotion::Happy);
    // Markup inside the text is kept as written; reading does not strip the underline tags.
    EXPECT_EQ(first.English, "Good morning! You must be the <u>new</u> engineer.");
    EXPECT_EQ(first.Japanese, "おはようございます！");
    EXPECT_EQ(first.AudioLocation, "EP1_C1_L1");
    EXPECT_EQ(first.BGM, "Office_Theme");
    EXPECT_EQ(first.backgroundAssets, "Office");
    EXPECT_EQ(first.animationLayerAssets, (std::vector<std::string>{"Wave1", "Wave2"}));
    EXPECT_TRUE(first.SlideInData.SlideIn);
    EXPECT_EQ(first.SlideInData.AssetName, "Tanaka");
    ASSERT_EQ(first.HighlightDelays.size(), 2u);
    EXPECT_EQ(first.HighlightDelays[1].WordsToHighlight, 3);
    EXPECT_FLOAT_EQ(first.HighlightDelays[1].Delay, 0.75f);

    const DialogueData& second = conversation.Dialogue[1];  // a sparse line: missing members read empty
    EXPECT_EQ(second.Type, DialogueType::Spoken);
    EXPECT_EQ(second.AudioLocation, "");
    EXPECT_TRUE(second.HighlightDelays.empty());

    ASSERT_EQ(conversation.VocabTestQuestions.size(), 1u);
    // The index counts from zero, so 1 points at the second option, "deadline".
    EXPECT_EQ(conversation.VocabTestQuestions[0].CorrectOption, 1);
    EXPECT_EQ(conversation.VocabTestQuestions[0].Options[1].OptionDescription, "deadline");
    EXPECT_EQ(conversation.VocabTestQuestions[0].QuestionDescription.English, "What is the last day to finish?");
    ASSERT_EQ(conversation.ToeicLRQuestions.size(), 1u);
    EXPECT_EQ(conversation.ToeicLRQuestions[0].ImagePathJP, "Images/Toeic/Q1_JP");
    EXPECT_EQ(conversation.ToeicLRQuestions[0].Question.ReadingText, "Read the memo.");
    // The number of levels comes from the count of per-level lists: two lists, two levels.
    EXPECT_EQ(conversation.BlankWordsByDifficultyLevel.size(), 2u);
    EXPECT_EQ(conversation.NumberOfDifficultyLevels(), 2);
    EXPECT_EQ(conversation.SkillLearned, std::vector<std::string>{"Introductions"});
    // FindImage returns a pointer, null when no reference has that name, as "Lobby" shows below.
    // The null check has to come before the pointer is used.
    ASSERT_NE(FindImage(conversation.ImageReferenceList, "Office"), nullptr);
    EXPECT_EQ(FindImage(conversation.ImageReferenceList, "Office")->Path, "Images/EP1/Office");
    EXPECT_EQ(FindImage(conversation.ImageReferenceList, "Lobby"), nullptr);
}

TEST(ContentConversation, WritesBackWhatItRead) {
    Conversation conversation = ParseContentAsset<Conversation>(FixtureText("conversation.json"), "c");
    // The written names are checked by themselves because a round trip alone cannot catch a wrong
    // one: if reader and writer shared the same mistake, the records would still compare equal.
    Json written = ToJson(conversation);
    EXPECT_TRUE(written.contains("_dialouges"));  // the authored (misspelt) name is kept
    EXPECT_EQ(written["_dialouges"][0]["_BGM"], "Office_Theme");
    // Comparing the records and not the two JSON texts leaves key order and layout out of the
    // result.
    Conversation again = ParseContentAsset<Conversation>(written.dump(), "c");
    EXPECT_EQ(again, conversation);
}

TEST(ContentConversation, NoPerLevelListsMeansOneLevel) {
    Conversation conversation;
    // A flat list of blank words without per-level lists still counts as one level, not zero.
    conversation.BlankWords = {"agenda"};
    EXPECT_EQ(conversation.NumberOfDifficultyLevels(), 1);
}

// Each kind goes from fixture to record, to JSON and back to a record that must equal the first.
// The spot checks on single fields matter as well, since a member ignored by both reading and
// writing would stay at its default and pass the round trip.
TEST(ContentAssets, EveryTopLevelKindRoundTrips) {
    auto voiceMail = ParseContentAsset<VoiceMail>(FixtureText("voiceMail.json"), "voiceMail.json");
    EXPECT_EQ(voiceMail.OpeningDialogue.AudioLocation, "EP1_VM1");
    ASSERT_EQ(voiceMail.Questions.size(), 1u);
    EXPECT_EQ(voiceMail.Questions[0].WrongAnswerText, "Listen again.");
    EXPECT_EQ(ParseContentAsset<VoiceMail>(ToJson(voiceMail).dump(), "v"), voiceMail);

    auto branching = ParseContentAsset<BranchingConversation>(FixtureText("branching.json"), "branching.json");
    ASSERT_EQ(branching.Branches.size(), 1u);
    ASSERT_EQ(branching.Branches[0].Options.size(), 2u);
    // Refers into the branching record, which is not changed while the reference is in use.
    const Option& decide = branching.Branches[0].Options[1];
    EXPECT_EQ(decide.OptionDescription, "Decide now");
    ASSERT_EQ(decide.BranchingOptions.size(), 1u);
    EXPECT_EQ(decide.BranchingOptions[0].OptionConversation[0].English, "Let's sign today.");
    EXPECT_EQ(decide.BothBranchCommonConversation[0].English, "Thank you.");
    EXPECT_EQ(ParseContentAsset<BranchingConversation>(ToJson(branching).dump(), "b"), branching);

    auto negotiation = ParseContentAsset<Negotiation>(FixtureText("negotiation.json"), "negotiation.json");
    EXPECT_EQ(negotiation.FailureConversationTerminator, "We'll talk later.");
    ASSERT_EQ(negotiation.NegotiationParts[0].Responses.size(), 2u);
    EXPECT_EQ(negotiation.NegotiationParts[0].Responses[1].MoodPoints, -2);
    EXPECT_EQ(negotiation.NegotiationParts[0].Responses[1].Emotion, CharacterEmotion::Annoyed);
    // MoodPoints is stored under "_score", so the written key is looked up directly; the round
    // trip would not notice if both directions used another name.
    EXPECT_EQ(ToJson(negotiation)["_negotiationParts"][0]["_responses"][1]["_score"], -2);
    EXPECT_EQ(ParseContentAsset<Negotiation>(ToJson(negotiation).dump(), "n"), negotiation);
}

// Messages have the form source, path to the value, then what was expected and found. Array
// positions in the path count from zero, so /_dialouges/0/_english is the English text of the
// first line.
TEST(ContentAssets, ErrorsNameTheSourceAndLocation) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The last case is text that breaks off. It is 15 bytes long, and the error is placed at byte
    // 16, just past the end, which on a single line is also column 16.
    for (const Case& c : {Case{R"({"_dialouges":[{"_english":7}]})", "ep1.json: /_dialouges/0/_english: expected a string, found number"},
                          Case{R"({"_dialouges":{}})", "ep1.json: /_dialouges: expected an array, found object"},
                          Case{R"({"_dialouges":[{"_highlightDelays":[{"_delay":"x"}]}]})",
                               "ep1.json: /_dialouges/0/_highlightDelays/0/_delay: expected a number, found string"},
                          Case{R"({"_dialouges":[)", "ep1.json: not valid JSON at line 1, column 16 (byte 16)"}}) {
        try {
            ParseContentAsset<Conversation>(c.text, "ep1.json");
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const JsonReadError& error) {
            EXPECT_EQ(std::string(error.what()), c.expected);
        }
    }
}

TEST(ContentVocabData, EqualByTextsAbsentDiffersFromEmpty) {
    VocabData a("agenda", "議題", "");
    VocabData b("agenda", "議題", "");
    EXPECT_EQ(a, b);
    // Equal records must have equal hashes or hashed containers would lose them. The reverse is
    // not tested, since different records may share a hash.
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_EQ(std::hash<VocabData>{}(a), std::hash<VocabData>{}(b));
    // An absent text and an empty one are different values, so these two records must not compare
    // equal.
    VocabData absentAudio("agenda", "議題", std::nullopt);
    EXPECT_NE(a, absentAudio);
    EXPECT_NE(VocabData("agenda", "予定", ""), a);
    EXPECT_EQ(VocabData(), VocabData());
}

TEST(ContentVocabData, HashFoldFollowsTheRule) {
    VocabData v("a", "b", "c");
    // Cuts the library's string hash down to its low 32 bits. The expected value is computed and
    // not written as a constant because std::hash may give other numbers with another standard
    // library.
    const auto h = [](const std::string& s) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::hash<std::string>{}(s)));
    };
    // The fold is ((h(a) * 397) ^ h(b)) * 397 ^ h(c). It is done in unsigned arithmetic, where
    // overflow wraps modulo 2^32; in signed arithmetic the overflow would be undefined.
    std::uint32_t expected = static_cast<std::uint32_t>(h("a")) * 397u;
    expected = (expected ^ static_cast<std::uint32_t>(h("b"))) * 397u;
    expected ^= static_cast<std::uint32_t>(h("c"));
    EXPECT_EQ(v.GetHashCode(), static_cast<std::int32_t>(expected));
    // An absent text counts as 0, and 0 * 397 ^ 0 stays 0 through both steps.
    EXPECT_EQ(VocabData(std::nullopt, std::nullopt, std::nullopt).GetHashCode(), 0);
}

TEST(ContentSkillData, EqualityAndHash) {
    SkillData a("Introductions", 50);
    EXPECT_EQ(a, SkillData("Introductions", 50));
    EXPECT_NE(a, SkillData("Introductions", 100));
    // With no name the first part of the hash is 0, so the number comes through unchanged as 7.
    EXPECT_EQ(SkillData(std::nullopt, 7).GetHashCode(), 7);
    EXPECT_EQ(a.GetHashCode(), SkillData("Introductions", 50).GetHashCode());
    // A record of another type never compares equal: the types are final and unrelated.
    static_assert(!std::equality_comparable_with<SkillData, VocabData>);
    // Checked by the compiler, so breaking this rule stops the build before a test can run.
    static_assert(std::is_final_v<SkillData> && std::is_final_v<VocabData>);
}

TEST(ContentImages, NameIsTheLastSegmentWithoutExtension) {
    // Both the folders in front and the extension behind are dropped; a bare name such as "Tanaka"
    // passes through whole.
    EXPECT_EQ(ImageReference{"Images/EP1/Office.png"}.Name(), "Office");
    EXPECT_EQ(ImageReference{"Tanaka"}.Name(), "Tanaka");
    std::vector<ImageReference> images{{"A/Desk"}, {"B/Desk"}};
    EXPECT_EQ(FindImage(images, "Desk")->Path, "A/Desk");  // the first match wins
}

// Reads the real content and not fixtures, so a change to a shipped asset can make this fail with
// no change in the code.
TEST(ContentAssets, ShippedConversationsRead) {
    const std::filesystem::path folder = std::filesystem::path(VELL_SOURCE_RESOURCES) / "Conversations";
    // A tree without the folder skips the test. A folder that exists but yields nothing readable
    // fails at the final count instead.
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no conversations shipped";
    int read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // The folder holds every kind of content asset; voice mails (also the
        // vocabulary tests' content) open with their message.
        if (text.str().find("\"_openingDialogue\"") != std::string::npos) {
            // Declared outside the macro because EXPECT_NO_THROW wraps its statement in a block of
            // its own, and the record is needed afterwards.
            VoiceMail voiceMail;
            EXPECT_NO_THROW(voiceMail = ParseContentAsset<VoiceMail>(text.str(), entry.path().filename().string()));
            EXPECT_FALSE(voiceMail.OpeningDialogue.English.empty()) << entry.path();
            ++read;
            continue;
        }
        // The kind is decided by searching the raw text for the quoted key, before parsing. A file
        // with both keys has already been taken as a voice mail above.
        if (text.str().find("\"_dialouges\"") == std::string::npos) continue;  // another kind, read by its own tests
        Conversation conversation;
        EXPECT_NO_THROW(conversation = ParseContentAsset<Conversation>(text.str(), entry.path().filename().string()));
        EXPECT_FALSE(conversation.Dialogue.empty()) << entry.path();
        ++read;
    }
    // Without this count the test would pass even if no file had been recognised.
    EXPECT_GT(read, 0);
}
