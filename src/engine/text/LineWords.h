#pragma once
// The app's word rule, shared by the recogniser, the challenges, the review
// and the word highlighting:
//
//   word k of a line is the k-th piece of its text after dropping every
//   character that is not white space, a letter, a digit or the apostrophe
//   U+0027 and splitting at the space U+0020 (empty pieces dropped).
//
// Only U+0020 splits: a tab or a line break stays inside its word (the words
// of "a \t b" are a, a tab and b). Malformed UTF-8 bytes are dropped like
// punctuation. A word's place in the original text runs from its first to its
// last letter, digit or apostrophe (from its first to its last white space
// for a word of white space only), so punctuation inside it belongs to it
// ("e-mail" covers six characters) and punctuation or white space at its
// edges belongs to no word (the comma of "Hello,").
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Vell::Engine::Text {

// Keeps white space, letters, digits and U+0027 (case kept); drops the rest.
std::string NormaliseLine(std::string_view line);

// Pieces cut at U+0020, empty pieces dropped, case kept.
std::vector<std::string> SplitAtSpaces(std::string_view text);

// Where word k lies in the text it came from, in that text's units (bytes
// for UTF-8, code points for decoded text).
struct WordSpan {
    std::size_t first = 0;
    std::size_t count = 0;
    friend bool operator==(const WordSpan&, const WordSpan&) = default;
};

struct LineWord {
    WordSpan bytes;    // in the line as given
    std::string text;  // the word's kept characters, case kept
};

// Word k of the line is element k.
std::vector<LineWord> LineWords(std::string_view line);
std::vector<WordSpan> LineWordSpans(std::u32string_view line);

// The words a learner is expected to say: LineWords' texts in lower case.
std::vector<std::string> ExpectedWords(std::string_view line);

}  // namespace Vell::Engine::Text
