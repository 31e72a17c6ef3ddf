#include <gtest/gtest.h>

#include "recognizer/HeardTranscript.h"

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

}  // namespace
}  // namespace Vell::Recognizer
