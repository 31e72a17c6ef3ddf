#pragma once
// Where lines of text may and do break.
//
// A line may break:
//   - after white space (space, tab, ideographic space), before the next
//     character that is not white space: English wraps at spaces;
//   - between two characters of which one is Japanese (kana, kanji, CJK
//     punctuation, full-width forms), unless the second may not begin a line
//     (closing brackets, 。、！？, small kana, ー, ...) or the first may not
//     end one (opening brackets 「（『 ...);
//   - and must break after a line-break character ('\n').
// Filling is greedy: a line takes characters until the next one would pass
// the width, then breaks at the last allowed place. White space at the end of
// a line hangs past the width and does not count. A line with no allowed
// place is broken before the character that does not fit (a long word is cut),
// except that a character that may not begin a line hangs instead.
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

namespace Vell::Engine {

struct LineSpan {
    int first = 0;  // first character
    int end = 0;    // one past the last, trailing white space and the break character included
    friend bool operator==(const LineSpan&, const LineSpan&) = default;
};

// Whether a line may break between text[index - 1] and text[index].
bool CanBreakBefore(std::u32string_view text, size_t index);

// advance(i): the width of character i; kerning(i): the adjustment between
// characters i - 1 and i when both are on one line. maxWidth infinite: only
// forced breaks. An empty text gives no lines; a text ending in a line break
// ends with an empty line.
std::vector<LineSpan> BreakLines(std::u32string_view text, const std::function<float(size_t)>& advance,
                                 const std::function<float(size_t)>& kerning,
                                 float maxWidth = std::numeric_limits<float>::infinity());

}  // namespace Vell::Engine
