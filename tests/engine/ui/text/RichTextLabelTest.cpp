/*
 * Checks how a RichTextLabel turns tagged text into glyphs, underlines, a caret and a layout, and
 * how scene files fill its fields. The label tests draw into a DrawList and pick out commands by
 * type. They use FixedMetrics, where a character is half the font size wide, so at size 20 each
 * one takes 10 units and positions can be worked out by hand. Scene tests build from JSON and
 * attach the scene to the world before looking the label up. The last test uses the installed font
 * and checks relations instead of exact positions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FixedMetrics.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/render/Font.h"
#include "engine/ui/text/FontTextMetrics.h"
#include "engine/ui/text/RichTextLabel.h"
#include "engine/ui/text/TextChars.h"
#include "engine/ui/text/TextRegistration.h"

using namespace Vell::Engine;
using Vell::Engine::Testing::FixedMetrics;

namespace {

// Picks the commands of one type and keeps their drawing order. The result holds copies, so it may
// be taken from the temporary list that Draw returns.
template <class T>
std::vector<T> CommandsOf(const DrawList& list) {
    std::vector<T> out;
    for (const auto& command : list.Commands()) {
        if (auto* typed = std::get_if<T>(&command)) out.push_back(*typed);
    }
    return out;
}

// Compares with float tolerance, because values such as 9 + 0.12 * 20 are not exact in binary.
void ExpectPoint(Vector2 actual, Vector2 expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
}

const Color32 kRed{255, 0, 0, 255};
const Color32 kBlue{0, 0, 255, 255};

class Label : public ::testing::Test {
protected:
    // The label gets a pointer to the fixture's metrics, so labels made in one test share the same
    // character widths.
    RichTextLabel& MakeLabel(const std::string& text, float fontSize = 20) {
        RichTextLabel& label = world.CreateObject("Label").AddComponent<RichTextLabel>();
        label.SetMetrics(&metrics);
        label.SetText(text);
        label.SetFontSize(fontSize);
        return label;
    }
    // Drawing also sets what Layout returns afterwards. The default rectangle is 500 wide, room
    // for 50 characters at size 20, so the short texts here do not wrap unless a test passes a
    // narrower one.
    DrawList Draw(RichTextLabel& label, Rect rect = {0, 0, 500, 100}, float alpha = 1) {
        DrawList list;
        label.Populate(list, rect, alpha);
        return list;
    }
    World world;
    FixedMetrics metrics;
};

TEST_F(Label, DrawsEachVisibleCharacterWithItsVertexColourTimesAlpha) {
    RichTextLabel& label = MakeLabel("<i>Hi</i> <color=#FF0000>there</color>");
    DrawList list = Draw(label, {10, 20, 500, 100}, 0.5f);
    auto glyphs = CommandsOf<DrawGlyph>(list);
    ASSERT_EQ(glyphs.size(), 7u);  // the space draws nothing
    EXPECT_EQ(glyphs[0].codepoint, U'H');
    EXPECT_EQ(glyphs[0].style, FontStyle::Italic);
    EXPECT_EQ(glyphs[2].style, FontStyle::Regular);
    EXPECT_FLOAT_EQ(glyphs[0].pixelSize, 20);
    // The rectangle starts at (10, 20). Ascent and descent take 10 of the line height of 12, and
    // half of the remaining 2 goes above, so the baseline lies 1 + 8 = 9 below the top, at 29.
    EXPECT_EQ(glyphs[0].baseline, (Vector2{10, 29}));
    // The space draws no glyph but still takes its width, so 't' is glyph 2 yet character 3: 10 +
    // 3 * 10 = 40.
    EXPECT_EQ(glyphs[2].baseline, (Vector2{40, 29}));  // 't' after "Hi "
    EXPECT_EQ(glyphs[0].color, (Color{0, 0, 0, 0.5f}));
    EXPECT_EQ(glyphs[2].color, (Color{1, 0, 0, 0.5f}));

    // Word 0 is "Hi". Its new colour replaces the label's black, while the red of the tag on the
    // other word is untouched.
    ASSERT_TRUE(label.SetWordColor(0, kBlue));
    glyphs = CommandsOf<DrawGlyph>(Draw(label));
    EXPECT_EQ(glyphs[0].color, (Color{0, 0, 1, 1}));
    EXPECT_EQ(glyphs[1].color, (Color{0, 0, 1, 1}));
    EXPECT_EQ(glyphs[2].color, (Color{1, 0, 0, 1}));
}

TEST_F(Label, UnderlinesRunsOfUnderlinedCharactersPerLineAndColour) {
    RichTextLabel& label = MakeLabel("<u>take care</u> of <u>it</u>");
    auto lines = CommandsOf<DrawLine>(Draw(label));
    // The space inside "take care" belongs to the underlined run, so the run is one line and not
    // one per word.
    ASSERT_EQ(lines.size(), 2u);
    // Baseline 9, 12% of the size below it; "take care" is 90 wide.
    ExpectPoint(lines[0].from, {0, 11.4f});
    ExpectPoint(lines[0].to, {90, 11.4f});
    // "take care of " has 13 characters, so "it" runs from 130 to 150.
    EXPECT_EQ(lines[1].from.x, 130);
    EXPECT_EQ(lines[1].to.x, 150);
    EXPECT_EQ(lines[0].color, Color::Black());

    // Underlines keep the colour of their tags: a word recoloured or faded out
    // by code (a blank word at a hard level) still shows its line.
    label.SetWordColor(1, kRed);
    label.SetWordColor(0, Color32{0, 0, 0, 0});
    lines = CommandsOf<DrawLine>(Draw(label));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].to.x, 90);
    EXPECT_EQ(lines[0].color, Color::Black());

    // A colour tag inside the underline splits it by colour.
    RichTextLabel& tagged = MakeLabel("<u>take <color=#FF0000>care</color></u>");
    lines = CommandsOf<DrawLine>(Draw(tagged));
    ASSERT_EQ(lines.size(), 2u);
    // The underlined space before the colour tag belongs to the first colour. The black part is
    // five characters long and meets the red part at 50.
    EXPECT_EQ(lines[0].to.x, 50);
    EXPECT_EQ(lines[1].from.x, 50);
    EXPECT_EQ(lines[1].color, (Color{1, 0, 0, 1}));

    // Wrapped: each line is underlined up to its last character, not its trailing space.
    lines = CommandsOf<DrawLine>(Draw(label, {0, 0, 60, 100}));
    ASSERT_GE(lines.size(), 2u);
    ExpectPoint(lines[0].from, {0, 11.4f});
    ExpectPoint(lines[0].to, {40, 11.4f});
    ExpectPoint(lines[1].from, {0, 23.4f});
}

TEST_F(Label, VertexColoursSurviveRelayoutButNotANewText) {
    RichTextLabel& label = MakeLabel("one two");
    label.SetWordColor(1, kRed);
    // Seven characters need 70 units, so at 30 the text breaks after "one". Character 4 is the 't'
    // of "two", and its colour must not depend on the line it falls on.
    Draw(label, {0, 0, 30, 100});  // wraps
    EXPECT_EQ(label.CharacterColor(4), kRed);
    EXPECT_EQ(label.Layout().lines.size(), 2u);
    Draw(label, {0, 0, 500, 100});
    EXPECT_EQ(label.Layout().lines.size(), 1u);
    EXPECT_EQ(label.CharacterColor(4), kRed);

    // Rebuild, like a new text, brings back the colours that parsing gives, so colours set by code
    // must be applied again afterwards.
    label.Rebuild();
    EXPECT_EQ(label.CharacterColor(4), (Color32{0, 0, 0, 255}));
    label.SetWordColor(1, kRed);
    label.SetText("one two three");
    EXPECT_EQ(label.CharacterColor(4), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(label.WordCount(), 3);
    label.SetColor(Color{0, 1, 0, 1});
    EXPECT_EQ(label.CharacterColor(0), (Color32{0, 255, 0, 255}));
}

TEST_F(Label, LayoutIsThatOfTheLastDrawInCanvasUnits) {
    RichTextLabel& label = MakeLabel("ab cd");
    label.SetAlignment(TextAnchor::MiddleCenter);
    Draw(label, {100, 100, 200, 50});
    const TextLayout& layout = label.Layout();
    ASSERT_EQ(layout.words.size(), 2u);
    EXPECT_FLOAT_EQ(layout.words[0].box.x, 175);  // 50 wide, centred in 200
    EXPECT_FLOAT_EQ(layout.lines[0].box.y, 119);   // 12 high, centred in 50
}

TEST_F(Label, TheLayoutBeforeAnyDrawUsesTheObjectsPlacement) {
    RichTextLabel& label = MakeLabel("ab");
    RectTransform& rect = label.Owner().Rect();
    rect.anchorMin = rect.anchorMax = {0, 0};
    rect.pivot = {0, 0};
    rect.anchoredPosition = {30, 40};
    rect.sizeDelta = {200, 50};
    // No draw has happened, so the rectangle comes from the object's transform. The origin lies on
    // the baseline, 40 + 9 = 49.
    EXPECT_EQ(label.Layout().characters[0].origin, (Vector2{30, 49}));
}

TEST_F(Label, VisibleTextAndWordsWithColours) {
    RichTextLabel& label = MakeLabel("<u>Hello</u>, it's <br>9am!");  // a space separates words, a <br> does not
    EXPECT_EQ(label.VisibleText(), "Hello, it's \n9am!");
    // The word index counts words and not characters. Punctuation at a word's ends belongs to no
    // word, which is why "9am" comes back without its '!'.
    label.SetWordColor(2, kRed);
    auto words = label.WordsWithColors();
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].text, "Hello");
    EXPECT_EQ(words[1].text, "it's");
    EXPECT_EQ(words[2].text, "9am");
    EXPECT_EQ(words[2].color, kRed);
    EXPECT_EQ(words[0].color, (Color32{0, 0, 0, 255}));

    // Switching the option interprets the source text again, so the tags turn into visible
    // characters.
    label.SetRichTextEnabled(false);
    EXPECT_EQ(label.VisibleText(), "<u>Hello</u>, it's <br>9am!");
}

TEST_F(Label, DisplayedTextIsShownWithoutMarkupUntilTextIsSetAgain) {
    RichTextLabel& label = MakeLabel("");
    // Shows text literally without touching the rich text option, so the next SetText reads tags
    // again.
    label.SetDisplayedText("<u>typed</u>");
    EXPECT_EQ(label.VisibleText(), "<u>typed</u>");
    EXPECT_TRUE(CommandsOf<DrawLine>(Draw(label)).empty());
    label.SetText("<u>typed</u>");
    EXPECT_EQ(label.VisibleText(), "typed");
}

TEST_F(Label, CaretStandsBeforeItsCharacterOrAfterTheLast) {
    RichTextLabel& label = MakeLabel("abc");
    // The caret is the one quad the label draws. Position 1 stands before 'b' at x 10, position 3
    // equals the length and stands after 'c' at 30, and -1 draws none.
    label.SetCaret(1);
    auto quads = CommandsOf<DrawQuad>(Draw(label));
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].rect.x, 10);
    EXPECT_FLOAT_EQ(quads[0].rect.height, 12);
    label.SetCaret(3);
    EXPECT_FLOAT_EQ(CommandsOf<DrawQuad>(Draw(label))[0].rect.x, 30);
    label.SetCaret(-1);
    EXPECT_TRUE(CommandsOf<DrawQuad>(Draw(label)).empty());
}

TEST_F(Label, PreferredSizeWrapsAtTheAvailableWidth) {
    RichTextLabel& label = MakeLabel("Hello world");
    // A negative width means no limit: 11 characters give 110.
    EXPECT_EQ(label.PreferredSize(-1), (Vector2{110, 12}));
    // The width is that of the longest line without the space at the break, here 50, and not the
    // available 60.
    EXPECT_EQ(label.PreferredSize(60), (Vector2{50, 24}));
    label.SetLineSpacing(2);
    // Spacing widens the step between lines but not the first line: 12 + 2 * 12 = 36. An empty
    // text still keeps the height of one line.
    EXPECT_EQ(label.PreferredSize(60), (Vector2{50, 36}));
    label.SetText("");
    EXPECT_EQ(label.PreferredSize(-1), (Vector2{0, 12}));
}

TEST_F(Label, BadFontSizesAreRefusedAndNothingIsDrawnAtZeroScale) {
    RichTextLabel& label = MakeLabel("abc");
    Log::SetStderrEnabled(false);
    label.SetFontSize(-3);
    // NaN needs a case of its own, because every ordered comparison with it is false and a plain
    // check for "zero or less" would let it through.
    label.SetFontSize(std::nanf(""));
    Log::SetStderrEnabled(true);
    EXPECT_FLOAT_EQ(label.FontSize(), 20);
    label.SetPlacement(GraphicPlacement{0, {0.5f, 0.5f}, {0, 0}});
    // A zero scale must yield an empty command list, not glyphs of size 0.
    EXPECT_EQ(Draw(label).Size(), 0u);
}

TEST_F(Label, ScaleChangesTheFontSize) {
    RichTextLabel& label = MakeLabel("ab");
    label.SetPlacement(GraphicPlacement{0, {0.5f, 0.5f}, {2, 2}});
    auto glyphs = CommandsOf<DrawGlyph>(Draw(label));
    ASSERT_EQ(glyphs.size(), 2u);
    // The scale is applied to the font size before layout, so the advance grows too: at 40 a
    // character is 20 wide and 'b' starts at 20.
    EXPECT_FLOAT_EQ(glyphs[0].pixelSize, 40);
    EXPECT_FLOAT_EQ(glyphs[1].baseline.x, 20);
}

class TextScene : public ::testing::Test {
protected:
    // The loader has to know the type name "Text" before any scene here is built.
    static void SetUpTestSuite() { RegisterTextComponents(); }
    // Builds a one-object scene whose object carries a Text with these fields.
    std::unique_ptr<Scene> Build(Json fields, std::string& error) {
        // The fields are passed by value, so adding the type does not alter the caller's object.
        fields["type"] = "Text";
        Json document = {{"objects", Json::array({{{"name", "Label"}, {"components", Json::array({fields})}}})}};
        // The document exists in memory only. The file name given here is what error messages
        // quote.
        return SceneLoader(world).BuildScene("Labels", document, "Labels.json", error);
    }
    World world;
};

TEST_F(TextScene, ReadsEveryFieldFromSceneFiles) {
    std::string error;
    auto scene = Build({{"text", "<u>Hi</u> there"},
                        {"fontSize", 24},
                        {"color", "#F08000"},
                        {"alignment", "LowerRight"},
                        {"richText", false},
                        {"lineSpacing", 1.5},
                        {"raycastTarget", false}},
                       error);
    ASSERT_NE(scene, nullptr) << error;
    world.AttachBuiltScene(std::move(scene));
    RichTextLabel* label = world.Find("Label")->GetComponent<RichTextLabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text(), "<u>Hi</u> there");
    EXPECT_FLOAT_EQ(label->FontSize(), 24);
    // Six digits in the file mean full alpha, so the colour is written back with FF at the end.
    EXPECT_EQ(label->GetColor().ToHex(), "#F08000FF");
    EXPECT_EQ(label->Alignment(), TextAnchor::LowerRight);
    EXPECT_FALSE(label->RichTextEnabled());
    EXPECT_FLOAT_EQ(label->LineSpacing(), 1.5f);
    EXPECT_FALSE(label->RaycastTarget());
    EXPECT_EQ(label->VisibleText(), "<u>Hi</u> there");
    EXPECT_EQ(label->CharacterColor(0), (Color32{0xF0, 0x80, 0x00, 0xFF}));
    ASSERT_NE(label->TypeInfo(), nullptr);
    // Scene files use the registered name "Text", which differs from the class name.
    EXPECT_EQ(label->TypeInfo()->Name(), "Text");
}

TEST_F(TextScene, RejectsBadFieldValuesNamingTheFileAndPath) {
    std::string error;
    EXPECT_EQ(Build({{"alignment", "Sideways"}}, error), nullptr);
    EXPECT_NE(error.find("Labels.json"), std::string::npos) << error;
    EXPECT_NE(error.find("alignment"), std::string::npos) << error;
    EXPECT_EQ(Build({{"fontSize", "big"}}, error), nullptr);
    EXPECT_NE(error.find("fontSize"), std::string::npos) << error;
}

TEST_F(TextScene, ANonPositiveFontSizeFromASceneFallsBackWhenAwake) {
    std::string error;
    // Building accepts a size of 0. The replacement by 32 takes place once the scene is attached,
    // which is why the log is silenced around that step and not here.
    auto scene = Build({{"text", "x"}, {"fontSize", 0}}, error);
    ASSERT_NE(scene, nullptr) << error;
    Log::SetStderrEnabled(false);
    world.AttachBuiltScene(std::move(scene));
    Log::SetStderrEnabled(true);
    EXPECT_FLOAT_EQ(world.Find("Label")->GetComponent<RichTextLabel>()->FontSize(), 32);
}

// With the app's font: English and Japanese lay out inside the width, Japanese
// punctuation never starts a line, and word boxes run left to right.
TEST(LabelWithTheAppFont, WrapsEnglishAndJapaneseWithinTheWidth) {
    if (!Font::Default().IsLoaded()) GTEST_SKIP() << "Noto Sans CJK JP is not installed";
    const ITextMetrics& metrics = FontTextMetrics::Default();
    RichText text = RichText::Parse(
        "Hello, it's 9am! 会議は「十時」から始まります。資料を準備してください、よろしくお願いします。");
    TextLayoutSettings settings;
    settings.fontSize = 32;
    const float width = 300;
    TextLayout layout = LayoutText(text, Rect{0, 0, width, 1000}, settings, metrics);
    // Without several lines the checks in the loop would prove nothing about wrapping.
    ASSERT_GE(layout.lines.size(), 3u);
    for (const LineLayout& line : layout.lines) {
        EXPECT_LE(line.box.width, width + 0.01f);
        // Lines refer to characters by index into the parsed text, so the last one is at first +
        // count - 1.
        char32_t first = text.Characters()[line.firstCharacter].codepoint;
        EXPECT_FALSE(TextChars::IsLineStartProhibited(first)) << "line starts with a closing mark";
        char32_t last = text.Characters()[line.firstCharacter + line.characterCount - 1].codepoint;
        EXPECT_FALSE(TextChars::IsLineEndProhibited(last)) << "line ends with an opening bracket";
    }
    EXPECT_GT(metrics.Advance(U'会', 32), metrics.Advance(U'i', 32));
    // Layout words and parsed words are parallel, so one index serves for both.
    ASSERT_EQ(layout.words.size(), text.Words().size());
    EXPECT_EQ(text.WordText(2), "9am");
    EXPECT_LT(layout.words[0].box.x + layout.words[0].box.width, layout.words[1].box.x);
    EXPECT_GT(layout.words[0].box.height, 32 * 0.8f);
}

}  // namespace
