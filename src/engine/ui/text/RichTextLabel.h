#pragma once
// A rich-text label ("Text" in scene files): marked-up text (RichText.h)
// laid out in the object's rectangle (TextLayout.h) and drawn glyph by glyph
// with each character's vertex colour, italics sheared, underlines as lines.
//
// Vertex colours live until the text is parsed again: when the text, the
// label colour or the richText flag changes, or on Rebuild(). Layout is
// redone when the rectangle or the settings change and keeps the colours.
//
// Layout() is the layout of the last draw, in canvas units (before the first
// draw: computed from the object's current placement). Words and characters
// are numbered as in RichText, so word k is word k of the line's normalised
// sentence. Rotation is not applied to text; scale changes the font size.
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/ILabel.h"
#include "engine/ui/UiEnums.h"
#include "engine/ui/text/RichText.h"
#include "engine/ui/text/TextLayout.h"
#include "engine/ui/text/TextMetrics.h"

namespace Vell::Engine {

// A word as the script driver's query reports it.
struct LabelWord {
    std::string text;
    Color32 color;  // the vertex colour of its first character
};

class RichTextLabel : public Graphic, public ILabel, public ITextDisplay, public ILayoutElement {
public:
    RichTextLabel() { _color = Color::Black(); }

    const std::string& Text() const { return _text; }
    // Marked-up text (tags are read when RichTextEnabled()).
    void SetText(std::string text);
    float FontSize() const { return _fontSize; }
    // Non-positive or non-finite sizes are refused (logged).
    void SetFontSize(float size);
    TextAnchor Alignment() const { return _alignment; }
    void SetAlignment(TextAnchor alignment) { _alignment = alignment; }
    bool RichTextEnabled() const { return _richText; }
    void SetRichTextEnabled(bool enabled) { _richText = enabled; }
    float LineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float spacing) { _lineSpacing = spacing; }

    // The parsed text with its vertex colours (parsed on demand).
    const RichText& Content() const;
    RichText& Content();
    const std::vector<RichWord>& Words() const { return Content().Words(); }
    int WordCount() const { return Content().WordCount(); }
    bool SetWordColor(int wordIndex, Color32 color) { return Content().SetWordColor(wordIndex, color); }
    std::optional<Color32> CharacterColor(int characterIndex) const { return Content().CharacterColor(characterIndex); }
    bool SetCharacterColor(int characterIndex, Color32 color) {
        return Content().SetCharacterColor(characterIndex, color);
    }
    // Parses the text again: every vertex colour returns to its tag or label colour.
    void Rebuild();

    const TextLayout& Layout() const;
    // The layout in any rectangle, at the label's settings and this font size.
    TextLayout ComputeLayout(const Rect& area, float fontSize) const;
    TextLayoutSettings Settings(float fontSize) const;

    // Words with their colours, in word order.
    std::vector<LabelWord> WordsWithColors() const;

    // The shown text without markup (<br> as '\n').
    std::string VisibleText() const override;
    // Shows the text without interpreting markup, until SetText.
    void SetDisplayedText(const std::string& plainText) override;
    void SetCaret(int characterIndex) override { _caret = characterIndex; }
    int Caret() const { return _caret; }
    Vector2 PreferredSize(float availableWidth) const override;
    void Populate(DrawList& list, const Rect& rect, float alpha) override;

    // The metrics to lay out with; null (the default) is the app's font.
    void SetMetrics(const ITextMetrics* metrics);

    static Color ToColor(Color32 color);
    static Color32 ToColor32(const Color& color);

protected:
    void Awake() override;

private:
    friend void RegisterTextComponents();
    const ITextMetrics& Metrics() const;
    void EnsureParsed() const;
    const TextLayout& CachedLayout(const Rect& area, float fontSize) const;
    void AddUnderlines(DrawList& list, const TextLayout& layout, float alpha) const;
    void AddCaret(DrawList& list, const TextLayout& layout, float alpha) const;

    // Scene fields.
    std::string _text;
    float _fontSize = 32;
    TextAnchor _alignment = TextAnchor::UpperLeft;
    bool _richText = true;
    float _lineSpacing = 1;

    bool _literal = false;  // set by SetDisplayedText
    int _caret = -1;
    const ITextMetrics* _metrics = nullptr;

    // Parse cache: the inputs it was made from.
    mutable RichText _content;
    mutable bool _parsed = false;
    mutable std::string _parsedText;
    mutable Color _parsedColor;
    mutable bool _parsedTags = true;
    mutable unsigned _generation = 0;

    // Layout cache.
    struct LayoutKey {
        Rect area;
        TextLayoutSettings settings;
        unsigned generation = 0;
        const ITextMetrics* metrics = nullptr;
    };
    mutable TextLayout _layout;
    mutable LayoutKey _layoutKey;
    mutable bool _layoutValid = false;
    bool _drawn = false;
    Rect _drawnRect;
    float _drawnSize = 0;
};

}  // namespace Vell::Engine
