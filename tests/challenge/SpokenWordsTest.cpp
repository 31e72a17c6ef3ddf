// The word index, the sentence key and the counting of word reports.
#include <gtest/gtest.h>

#include "challenge/DialogueSpeaker.h"
#include "challenge/SpokenText.h"
#include "ChallengeTestSupport.h"
#include "content/utilities/StringExtensions.h"
#include "engine/text/LineWords.h"

using namespace Vell;
using namespace Vell::ChallengeUtility;
using DataContainers::DialogueData;
using DataContainers::DialogueType;

namespace {

// Builds a line with only the text and type set, Spoken unless told otherwise, because that is the
// type that makes the speaker prepare words. The other fields keep their defaults.
DialogueData Line(std::string english, DialogueType type = DialogueType::Spoken) {
    DialogueData line;
    line.English = std::move(english);
    line.Type = type;
    return line;
}

// Collects the texts of the prepared words and checks on the way that each entry's WordIndex
// equals its position. A misnumbered word therefore fails the calling test even when the texts
// compare equal.
std::vector<std::string> WordsOf(const DialogueSpeaker& speaker) {
    std::vector<std::string> words;
    for (size_t i = 0; i < speaker.CorrectWords().size(); ++i) {
        EXPECT_EQ(speaker.CorrectWords()[i].WordIndex, static_cast<int>(i));
        words.push_back(speaker.CorrectWords()[i].Word);
    }
    return words;
}

// Runs SentenceKey over a table of sentences. "Could you send me the report" is cut after the
// space that follows "send", since 5 + 1 + 3 + 1 + 4 + 1 = 15. A text shorter than the limit comes
// back whole, without padding.
TEST(SpokenText, KeyIsTheFirstFifteenCharacters) {
    struct Case {
        const char* sentence;
        const char* key;
    };
    const Case cases[] = {
        {"I'm fine thanks", "I'm fine thanks"},                // exactly 15
        {"Could you send me the report", "Could you send "},  // spaces and case kept
        {"Short one", "Short one"},
        {"", ""},
        // 15 characters, not 15 bytes: each of these letters is two bytes.
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
    };
    for (const Case& c : cases) EXPECT_EQ(SentenceKey(c.sentence), c.key) << c.sentence;
    // Sentences that agree in their first 15 characters share a key, so the key alone cannot tell
    // these two apart.
    EXPECT_EQ(SentenceKey("Could you send me the file"), SentenceKey("Could you send me the report"));
}

// The expected words (cut at spaces after dropping punctuation) and the
// word array of the key-word utilities (punctuation is a blank) agree for
// ordinary sentences and differ where a word holds other punctuation.
TEST(SpokenText, ExpectedWordsAndWordArrayPositions) {
    struct Case {
        const char* text;
        std::vector<std::string> expected;   // lower case
        std::vector<std::string> wordArray;  // case kept
    };
    const Case cases[] = {
        {"I'm fine, thanks.", {"i'm", "fine", "thanks"}, {"I'm", "fine", "thanks"}},
        {"We need the final report today.", {"we", "need", "the", "final", "report", "today"},
         {"We", "need", "the", "final", "report", "today"}},
        {"Send the e-mail now.", {"send", "the", "email", "now"}, {"Send", "the", "e", "mail", "now"}},
        {"Wait -- what?", {"wait", "what"}, {"Wait", "what"}},
        {"\xC3\x89T\xC3\x89 comes", {"\xC3\xA9t\xC3\xA9", "comes"}, {"\xC3\x89T\xC3\x89", "comes"}},  // ÉTÉ lower-cased
    };
    // Both splitters run on the same text so that their positions can be compared. "Send the
    // e-mail now." gives four expected words but five array entries, which puts "now" at 3 in one
    // and 4 in the other. A lone "--" must leave no empty word behind in either.
    for (const Case& c : cases) {
        EXPECT_EQ(Engine::Text::ExpectedWords(c.text), c.expected) << c.text;
        EXPECT_EQ(StringExtensions::ToWordArray(c.text), c.wordArray) << c.text;
    }
}

// Key words are found as whole words and numbered like the recogniser's words,
// also where the word array counts differently (e-mail).
TEST(SpokenText, KeyWordIndexesAreTheRecognisersPositions) {
    struct Case {
        const char* text;
        std::vector<std::string> keyWords;
        std::vector<std::string> recognised;  // the expected words at the indexes
    };
    const Case cases[] = {
        {"We need the final report today.", {"final report", "today"}, {"final", "report", "today"}},
        {"Send the e-mail now.", {"e-mail", "now"}, {"email", "now"}},
        {"I'm fine, thanks.", {"thanks"}, {"thanks"}},
    };
    // Each index is turned back into the expected word at that position, so the table can list
    // words instead of numbers. "final report" gives 3 and 4 and "today" gives 5. The indexes come
    // in the order of the key words.
    for (const Case& c : cases) {
        const std::vector<std::string> expected = Engine::Text::ExpectedWords(c.text);
        std::vector<std::string> recognised;
        for (int k : StringExtensions::GetKeyWordIndexes(c.text, c.keyWords)) {
            // Must come before the subscript below, which has no upper bound check of its own. An
            // index taken from the five-entry word array could run past the four expected words.
            ASSERT_LT(k, static_cast<int>(expected.size())) << c.text;
            recognised.push_back(expected[k]);
        }
        EXPECT_EQ(recognised, c.recognised) << c.text;
    }
}

// Puts a real speaker in the test world and records what it announces. Reports go in over the bus
// and come out through the speaker's own events, so a test covers the subscription as well as the
// counting.
class SpeakerTest : public Testing::ChallengeWorld {
protected:
    // The speaker is a reference to a component that the world owns, so it is valid only while its
    // object lives. The listeners are attached before any line is set, so no announcement is
    // missed.
    SpeakerTest() : speaker(world.CreateObject("Challenge").AddComponent<DialogueSpeaker>()) {
        speaker.OnCorrectWordSpokeIndex().AddListener([this](int k) { correct.push_back(k); }).AddTo(listeners);
        speaker.OnIncorrectWordSpokeIndex().AddListener([this](int k) { wrong.push_back(k); }).AddTo(listeners);
        speaker.OnAllWordsCorrect().AddListener([this] { ++allCorrect; }).AddTo(listeners);
    }
    // Goes through the bus instead of calling the speaker, as the dropped-report and unsubscribe
    // tests depend on that route.
    void Report(int index, bool isCorrect) { bus.Publish(Events::ReceivedSpokenWordEvent(index, isCorrect)); }

    DialogueSpeaker& speaker;
    // The indexes in the order they were announced, repeats included.
    std::vector<int> correct, wrong;
    int allCorrect = 0;
    // Holds the subscriptions whose callbacks write to the members above. Being declared last, it
    // is destroyed before them.
    Engine::Rx::DisposeBag listeners;
};

TEST_F(SpeakerTest, SpokenLinePreparesWordsAndListensByKey) {
    speaker.SetDialouge(Line("I'm fine, thanks."));
    EXPECT_EQ(WordsOf(speaker), (std::vector<std::string>{"i'm", "fine", "thanks"}));
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"StartListening:I'm fine thanks"}));

    // Clearing first makes the next comparison cover the second line's events alone.
    events.Clear();
    speaker.SetDialouge(Line("Could you send me the report, please?"));
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"StartListening:Could you send "}));
    EXPECT_EQ(WordsOf(speaker).size(), 7u);
}

// Progress counts correct reports, not distinct words. In this three-word line the indexes 0, 0
// and 1 already make 3, so the line is complete although index 2 has not been reported.
TEST_F(SpeakerTest, ReportsCountUpToTheNumberOfWordsAndAllCorrectComesOnce) {
    speaker.SetDialouge(Line("I'm fine, thanks."));
    Report(0, true);
    Report(0, true);  // the same index twice counts twice
    EXPECT_EQ(allCorrect, 0);
    Report(1, true);
    EXPECT_EQ(speaker.WordsCorrectlySpoken(), 3);
    EXPECT_EQ(allCorrect, 1);
    EXPECT_FLOAT_EQ(speaker.getCorrectWordsSpokenPercentage(), 100.0f);

    Report(2, true);  // still announced, but changes nothing
    EXPECT_EQ(correct, (std::vector<int>{0, 0, 1, 2}));
    EXPECT_EQ(speaker.WordsCorrectlySpoken(), 3);
    EXPECT_EQ(speaker.RemainingCorrectWords(), 0);
    EXPECT_EQ(allCorrect, 1);
}

// A wrong report is only announced; it neither lowers the count nor blocks the index. One correct
// report out of five words gives 1 / 5 * 100 = 20, and four remain.
TEST_F(SpeakerTest, WrongReportsLowerNothingAndAWordLaterSaidRightCounts) {
    speaker.SetDialouge(Line("Please take care of it."));
    Report(1, false);
    Report(1, true);
    Report(4, false);
    EXPECT_EQ(wrong, (std::vector<int>{1, 4}));
    EXPECT_EQ(correct, (std::vector<int>{1}));
    EXPECT_EQ(speaker.WordsCorrectlySpoken(), 1);
    EXPECT_FLOAT_EQ(speaker.getCorrectWordsSpokenPercentage(), 20.0f);
    EXPECT_EQ(speaker.RemainingCorrectWords(), 4);
}

// Compares exactly, so the speaker has to divide first and then multiply, all in float. Another
// order or a double in between may round differently.
TEST_F(SpeakerTest, PercentageIsInSinglePrecision) {
    speaker.SetDialouge(Line("one two three"));
    Report(0, true);
    EXPECT_EQ(speaker.getCorrectWordsSpokenPercentage(), 1.0f / 3.0f * 100.0f);
}

// The setter limits the value to the number of words, here 9 to 4, and reaching that limit
// announces completion. Once complete, a lower value is ignored, so the count cannot fall and
// announce completion twice.
TEST_F(SpeakerTest, SetterRule) {
    speaker.SetDialouge(Line("a b c d"));
    speaker.SetWordsCorrectlySpoken(9);  // capped
    EXPECT_EQ(speaker.WordsCorrectlySpoken(), 4);
    EXPECT_EQ(allCorrect, 1);
    speaker.SetWordsCorrectlySpoken(1);  // already complete: no change
    EXPECT_EQ(speaker.WordsCorrectlySpoken(), 4);
    EXPECT_EQ(allCorrect, 1);
}

// Forcing the answer fills the count whatever was reported before, and it announces completion
// just as the last correct report would.
TEST_F(SpeakerTest, ForceAnswerScoresTheWholeLine) {
    speaker.SetDialouge(Line("We will meet on Monday."));
    Report(0, false);
    Report(3, false);
    speaker.ForceAnswer();
    EXPECT_FLOAT_EQ(speaker.getCorrectWordsSpokenPercentage(), 100.0f);
    EXPECT_EQ(allCorrect, 1);
}

// The first line leaves a count of 1. If that survived, the second line would start with progress
// nobody made on it.
TEST_F(SpeakerTest, ANewSpokenLineResetsTheCount) {
    speaker.SetDialouge(Line("one two"));
    Report(0, true);
    speaker.SetDialouge(Line("three four five"));
    EXPECT_EQ(speaker.WordsCorrectlySpoken(), 0);
    EXPECT_EQ(WordsOf(speaker), (std::vector<std::string>{"three", "four", "five"}));
    EXPECT_EQ(speaker.CurrentDialogue()->English, "three four five");
}

// Only a spoken line replaces the words and the count. After a Read line the previous line's two
// words and its count of 1 are still there, so a score can still be read.
TEST_F(SpeakerTest, ReadLineOnlyStopsListeningAndOtherTypesDoNothing) {
    speaker.SetDialouge(Line("one two"));
    Report(0, true);
    events.Clear();
    speaker.SetDialouge(Line("A line to read.", DialogueType::Read));
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"StopListening"}));
    EXPECT_EQ(speaker.WordsCorrectlySpoken(), 1);
    EXPECT_EQ(WordsOf(speaker), (std::vector<std::string>{"one", "two"}));

    events.Clear();
    // These two types do not even publish StopListening, unlike the Read line above.
    speaker.SetDialouge(Line("A question", DialogueType::VocabTest));
    speaker.SetDialouge(Line("A test", DialogueType::Toeic_LR_Test));
    EXPECT_TRUE(events.Events().empty());
    EXPECT_EQ(WordsOf(speaker), (std::vector<std::string>{"one", "two"}));
}

// Stopping clears both the words and the current line. With no words the percentage has to be
// exactly 0, not the result of dividing zero by zero.
TEST_F(SpeakerTest, StopListeningForgetsTheLineAndLaterReportsAreDropped) {
    speaker.SetDialouge(Line("one two"));
    events.Clear();
    speaker.StopListening();
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"StopListening"}));
    EXPECT_TRUE(speaker.CorrectWords().empty());
    EXPECT_FALSE(speaker.CurrentDialogue().has_value());
    EXPECT_EQ(speaker.getCorrectWordsSpokenPercentage(), 0.0f);

    // The speaker still receives these reports, as the log entry shows, but announces neither the
    // correct nor the wrong one.
    Report(0, true);
    Report(1, false);
    EXPECT_TRUE(correct.empty());
    EXPECT_TRUE(wrong.empty());
    EXPECT_TRUE(log.HasText("word report for index 0 dropped"));
}

// The state before the first line behaves like the one after stopping: a report is dropped and the
// score is 0.
TEST_F(SpeakerTest, ReportsBeforeAnyLineAreDroppedAndScoreIsZero) {
    Report(0, true);
    EXPECT_TRUE(correct.empty());
    EXPECT_EQ(speaker.getCorrectWordsSpokenPercentage(), 0.0f);
}

TEST_F(SpeakerTest, UnsubscribesWhenDestroyed) {
    // Proves that the speaker was subscribed in the first place; otherwise the zero at the end
    // would mean nothing.
    ASSERT_EQ(bus.HandlerCount(typeid(Events::ReceivedSpokenWordEvent)), 1u);
    world.Destroy(&speaker.Owner());
    // Completes the destruction requested above. The fixture's speaker reference must not be used
    // from here on.
    world.FlushDestroyed();
    EXPECT_EQ(bus.HandlerCount(typeid(Events::ReceivedSpokenWordEvent)), 0u);
}

}  // namespace
