/*
 * Checks how a sentence's words are joined with what was heard of them. AlignedTranscript takes
 * one position per expected word and prints the line with words not heard in brackets.
 * NearMissesHeard takes the segments of a grammar search and gives each word that was not heard
 * the confusion heard for it, if there is one.
 */
#include <gtest/gtest.h>

#include "recognizer/HeardTranscript.h"
#include "recognizer/SpeechRecognizer.h"

namespace Vell::Recognizer {
namespace {

using State = TranscriptPosition::State;

TEST(HeardTranscript, PositionsAreAlignedToTheExpectedWords) {
    const std::vector<std::string> expected = {"could", "you", "send", "me", "the", "report"};
    struct Case {
        const char* name;
        std::vector<TranscriptPosition> positions;
        bool final;
        std::string transcript;
    };
    // A default-constructed position stands for a word with no report yet. In a final transcript
    // it is bracketed like a wrong word; before that it is bracketed only if a later word was
    // heard, and dropped otherwise.
    const TranscriptPosition heard{State::Heard, ""}, wrong{State::Wrong, ""}, notYet{};
    const std::vector<Case> cases = {
        {"all heard", std::vector<TranscriptPosition>(6, heard), true, "could you send me the report"},
        {"one wrong stays one wrong", {heard, heard, wrong, heard, heard, heard}, true,
         "could you [send] me the report"},
        {"a confusion goes with its word", {heard, heard, {State::Wrong, "d>t"}, heard, heard, heard}, true,
         "could you [send|d>t] me the report"},
        {"unreported at the end is wrong", {heard, heard, notYet, notYet, notYet, notYet}, true,
         "could you [send] [me] [the] [report]"},
        {"while speaking, words after the last heard are left out", {heard, heard, notYet, heard, notYet, notYet},
         false, "could you [send] me"},
        {"while speaking, nothing heard is nothing", std::vector<TranscriptPosition>(6), false, ""},
        {"fewer positions than words", {heard}, true, "could [you] [send] [me] [the] [report]"},
    };
    for (const Case& c : cases) EXPECT_EQ(AlignedTranscript(expected, c.positions, c.final), c.transcript) << c.name;
}

TEST(HeardTranscript, AWrongWordCarriesTheNearMissHeardInItsPlace) {
    auto segment = [](std::string word, std::string confusion = "") {
        HeardSegment s;
        s.word = std::move(word);
        s.confusion = std::move(confusion);
        return s;
    };
    Heard grammar;
    // The sentence has "the" three times but only two near-miss segments for it. With no word
    // heard, words 0 and 3 use up both and word 4 gets an empty string, even though the first of
    // them lies after the segment for "train".
    grammar.segments = {segment("the"), segment("~r>l~train", "r>l"), segment(GarbageWord),
                        segment("~th>z~the", "th>z"), segment("~th>z~the", "th>z")};
    const std::vector<std::string> expected = {"the", "train", "to", "the", "the"};
    struct Case { const char* name; std::vector<bool> heard; std::vector<std::string> confusions; };
    const std::vector<Case> cases = {
        {"each wrong word its own near miss", {true, false, false, false, false}, {"", "r>l", "", "th>z", "th>z"}},
        {"a word heard carries none", {true, true, false, true, false}, {"", "", "", "", "th>z"}},
        {"a segment serves one word", {false, false, false, false, false}, {"th>z", "r>l", "", "th>z", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(NearMissesHeard(expected, grammar, c.heard), c.confusions) << c.name;
}

}  // namespace
}  // namespace Vell::Recognizer
