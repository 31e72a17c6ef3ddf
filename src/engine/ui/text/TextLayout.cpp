/*
 * Places the characters, lines and words of a parsed text in a rectangle. LayoutText measures
 * advances and kerning, hands them to BreakLines for the line spans, sets out each line from its
 * own width, and last builds the word boxes from the character boxes. These steps share the
 * character index of the RichText, so the arrays must stay the same length. Nothing is kept
 * between calls.
 */
#include "engine/ui/text/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/text/LineBreaker.h"
#include "engine/ui/text/TextChars.h"

namespace Vell::Engine {

namespace {

// A rectangle with no width still counts by its position, so an empty line's box can extend the
// result.
Rect Union(const Rect& a, const Rect& b) {
    float left = std::min(a.x, b.x);
    float top = std::min(a.y, b.y);
    float right = std::max(a.x + a.width, b.x + b.width);
    float bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

float Fraction(HorizontalAlignment alignment) {
    switch (alignment) {
        case HorizontalAlignment::Left: return 0;
        case HorizontalAlignment::Center: return 0.5f;
        case HorizontalAlignment::Right: return 1;
    }
    return 0;
}

float Fraction(VerticalAlignment alignment) {
    switch (alignment) {
        case VerticalAlignment::Top: return 0;
        case VerticalAlignment::Middle: return 0.5f;
        case VerticalAlignment::Bottom: return 1;
    }
    return 0;
}

// Characters that end a line without taking part in its width.
bool IsTrailing(char32_t c) { return TextChars::IsBreakingSpace(c) || TextChars::IsZeroWidth(c); }

}  // namespace

TextLayout LayoutText(const RichText& text, const Rect& area, const TextLayoutSettings& settings,
                      const ITextMetrics& metrics) {
    TextLayout layout;
    // An unusable size becomes 0, so that NaN or a negative number does not reach the metrics.
    float size = std::isfinite(settings.fontSize) && settings.fontSize > 0 ? settings.fontSize : 0;
    layout.fontSize = size;
    layout.ascent = metrics.Ascent(size);
    layout.descent = metrics.Descent(size);
    layout.lineHeight = metrics.LineHeight(size);

    const auto& characters = text.Characters();
    const size_t count = characters.size();
    std::u32string codepoints;
    codepoints.reserve(count);
    for (const auto& character : characters) codepoints += character.codepoint;

    std::vector<float> advances(count, 0.0f);
    // kerning[i] is the adjustment between characters i - 1 and i, applied before i. Zero-width
    // characters keep 0 in both arrays.
    std::vector<float> kerning(count, 0.0f);
    for (size_t i = 0; i < count; ++i) {
        char32_t c = codepoints[i];
        if (TextChars::IsZeroWidth(c)) continue;
        advances[i] = metrics.Advance(c == U'\t' ? U' ' : c, size);
        if (i > 0 && !TextChars::IsZeroWidth(codepoints[i - 1])) kerning[i] = metrics.Kerning(codepoints[i - 1], c, size);
    }

    float maxWidth = settings.wrap ? std::max(0.0f, area.width) : std::numeric_limits<float>::infinity();
    if (std::isnan(maxWidth)) maxWidth = std::numeric_limits<float>::infinity();
    std::vector<LineSpan> spans = BreakLines(
        codepoints, [&](size_t i) { return advances[i]; }, [&](size_t i) { return kerning[i]; }, maxWidth);

    float spacing = std::isfinite(settings.lineSpacing) ? std::max(0.0f, settings.lineSpacing) : 1.0f;
    float step = layout.lineHeight * spacing;
    size_t lineCount = spans.size();
    // Spacing scales the distance between line tops but not the last line's own height: three
    // lines of height 40 at spacing 1.5 give 2 * 60 + 40 = 160.
    float blockHeight = lineCount ? static_cast<float>(lineCount - 1) * step + layout.lineHeight : 0;
    // A block taller than the area sticks out of it: 160 in an area of 100, aligned to the middle,
    // starts 30 above the area.
    float blockTop = area.y + (area.height - blockHeight) * Fraction(settings.vertical);
    // Height left over after ascent and descent is split above and below: 40 with 28 and 8 leaves
    // 2 on each side, so the baseline is 30 below the line's top.
    float halfGap = std::max(0.0f, layout.lineHeight - layout.ascent - layout.descent) / 2;

    layout.characters.resize(count);
    layout.lines.reserve(lineCount);
    std::vector<float> pens(count, 0.0f);
    for (size_t j = 0; j < lineCount; ++j) {
        const LineSpan& span = spans[j];
        float pen = 0;
        float width = 0;
        for (int i = span.first; i < span.end; ++i) {
            // A line's first character starts at 0, without kerning against the last character of
            // the line before.
            if (i > span.first) pen += kerning[i];
            pens[i] = pen;
            pen += advances[i];
            // Width ends after the last non-trailing character, so blanks at a line's end do not
            // shift aligned text, while blanks inside are counted once a later character follows.
            // With advances 10, 10 and 5 for "ab ", pen reaches 25 and width stays 20.
            if (!IsTrailing(codepoints[i])) width = pen;
        }
        float left = area.x + (area.width - width) * Fraction(settings.horizontal);
        float lineTop = blockTop + static_cast<float>(j) * step;
        float baseline = lineTop + halfGap + layout.ascent;
        LineLayout line;
        line.firstCharacter = span.first;
        line.characterCount = span.end - span.first;
        line.baseline = baseline;
        line.box = {left, lineTop, width, layout.lineHeight};
        // The first box is taken as it is, so that the starting value of the bounds does not
        // count.
        layout.bounds = j == 0 ? line.box : Union(layout.bounds, line.box);
        layout.lines.push_back(line);
        for (int i = span.first; i < span.end; ++i) {
            CharacterLayout& character = layout.characters[i];
            character.line = static_cast<int>(j);
            character.origin = {left + pens[i], baseline};
            character.advance = advances[i];
            character.visible = characters[i].IsVisible();
            character.box = {character.origin.x, baseline - layout.ascent, advances[i],
                             layout.ascent + layout.descent};
        }
    }

    layout.words.reserve(text.Words().size());
    for (const RichWord& word : text.Words()) {
        WordLayout placed;
        // Relies on a word having at least one character.
        const CharacterLayout& first = layout.characters[word.firstCharacterIndex];
        placed.box = first.box;
        placed.firstLine = placed.lastLine = first.line;
        placed.pieces.push_back(first.box);
        for (int i = 1; i < word.characterCount; ++i) {
            const CharacterLayout& character = layout.characters[word.firstCharacterIndex + i];
            placed.box = Union(placed.box, character.box);
            // A word that wraps gets one piece per line, while its box spans them all. If "e-mail"
            // breaks after the hyphen, the pieces cover 2 and 4 characters and lastLine is
            // firstLine + 1.
            if (character.line != placed.lastLine) {
                placed.lastLine = character.line;
                placed.pieces.push_back(character.box);
            } else {
                placed.pieces.back() = Union(placed.pieces.back(), character.box);
            }
        }
        layout.words.push_back(std::move(placed));
    }
    return layout;
}

}  // namespace Vell::Engine
