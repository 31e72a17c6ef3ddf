/*
 * Turns a marked-up string into glyphs, underlines and a caret on a draw list. Setters mostly just
 * store their inputs; reading the content or drawing then compares them with those last used.
 * EnsureParsed parses again when the text, the label colour or tag reading differs, and
 * CachedLayout lays out again when the parse generation, area, settings or metrics differ.
 * Populate records the rectangle and size it draws with, and Layout answers from those afterwards.
 * The caches are mutable, so even const calls may replace the parsed text and the layout.
 */
#include "engine/ui/text/RichTextLabel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/text/FontTextMetrics.h"
#include "engine/ui/text/TextChars.h"

namespace Vell::Engine {

namespace {

// Part of the layout cache check: a setting that affects layout but is not compared here would
// leave an old layout in use after it changes.
bool SameSettings(const TextLayoutSettings& a, const TextLayoutSettings& b) {
    return a.fontSize == b.fontSize && a.lineSpacing == b.lineSpacing && a.horizontal == b.horizontal &&
           a.vertical == b.vertical && a.wrap == b.wrap;
}

std::string Excerpt(const std::string& text) {
    constexpr size_t kMax = 40;
    if (text.size() <= kMax) return text;
    // Backs up over UTF-8 continuation bytes so that no character is cut in half. If a three-byte
    // character starts at byte 39, the cut moves from 40 to 39 and the whole character is dropped.
    size_t cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "...";
}

// Underlines sit this far below the baseline and are this thick (font-size fractions).
constexpr float kUnderlineOffset = 0.12f;
constexpr float kUnderlineThickness = 0.05f;

}  // namespace

Color RichTextLabel::ToColor(Color32 c) {
    return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f, static_cast<float>(c.b) / 255.0f,
            static_cast<float>(c.a) / 255.0f};
}

Color32 RichTextLabel::ToColor32(const Color& c) {
    // The tests run before rounding, so NaN and negatives give 0 and anything from 1 up gives 255,
    // with no out-of-range cast. Between them, 0.5 becomes 127.5 and rounds to 128.
    auto channel = [](float v) {
        if (!(v > 0)) return uint8_t{0};
        if (v >= 1) return uint8_t{255};
        return static_cast<uint8_t>(std::lround(v * 255.0f));
    };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

void RichTextLabel::Awake() {
    // Covers a size that reached the field without going through SetFontSize, which has its own
    // check.
    if (!(std::isfinite(_fontSize) && _fontSize > 0)) {
        Log::Warning("Text '" + Owner().Name() + "': font size " + std::to_string(_fontSize) +
                     " is not a positive number; using 32");
        _fontSize = 32;
    }
}

// Nothing is parsed here; the next read of the content notices the difference. Setting the same
// text again therefore keeps the vertex colours, unless clearing _literal turns tag reading back
// on.
void RichTextLabel::SetText(std::string text) {
    _text = std::move(text);
    _literal = false;
}

void RichTextLabel::SetFontSize(float size) {
    if (!(std::isfinite(size) && size > 0)) {
        Log::Warning("Text: font size " + std::to_string(size) + " refused; it must be a positive number");
        return;
    }
    _fontSize = size;
}

// Overrides tag reading without touching _richText, so that flag applies again after the next
// SetText. Until then "<u>" shows as three characters.
void RichTextLabel::SetDisplayedText(const std::string& plainText) {
    _text = plainText;
    _literal = true;
}

void RichTextLabel::SetMetrics(const ITextMetrics* metrics) {
    _metrics = metrics;
    // The cache key compares only the address, so metrics changed in place, or new ones at the
    // same address, would otherwise match the old layout. The pointer is not owned and must stay
    // valid while the label uses it.
    _layoutValid = false;
}

const ITextMetrics& RichTextLabel::Metrics() const {
    return _metrics ? *_metrics : static_cast<const ITextMetrics&>(FontTextMetrics::Default());
}

void RichTextLabel::EnsureParsed() const {
    bool tags = _richText && !_literal;
    // Replacing _content discards vertex colours set by code, so it happens only when an input
    // differs or Rebuild has cleared _parsed.
    if (_parsed && _parsedText == _text && _parsedColor == _color && _parsedTags == tags) return;
    _content = RichText::Parse(_text, ToColor32(_color), tags);
    if (_content.HadInvalidUtf8()) {
        Log::Warning("Text: invalid UTF-8 in \"" + Excerpt(_content.PlainText()) + "\"; bad bytes shown as U+FFFD");
    }
    _parsed = true;
    _parsedText = _text;
    _parsedColor = _color;
    _parsedTags = tags;
    // Puts layouts of the earlier content out of date. Changing vertex colours leaves this number
    // alone, so recolouring a word does not cause a new layout.
    ++_generation;
}

const RichText& RichTextLabel::Content() const {
    EnsureParsed();
    return _content;
}

RichText& RichTextLabel::Content() {
    EnsureParsed();
    return _content;
}

void RichTextLabel::Rebuild() {
    _parsed = false;
    EnsureParsed();
}

std::string RichTextLabel::VisibleText() const { return Content().PlainText(); }

std::vector<LabelWord> RichTextLabel::WordsWithColors() const {
    const RichText& content = Content();
    std::vector<LabelWord> words;
    words.reserve(content.Words().size());
    for (int k = 0; k < content.WordCount(); ++k) {
        const RichWord& word = content.Words()[k];
        words.push_back(LabelWord{content.WordText(k), content.Characters()[word.firstCharacterIndex].color});
    }
    return words;
}

TextLayoutSettings RichTextLabel::Settings(float fontSize) const {
    Vector2 fraction = AnchorFraction(_alignment);
    TextLayoutSettings settings;
    settings.fontSize = fontSize;
    settings.lineSpacing = _lineSpacing;
    // The fractions are compared exactly with 0 and 1, here and for the vertical setting; any
    // other value means centred.
    settings.horizontal = fraction.x == 0    ? HorizontalAlignment::Left
                          : fraction.x == 1 ? HorizontalAlignment::Right
                                            : HorizontalAlignment::Center;
    settings.vertical = fraction.y == 0    ? VerticalAlignment::Top
                        : fraction.y == 1 ? VerticalAlignment::Bottom
                                          : VerticalAlignment::Middle;
    return settings;
}

TextLayout RichTextLabel::ComputeLayout(const Rect& area, float fontSize) const {
    return LayoutText(Content(), area, Settings(fontSize), Metrics());
}

const TextLayout& RichTextLabel::CachedLayout(const Rect& area, float fontSize) const {
    // Parsing comes first because it may raise _generation, which the check below compares, and
    // because _content is then read directly.
    EnsureParsed();
    TextLayoutSettings settings = Settings(fontSize);
    const ITextMetrics* metrics = &Metrics();
    if (_layoutValid && _layoutKey.area == area && SameSettings(_layoutKey.settings, settings) &&
        _layoutKey.generation == _generation && _layoutKey.metrics == metrics) {
        return _layout;
    }
    _layout = LayoutText(_content, area, settings, *metrics);
    _layoutKey = LayoutKey{area, settings, _generation, metrics};
    _layoutValid = true;
    return _layout;
}

const TextLayout& RichTextLabel::Layout() const {
    // After a draw the recorded size is used even if SetFontSize has changed it since, while new
    // text is picked up at once because CachedLayout parses.
    if (_drawn) return CachedLayout(_drawnRect, _drawnSize);
    RectPlacement placement = ResolvePlacement(Owner());
    return CachedLayout(placement.DrawRect(), _fontSize * placement.Scale().y);
}

// Measures at the unscaled font size through LayoutText directly, so the layout kept for drawing
// is untouched. A negative width means no wrapping; 0 or more is the wrap limit. A layout without
// lines still asks for one line's height, with no width.
Vector2 RichTextLabel::PreferredSize(float availableWidth) const {
    TextLayoutSettings settings = Settings(_fontSize);
    settings.wrap = availableWidth >= 0;
    Rect area{0, 0, std::max(0.0f, availableWidth), 0};
    settings.horizontal = HorizontalAlignment::Left;
    settings.vertical = VerticalAlignment::Top;
    TextLayout layout = LayoutText(Content(), area, settings, Metrics());
    if (layout.lines.empty()) return {0, layout.lineHeight};
    return {layout.bounds.width, layout.bounds.height};
}

void RichTextLabel::Populate(DrawList& list, const Rect& rect, float alpha) {
    float size = _fontSize * Placement().scale.y;
    // Returns before the drawn values are recorded, so Layout keeps answering for the last draw
    // that had a usable size.
    if (!(std::isfinite(size) && size > 0)) return;
    _drawn = true;
    // Must be set before AddCaret runs, which places the caret of an empty text from this
    // rectangle.
    _drawnRect = rect;
    _drawnSize = size;
    const TextLayout& layout = CachedLayout(rect, size);
    const auto& characters = _content.Characters();
    for (size_t i = 0; i < characters.size(); ++i) {
        const RichCharacter& character = characters[i];
        // Characters and layout entries share one index, because CachedLayout laid out this same
        // _content.
        if (!layout.characters[i].visible) continue;
        Color color = Tinted(ToColor(character.color), alpha);
        if (color.a <= 0) continue;
        list.Add(DrawGlyph{character.codepoint, size, character.italic ? FontStyle::Italic : FontStyle::Regular,
                           layout.characters[i].origin, color});
    }
    AddUnderlines(list, layout, alpha);
    if (_caret >= 0) AddCaret(list, layout, alpha);
}

// One line per run of underlined characters that share a line and a tag
// colour; white space at a line's end is not underlined. Underlines take the
// colour of their tags, not the characters' vertex colours, so a word faded
// out or recoloured by code keeps its line (a blank stays visible as a line).
void RichTextLabel::AddUnderlines(DrawList& list, const TextLayout& layout, float alpha) const {
    const auto& characters = _content.Characters();
    float offset = layout.fontSize * kUnderlineOffset;
    // At size 32 the line is 1.6 thick and sits 3.84 below the baseline; at size 16 the computed
    // 0.8 is raised to 1.
    float thickness = std::max(1.0f, layout.fontSize * kUnderlineThickness);
    for (const LineLayout& line : layout.lines) {
        int end = line.firstCharacter + line.characterCount;
        while (end > line.firstCharacter) {
            char32_t c = characters[end - 1].codepoint;
            if (!TextChars::IsBreakingSpace(c) && !TextChars::IsZeroWidth(c)) break;
            --end;
        }
        int runStart = -1;
        // Draws the run from runStart up to, but not including, runEnd and then closes it; with no
        // run open it does nothing, so callers need not check. The line reaches from the first
        // character's origin to the end of the last one's advance, which also covers spaces inside
        // the run.
        auto flush = [&](int runEnd) {
            if (runStart < 0) return;
            const CharacterLayout& first = layout.characters[runStart];
            const CharacterLayout& last = layout.characters[runEnd - 1];
            Color color = Tinted(ToColor(characters[runStart].styleColor), alpha);
            if (color.a > 0) {
                float y = line.baseline + offset;
                list.Add(DrawLine{{first.origin.x, y}, {last.origin.x + last.advance, y}, thickness, color});
            }
            runStart = -1;
        };
        for (int i = line.firstCharacter; i < end; ++i) {
            if (!characters[i].underline) {
                flush(i);
                continue;
            }
            // A colour change closes the run and the next statement opens a new one at the same
            // character: with "ab" red and "cd" blue, flush(2) draws "ab" and the run restarts at
            // 2.
            if (runStart >= 0 && !(characters[i].styleColor == characters[runStart].styleColor)) flush(i);
            if (runStart < 0) runStart = i;
        }
        flush(end);
    }
}

void RichTextLabel::AddCaret(DrawList& list, const TextLayout& layout, float alpha) const {
    if (layout.lines.empty() && layout.lineHeight <= 0) return;
    Color color = Tinted(_color, alpha);
    if (color.a <= 0) return;
    int count = static_cast<int>(layout.characters.size());
    // An index past the text, such as 9 in a text of 5, stands after the last character.
    int caret = std::min(_caret, count);
    float x = 0;
    float top = 0;
    if (layout.lines.empty()) {
        // No text: the caret stands where an empty line would start.
        x = _drawnRect.x + _drawnRect.width * AnchorFraction(_alignment).x;
        // In a rectangle 50 high with a line height of 40, a middle anchor puts the caret 5 below
        // the top edge.
        top = _drawnRect.y + (_drawnRect.height - layout.lineHeight) * AnchorFraction(_alignment).y;
    } else if (caret < count) {
        const CharacterLayout& character = layout.characters[caret];
        x = character.origin.x;
        top = layout.lines[character.line].box.y;
    } else {
        const LineLayout& line = layout.lines.back();
        // A last line without characters has no advance to stand after, so the caret takes the
        // line's left edge.
        if (line.characterCount == 0) {
            x = line.box.x;
        } else {
            const CharacterLayout& last = layout.characters[count - 1];
            x = last.origin.x + last.advance;
        }
        top = line.box.y;
    }
    float width = std::max(1.0f, layout.fontSize * 0.06f);
    list.Add(DrawQuad{Rect{x, top, width, layout.lineHeight}, color});
}

}  // namespace Vell::Engine
