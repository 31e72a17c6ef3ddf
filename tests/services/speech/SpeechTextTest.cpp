/*
 * Checks three text helpers of the speech service: the key cut from a sentence, the context made
 * from it, and the parsing of word indexes. Key and context treat a malformed byte differently:
 * the key drops it, the context keeps it.
 */
#include <gtest/gtest.h>

#include "services/speech/SpeechText.h"

namespace Vell::Controllers {
namespace {

TEST(SpeechText, ModelIdIsTheFirstFifteenCharacters) {
    struct Case { const char* sentence; const char* id; };
    // The first two sentences share a key, trailing space included. Cutting the last one at
    // fifteen bytes would split its eighth e-acute.
    const std::vector<Case> cases = {
        {"Could you send me the file", "Could you send "},
        {"Could you send me the report", "Could you send "},
        {"I'm fine thanks", "I'm fine thanks"},
        {"Ten chars!", "Ten chars!"},
        {"", ""},
        {"ab\xFF" "cd", "abcd"},  // a malformed byte is no character
        // Characters, not bytes: each e-acute is one.
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
    };
    for (const Case& c : cases) EXPECT_EQ(ModelId(c.sentence), c.id) << c.sentence;
}

TEST(SpeechText, RecognitionContextKeepsEveryPiece) {
    EXPECT_EQ(RecognitionContext("I'm fine thanks"), " I'm fine thanks");
    EXPECT_EQ(RecognitionContext("two  spaces"), " two  spaces");
    EXPECT_EQ(RecognitionContext("tab\there\nnewline"), " tab here newline");
    // The literal is split because b is a hex digit and would be read as part of the escape before
    // it.
    EXPECT_EQ(RecognitionContext("no\xC2\xA0" "break"), " no break");
    EXPECT_EQ(RecognitionContext("ideographic\xE3\x80\x80space"), " ideographic space");
    EXPECT_EQ(RecognitionContext("bad\xFF" "byte"), " bad\xFF" "byte");  // kept as it came
    EXPECT_EQ(RecognitionContext(""), " ");
}

TEST(SpeechText, WordIndexReportsParseAsIntegers) {
    struct Case { const char* text; std::optional<std::int32_t> index; };
    // Negative numbers parse, so a range check is left to the caller. 2147483648 is one above the
    // 32-bit maximum and gives no index instead of wrapping.
    const std::vector<Case> cases = {
        {"2", 2}, {" 2 ", 2}, {"\t7\n", 7}, {"+3", 3}, {"-1", -1}, {"0", 0},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"two", std::nullopt}, {"", std::nullopt}, {" ", std::nullopt}, {"+", std::nullopt},
        {"1.5", std::nullopt}, {"2 3", std::nullopt}, {"2147483648", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseWordIndex(c.text), c.index) << "'" << c.text << "'";
}

}  // namespace
}  // namespace Vell::Controllers
