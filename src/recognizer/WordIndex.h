#pragma once
// The app's word numbering, which every word report follows: word k of a line
// is the k-th piece of its text after dropping every character that is not
// white space, a letter, a digit or the apostrophe (U+0027) and cutting at
// space characters (empty pieces dropped). Text is UTF-8.
#include <string>
#include <string_view>
#include <vector>

namespace Vell::Recognizer {

// Keeps white space, Unicode letters and digits and U+0027; drops the rest.
// Case is kept. Invalid UTF-8 bytes are dropped.
std::string NormaliseText(std::string_view text);

// Pieces of `text` cut at ' ' with empty pieces dropped (case kept).
std::vector<std::string> SplitAtSpaces(std::string_view text);

// The expected words of a sentence, in word-index order, in lower case.
std::vector<std::string> ExpectedWords(std::string_view sentence);

// Lower case (Unicode-aware for letters outside ASCII).
std::string LowerCase(std::string_view text);

}  // namespace Vell::Recognizer
