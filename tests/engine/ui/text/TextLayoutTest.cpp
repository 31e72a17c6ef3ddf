#include <gtest/gtest.h>

#include <string>

#include "FixedMetrics.h"
#include "engine/ui/text/LineBreaker.h"
#include "engine/text/Utf8.h"
#include "engine/ui/text/TextLayout.h"

using namespace Vell::Engine;
using Vell::Engine::Testing::FixedMetrics;

namespace {

// At size 20 every character is 10 wide.
constexpr float kSize = 20;
constexpr float kCharWidth = 10;

// The lines of a layout joined by '|', each with its trailing spaces and breaks.
std::string Lines(const RichText& text, const TextLayout& layout) {
    std::string out;
    for (size_t j = 0; j < layout.lines.size(); ++j) {
        if (j) out += '|';
        const LineLayout& line = layout.lines[j];
        for (int i = 0; i < line.characterCount; ++i) {
            Text::Append(text.Characters()[line.firstCharacter + i].codepoint, out);
        }
    }
    return out;
}

TextLayout Lay(const RichText& text, float widthInCharacters, TextLayoutSettings settings = {}) {
    static const FixedMetrics metrics;
    settings.fontSize = kSize;
    return LayoutText(text, Rect{0, 0, widthInCharacters * kCharWidth, 200}, settings, metrics);
}

struct BreakCase {
    const char* text;
    float width;  // in characters
    const char* lines;
};

class LineBreaking : public ::testing::TestWithParam<BreakCase> {};

TEST_P(LineBreaking, PutsEachCharacterOnTheRightLine) {
    const BreakCase& c = GetParam();
    RichText text = RichText::Parse(c.text);
    EXPECT_EQ(Lines(text, Lay(text, c.width)), c.lines) << c.text << " in " << c.width;
}

// Japanese: breaks between characters, never before 」。、！？ or small kana,
// never after 「（.
INSTANTIATE_TEST_SUITE_P(
    Japanese, LineBreaking,
    ::testing::Values(BreakCase{"これは「テスト」です。", 5, "これは「テ|スト」で|す。"},
                      BreakCase{"あいうえ「お」", 5, "あいうえ|「お」"},       // 「 not left at a line end
                      BreakCase{"あいう「えお」", 4, "あいう|「えお」"},
                      BreakCase{"「あいう」です", 4, "「あい|う」です"},       // 」 not at a line start
                      BreakCase{"あいう。", 3, "あい|う。"},                   // 。 not at a line start
                      BreakCase{"はい、そうです", 2, "は|い、|そう|です"},     // nor 、
                      BreakCase{"本当！？はい", 2, "本|当！？|はい"},          // ！？ hang when nothing else fits
                      BreakCase{"あい（う）", 3, "あい|（う）"},               // full-width brackets
                      BreakCase{"ちょっと", 1, "ちょっ|と"},                   // small kana stay with the kana before
                      BreakCase{"日本語です。", 6, "日本語です。"},            // fits
                      BreakCase{"TOEICテスト", 6, "TOEICテ|スト"},             // Latin next to kana
                      BreakCase{"会議は「10時」です。", 5, "会議は|「10時」|です。"}));

// English: wraps at spaces; words longer than a line are cut.
INSTANTIATE_TEST_SUITE_P(
    English, LineBreaking,
    ::testing::Values(BreakCase{"Hello world again", 11, "Hello world |again"},
                      BreakCase{"Hello world again", 7, "Hello |world |again"},
                      BreakCase{"Hello world", 100, "Hello world"},
                      BreakCase{"Internationalisation is", 8, "Internat|ionalisa|tion is"},
                      BreakCase{"a verylongword", 5, "a |veryl|ongwo|rd"},
                      BreakCase{"e-mail address", 8, "e-mail |address"},  // no break at the hyphen
                      BreakCase{"ab    cd", 3, "ab    |cd"},             // spaces hang at the line end
                      BreakCase{"Hello, it's 9am!", 12, "Hello, it's |9am!"}));

// Line breaks: forced, kept at the end of their line; a final one ends with an empty line.
INSTANTIATE_TEST_SUITE_P(
    Breaks, LineBreaking,
    ::testing::Values(BreakCase{"one<br>two", 100, "one\n|two"},
                      BreakCase{"one\ntwo", 100, "one\n|two"},
                      BreakCase{"a<br><br>b", 100, "a\n|\n|b"},
                      BreakCase{"end<br>", 100, "end\n|"},
                      BreakCase{"wrap here<br>and", 5, "wrap |here\n|and"}));

TEST(LineBreakingRules, AllowBreaksAfterSpacesAndAroundJapanese) {
    std::u32string text = U"a b日本「語」。";
    //                      0123 4 5 6 7 8
    EXPECT_FALSE(CanBreakBefore(text, 0));
    EXPECT_FALSE(CanBreakBefore(text, 1));  // before a space
    EXPECT_TRUE(CanBreakBefore(text, 2));   // after a space
    EXPECT_TRUE(CanBreakBefore(text, 3));   // Latin then kanji
    EXPECT_TRUE(CanBreakBefore(text, 4));
    EXPECT_TRUE(CanBreakBefore(text, 5));   // before 「
    EXPECT_FALSE(CanBreakBefore(text, 6));  // after 「
    EXPECT_FALSE(CanBreakBefore(text, 7));  // before 」
    EXPECT_FALSE(CanBreakBefore(text, 8));  // before 。
    EXPECT_FALSE(CanBreakBefore(U"ab", 1)); // inside an English word
}

TEST(TextLayoutLines, EmptyTextHasNoLines) {
    TextLayout layout = Lay(RichText::Parse(""), 10);
    EXPECT_TRUE(layout.lines.empty());
    EXPECT_TRUE(layout.characters.empty());
    EXPECT_EQ(layout.bounds.width, 0);
    EXPECT_EQ(layout.bounds.height, 0);
}

TEST(TextLayoutLines, WithoutWrappingOnlyLineBreaksBreak) {
    TextLayoutSettings settings;
    settings.wrap = false;
    RichText text = RichText::Parse("a long line<br>b");
    EXPECT_EQ(Lines(text, Lay(text, 2, settings)), "a long line\n|b");
}

struct AlignCase {
    HorizontalAlignment horizontal;
    VerticalAlignment vertical;
    float x;         // of the first character
    float lineTop;   // of the first line
};

class Alignment : public ::testing::TestWithParam<AlignCase> {};

// "ab " (20 wide without its trailing space) in a 100 x 50 box at (100, 200);
// one line of height 12.
TEST_P(Alignment, PlacesTheBlockAndEachLine) {
    const AlignCase& c = GetParam();
    static const FixedMetrics metrics;
    TextLayoutSettings settings;
    settings.fontSize = kSize;
    settings.horizontal = c.horizontal;
    settings.vertical = c.vertical;
    RichText text = RichText::Parse("ab ");
    TextLayout layout = LayoutText(text, Rect{100, 200, 100, 50}, settings, metrics);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_FLOAT_EQ(layout.characters[0].origin.x, c.x);
    EXPECT_FLOAT_EQ(layout.characters[1].origin.x, c.x + 10);
    EXPECT_FLOAT_EQ(layout.lines[0].box.y, c.lineTop);
    EXPECT_FLOAT_EQ(layout.lines[0].box.width, 20);
    // Baseline: line top + half the line gap (1) + ascent (8).
    EXPECT_FLOAT_EQ(layout.lines[0].baseline, c.lineTop + 9);
    EXPECT_FLOAT_EQ(layout.characters[0].origin.y, c.lineTop + 9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Alignment,
    ::testing::Values(AlignCase{HorizontalAlignment::Left, VerticalAlignment::Top, 100, 200},
                      AlignCase{HorizontalAlignment::Center, VerticalAlignment::Middle, 140, 219},
                      AlignCase{HorizontalAlignment::Right, VerticalAlignment::Bottom, 180, 238}));

TEST(TextLayoutLines, EachLineIsAlignedByItsOwnWidth) {
    static const FixedMetrics metrics;
    TextLayoutSettings settings;
    settings.fontSize = kSize;
    settings.horizontal = HorizontalAlignment::Center;
    RichText text = RichText::Parse("abcd<br>ab");
    TextLayout layout = LayoutText(text, Rect{0, 0, 100, 100}, settings, metrics);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_FLOAT_EQ(layout.lines[0].box.x, 30);
    EXPECT_FLOAT_EQ(layout.lines[1].box.x, 40);
    EXPECT_FLOAT_EQ(layout.characters[5].origin.x, 40);  // the 'a' of "ab"
}

TEST(TextLayoutLines, LineSpacingAndFontSizeScaleTheLines) {
    static const FixedMetrics metrics;
    TextLayoutSettings settings;
    settings.fontSize = 40;  // 20 wide, line height 24
    settings.lineSpacing = 1.5f;
    RichText text = RichText::Parse("ab<br>cd<br>ef");
    TextLayout layout = LayoutText(text, Rect{0, 10, 500, 500}, settings, metrics);
    ASSERT_EQ(layout.lines.size(), 3u);
    EXPECT_FLOAT_EQ(layout.lines[1].box.y, 10 + 36);
    EXPECT_FLOAT_EQ(layout.lines[2].box.y, 10 + 72);
    EXPECT_FLOAT_EQ(layout.lines[2].box.height, 24);
    EXPECT_FLOAT_EQ(layout.characters[1].origin.x, 20);
    EXPECT_FLOAT_EQ(layout.bounds.height, 72 + 24);
    EXPECT_FLOAT_EQ(layout.bounds.width, 40);

    settings.vertical = VerticalAlignment::Bottom;
    layout = LayoutText(text, Rect{0, 10, 500, 500}, settings, metrics);
    EXPECT_FLOAT_EQ(layout.lines[2].box.y + 24, 510);
}

TEST(TextLayoutCharacters, KerningAppliesWithinALineOnly) {
    FixedMetrics metrics;
    metrics.AddKerning(U'A', U'V', -2);
    TextLayoutSettings settings;
    settings.fontSize = kSize;
    RichText text = RichText::Parse("AVA<br>V");
    TextLayout layout = LayoutText(text, Rect{0, 0, 100, 100}, settings, metrics);
    EXPECT_FLOAT_EQ(layout.characters[1].origin.x, 8);
    EXPECT_FLOAT_EQ(layout.characters[2].origin.x, 18);
    EXPECT_FLOAT_EQ(layout.characters[4].origin.x, 0);  // first on its line
    EXPECT_EQ(layout.characters[3].advance, 0);         // the line break takes no room
    EXPECT_FALSE(layout.characters[3].visible);
}

bool Inside(const Rect& inner, const Rect& outer) {
    return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.width >= inner.x + inner.width &&
           outer.y + outer.height >= inner.y + inner.height;
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Every character box of a word lies inside the word's box and inside the
// word's piece on the character's line; characters that belong to no word
// (the comma, the '!') lie outside every piece of every word.
void ExpectWordBoxesCoverTheirCharacters(const RichText& text, const TextLayout& layout) {
    ASSERT_EQ(layout.words.size(), text.Words().size());
    for (size_t k = 0; k < text.Words().size(); ++k) {
        const RichWord& word = text.Words()[k];
        const WordLayout& placed = layout.words[k];
        ASSERT_EQ(placed.pieces.size(), static_cast<size_t>(placed.lastLine - placed.firstLine + 1));
        for (int i = word.firstCharacterIndex; i < word.firstCharacterIndex + word.characterCount; ++i) {
            const CharacterLayout& c = layout.characters[i];
            EXPECT_TRUE(Inside(c.box, placed.box)) << "word " << k << " character " << i;
            EXPECT_TRUE(Inside(c.box, placed.pieces[c.line - placed.firstLine])) << "word " << k << " character " << i;
        }
    }
    for (int i = 0; i < text.CharacterCount(); ++i) {
        if (text.WordOfCharacter(i) || !layout.characters[i].visible) continue;
        for (const WordLayout& word : layout.words) {
            for (const Rect& piece : word.pieces) {
                EXPECT_FALSE(Overlap(layout.characters[i].box, piece)) << "character " << i << " lies in a word";
            }
        }
    }
}

TEST(TextLayoutWords, BoxesCoverTheirCharactersOnEveryLine) {
    RichText text = RichText::Parse("Hello, it's 9am! Let's meet at the e-mail desk.");
    TextLayout layout = Lay(text, 12);
    ASSERT_GT(layout.lines.size(), 2u);
    ExpectWordBoxesCoverTheirCharacters(text, layout);
    // "Hello" spans characters 0..4 exactly: 50 wide, one line high.
    EXPECT_EQ(layout.words[0].box, (Rect{0, 1, 50, 10}));
    EXPECT_EQ(layout.words[0].firstLine, 0);
}

TEST(TextLayoutWords, ACutWordSpansItsLines) {
    RichText text = RichText::Parse("an extraordinarily long word");
    TextLayout layout = Lay(text, 6);
    ExpectWordBoxesCoverTheirCharacters(text, layout);
    const WordLayout& cut = layout.words[1];
    EXPECT_EQ(cut.firstLine, 1);
    EXPECT_EQ(cut.lastLine, 3);  // "extrao|rdinar|ily"
    ASSERT_EQ(cut.pieces.size(), 3u);
    EXPECT_EQ(cut.pieces[0], (Rect{0, 13, 60, 10}));
    EXPECT_EQ(cut.pieces[2], (Rect{0, 37, 30, 10}));
    EXPECT_FLOAT_EQ(cut.box.height, layout.lines[3].box.y + 9 + 2 - (layout.lines[1].box.y + 1));
}

TEST(TextLayoutWords, JapaneseWordBoxesCoverTheirCharacters) {
    // Without spaces a Japanese sentence is one word, over several lines.
    RichText text = RichText::Parse("はい、わかりました。 会議は「10時」です。");
    TextLayout layout = Lay(text, 5);
    ASSERT_EQ(text.WordCount(), 2);
    EXPECT_EQ(layout.words[1].lastLine - layout.words[1].firstLine, 2);
    ExpectWordBoxesCoverTheirCharacters(text, layout);
}

}  // namespace
