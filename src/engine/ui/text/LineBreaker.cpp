#include "engine/ui/text/LineBreaker.h"

#include "engine/ui/text/TextChars.h"

namespace Vell::Engine {

namespace {

// Tolerance for widths that equal the limit up to rounding.
constexpr float kWidthSlack = 0.001f;

}  // namespace

bool CanBreakBefore(std::u32string_view text, size_t index) {
    using namespace TextChars;
    if (index == 0 || index >= text.size()) return false;
    char32_t before = text[index - 1];
    char32_t after = text[index];
    if (IsBreakingSpace(after) || IsLineBreak(after) || IsLineBreak(before)) return false;
    if (IsBreakingSpace(before)) return true;
    if (!IsCjk(before) && !IsCjk(after)) return false;
    return !IsLineStartProhibited(after) && !IsLineEndProhibited(before);
}

std::vector<LineSpan> BreakLines(std::u32string_view text, const std::function<float(size_t)>& advance,
                                 const std::function<float(size_t)>& kerning, float maxWidth) {
    using namespace TextChars;
    std::vector<LineSpan> lines;
    const size_t count = text.size();
    if (count == 0) return lines;
    size_t lineStart = 0;
    size_t lastBreak = 0;  // 0: no allowed break on this line yet
    float pen = 0;
    auto endLine = [&](size_t end) {
        lines.push_back(LineSpan{static_cast<int>(lineStart), static_cast<int>(end)});
        lineStart = end;
        lastBreak = 0;
        pen = 0;
    };
    for (size_t i = 0; i < count; ++i) {
        char32_t c = text[i];
        if (IsLineBreak(c)) {
            endLine(i + 1);
            continue;
        }
        if (i > lineStart && CanBreakBefore(text, i)) lastBreak = i;
        float right = pen + (i > lineStart ? kerning(i) : 0.0f) + advance(i);
        bool overflows = right > maxWidth + kWidthSlack && i > lineStart && !IsBreakingSpace(c);
        if (!overflows) {
            pen = right;
            continue;
        }
        if (lastBreak > lineStart) {
            size_t breakAt = lastBreak;
            endLine(breakAt);
            i = breakAt - 1;  // lay the moved characters out again on the new line
            continue;
        }
        if (IsLineStartProhibited(c)) {  // no place to break: let it hang rather than start a line
            pen = right;
            continue;
        }
        endLine(i);
        pen = advance(i);
    }
    // The last line; after a final line break it is empty.
    lines.push_back(LineSpan{static_cast<int>(lineStart), static_cast<int>(count)});
    return lines;
}

}  // namespace Vell::Engine
