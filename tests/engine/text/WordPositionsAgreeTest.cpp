// The recogniser judges word k of a line and the highlighter colours word k
// of the shown line: for every line both must mean the same word.
#include <gtest/gtest.h>

#include "engine/text/Utf8.h"
#include "engine/ui/text/RichText.h"
#include "recognizer/WordVerdicts.h"

namespace {

using Vell::Engine::RichText;
using Vell::Engine::RichWord;
namespace Text = Vell::Engine::Text;

class WordPositionsAgree : public ::testing::TestWithParam<std::string> {};

// The line as typed with highlighter word k replaced by a word that is not in it.
std::string WithWordReplaced(const std::string& line, const RichWord& word) {
    std::u32string chars = Text::Decode(line);
    chars.replace(word.firstCharacterIndex, word.characterCount, U"zebra");
    return Text::Encode(chars);
}

TEST_P(WordPositionsAgree, TheRecognisersWordKIsTheHighlightersWordK) {
    const std::string& line = GetParam();
    const RichText shown = RichText::Parse(line);
    const std::vector<Vell::Recognizer::WordVerdict> said = Vell::Recognizer::JudgeTypedText(line, line);
    ASSERT_EQ(static_cast<int>(said.size()), shown.WordCount()) << line;
    for (std::size_t k = 0; k < said.size(); ++k) {
        EXPECT_EQ(said[k].index, static_cast<int>(k));
        EXPECT_TRUE(said[k].correct) << line << " word " << k;
    }
    for (int k = 0; k < shown.WordCount(); ++k) {
        const std::string typed = WithWordReplaced(line, shown.Words()[k]);
        const auto verdicts = Vell::Recognizer::JudgeTypedText(line, typed);
        ASSERT_EQ(static_cast<int>(verdicts.size()), shown.WordCount()) << typed;
        for (int j = 0; j < shown.WordCount(); ++j) {
            EXPECT_EQ(verdicts[j].correct, j != k) << "typed \"" << typed << "\", verdict for word " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, WordPositionsAgree,
                         ::testing::Values("I'm fine, thanks.", "We need the final report today.",
                                           "Send the e-mail now.", "Wait - what?", "\"Quoted\" (words) here",
                                           "Meet at 10:30, room 4B.", "It costs $1,000 a month.",
                                           "\xE2\x80\x98Yes,\xE2\x80\x99 she said to Mr. Brown.", "Don't say 'no' now",
                                           "\xE2\x80\x9CSmart\xE2\x80\x9D quotes, too", "A well-known firm -- yes!",
                                           "  Spaces   around  ", "Caf\xC3\xA9 au lait, please"));

}  // namespace
