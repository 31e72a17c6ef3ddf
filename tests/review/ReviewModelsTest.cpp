// The review cards' models: which words each card colours, how the older
// review cuts a line into word buttons and glosses, whose lines are the learner's.
#include <gtest/gtest.h>

#include "review/ReviewModels.h"

namespace Vell::Testing {
namespace {

using DataContainers::DialogueData;

// Spoken lines and vocabulary entries share one data type, so this helper serves both; the
// Japanese may be left out where a test does not look at it.
DialogueData Line(std::string speaker, std::string english, std::string japanese = {}) {
    DialogueData line;
    line.Name = std::move(speaker);
    line.English = std::move(english);
    line.Japanese = std::move(japanese);
    return line;
}

// A vocabulary entry is a line without a speaker.
DialogueData Vocab(std::string english, std::string japanese) { return Line("", std::move(english), std::move(japanese)); }

TEST(ConversationReviewModels, EachLineKeepsItsOwnWordListsAndLinesWithoutListsStayUncoloured) {
    const std::vector<DialogueData> lines = {Line("Ms. Carter", "Good morning.", "おはよう。"), Line("Ken", "Thank you very much."),
                                             Line("Ken", "See you.")};
    // The wrong-word lists come first, then the right-word lists, each with one inner list per
    // line. Both have two inner lists for three lines, so the last line checks that running out of
    // lists gives empty ones instead of reading past the end.
    const auto models = UI::ConversationReviewModels(lines, {{}, {1}}, {{0}, {0, 2}}, {Vocab("Contract", "契約")});
    ASSERT_EQ(models.size(), 3u);
    EXPECT_EQ(models[0].engText, "Good morning.");
    EXPECT_EQ(models[0].jpText, "おはよう。");
    EXPECT_EQ(models[0].speaker, "Ms. Carter");
    EXPECT_EQ(models[0].correctlySpokenWordIndices, std::vector<int>{0});
    EXPECT_EQ(models[1].incorrectlySpokenWordIndices, std::vector<int>{1});
    EXPECT_EQ(models[1].correctlySpokenWordIndices, (std::vector<int>{0, 2}));
    EXPECT_TRUE(models[2].incorrectlySpokenWordIndices.empty());
    EXPECT_TRUE(models[2].correctlySpokenWordIndices.empty());
    for (const auto& model : models) {
        EXPECT_FALSE(model.hasWords);
        EXPECT_EQ(model.fontSize, 16);
        EXPECT_EQ(model.wordButtonType, "TMWordButton");
        // The vocabulary is lower-cased ("Contract" becomes "contract") and handed to each card
        // alike, whether or not its line contains the word.
        EXPECT_EQ(model.interestingWords, std::vector<std::string>{"contract"});
    }
    // The card also carries the full source line, beyond the texts copied out of it.
    EXPECT_EQ(models[1]._currentDiaglogueData, lines[1]);
}

// Only the vocabulary is lower-cased, not the line, so "Budget" in the list finds "budget" while
// "Meeting" in the line stays ordinary. A phrase uses up as many pieces as it has words: "meeting
// room" turns five pieces into four buttons. When "meeting" is listed before "meeting room" it
// matches first and leaves "room" on its own, so list order decides. Pieces are compared whole, so
// "budget." with its full stop does not match.
TEST(OldReviewModels, LinesAreCutIntoWordButtonsWithPhrasesMergedAndGlossed) {
    struct Case {
        const char* name;
        std::string english;
        std::vector<DialogueData> vocabulary;
        std::vector<std::string> words;
        std::vector<std::string> glosses;
    };
    const std::vector<Case> cases = {
        {"a phrase becomes one word with its gloss", "Let's book the meeting room", {Vocab("meeting room", "会議室")},
         {"Let's", "book", "the", "meeting room"}, {"", "", "", "会議室"}},
        {"a line ending in the phrase's first part only", "We need a meeting", {Vocab("meeting room", "会議室")},
         {"We", "need", "a", "meeting"}, {"", "", "", ""}},
        {"a capitalised occurrence is an ordinary word", "Meeting at ten", {Vocab("meeting", "会議")},
         {"Meeting", "at", "ten"}, {"", "", ""}},
        {"a vocabulary entry is lower-cased before matching", "the budget is set", {Vocab("Budget", "予算")},
         {"the", "budget", "is", "set"}, {"", "予算", "", ""}},
        {"punctuation keeps a word from matching", "the budget.", {Vocab("budget", "予算")}, {"the", "budget."}, {"", ""}},
        {"the first matching phrase wins", "the meeting room", {Vocab("meeting", "会議"), Vocab("meeting room", "会議室")},
         {"the", "meeting", "room"}, {"", "会議", ""}},
        {"the last equal entry gives the gloss", "an agenda", {Vocab("agenda", "議題"), Vocab("agenda", "協議事項")},
         {"an", "agenda"}, {"", "協議事項"}},
        {"double spaces leave an empty word", "Yes  please", {}, {"Yes", "", "please"}, {"", "", ""}},
    };
    for (const Case& c : cases) {
        const auto words = UI::SplitIntoWordModels(c.english, c.vocabulary);
        // Texts and glosses are gathered into parallel lists, so a word without a gloss must yield
        // an empty string to keep the positions aligned.
        std::vector<std::string> texts, glosses;
        for (const auto& w : words) {
            texts.push_back(w.engText);
            glosses.push_back(w.jpText);
            // The length is the same for each word, merged phrases included.
            EXPECT_FLOAT_EQ(w.audioLength, 0.1f) << c.name;
        }
        EXPECT_EQ(texts, c.words) << c.name;
        EXPECT_EQ(glosses, c.glosses) << c.name;
    }
}

TEST(OldReviewModels, CarryNoSpokenWordResults) {
    // "See" in the line differs from "see" in the list by its capital, but the list is still
    // passed on with the card.
    const auto models = UI::OldReviewModels({Line("Ken", "See you")}, {Vocab("see", "会う")});
    ASSERT_EQ(models.size(), 1u);
    EXPECT_TRUE(models[0].hasWords);
    EXPECT_EQ(models[0].words.size(), 2u);
    EXPECT_TRUE(models[0].correctlySpokenWordIndices.empty());
    EXPECT_EQ(models[0].interestingWords, std::vector<std::string>{"see"});
}

// The whole name has to match apart from case: "Ken" is the beginning of "Kenji" and still counts
// as someone else. An empty speaker is not the player either.
TEST(ReviewPlayerLines, TheSpeakerMatchesThePlayerNameInAnyLetterCase) {
    EXPECT_TRUE(UI::IsPlayerLine("Kenji", "Kenji"));
    EXPECT_TRUE(UI::IsPlayerLine("KENJI", "Kenji"));
    EXPECT_TRUE(UI::IsPlayerLine("kenji", "Kenji"));
    EXPECT_FALSE(UI::IsPlayerLine("Ken", "Kenji"));
    EXPECT_FALSE(UI::IsPlayerLine("Ms. Carter", "Kenji"));
    EXPECT_FALSE(UI::IsPlayerLine("", "Kenji"));
}

}  // namespace
}  // namespace Vell::Testing
