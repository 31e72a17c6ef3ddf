#pragma once
// Lays a rich text out in a rectangle: line breaking (LineBreaker.h),
// alignment, font size and line spacing, giving each character's glyph
// position, each line's box and each word's box. Coordinates are those of
// the rectangle given (canvas units for a label being drawn), y downward.
//
// Line j's box starts lineHeight x lineSpacing x j below the top of the text
// block and is lineHeight tall; the baseline sits ascent below the box top
// (plus half the font's line gap). The block (first line's top to last
// line's bottom) is placed top, middle or bottom in the rectangle; text that
// does not fit overflows it. Each line is placed left, centre or right by its
// width without trailing white space.
#include <vector>

#include "engine/core/Types.h"
#include "engine/ui/text/RichText.h"
#include "engine/ui/text/TextMetrics.h"

namespace Vell::Engine {

enum class HorizontalAlignment { Left, Center, Right };
enum class VerticalAlignment { Top, Middle, Bottom };

struct TextLayoutSettings {
    float fontSize = 32;
    float lineSpacing = 1;  // multiple of the font's line height; negative counts as 0
    HorizontalAlignment horizontal = HorizontalAlignment::Left;
    VerticalAlignment vertical = VerticalAlignment::Top;
    bool wrap = true;  // false: lines break only at line breaks
};

struct CharacterLayout {
    int line = 0;
    Vector2 origin;      // pen position on the baseline
    float advance = 0;   // 0 for line breaks and control characters
    bool visible = false;  // draws a glyph
    Rect box;            // origin.x .. + advance, ascent above to descent below the baseline
};

struct LineLayout {
    int firstCharacter = 0;
    int characterCount = 0;  // trailing white space and the line break included
    float baseline = 0;
    Rect box;  // aligned left edge, width without trailing white space, top, line height
};

struct WordLayout {
    Rect box;  // covers the boxes of all the word's characters
    int firstLine = 0;
    int lastLine = 0;  // differs from firstLine when the word is broken across lines
    std::vector<Rect> pieces;  // the word's part on each of its lines, first line first
};

struct TextLayout {
    float fontSize = 0;
    float ascent = 0;
    float descent = 0;
    float lineHeight = 0;
    std::vector<CharacterLayout> characters;  // one per RichText character
    std::vector<LineLayout> lines;
    std::vector<WordLayout> words;  // one per RichText word
    Rect bounds;                    // the line boxes together (zero size when empty)
};

TextLayout LayoutText(const RichText& text, const Rect& area, const TextLayoutSettings& settings,
                      const ITextMetrics& metrics);

}  // namespace Vell::Engine
