#pragma once
// One line of plain text (no markup), drawn glyph by glyph with the app's
// font: a simple label, and what an input field shows its text and
// placeholder with. Text wider than the rectangle is clipped to it; when a
// caret is shown, the text shifts so that the caret stays in view. As an
// input field's display it also shows a selection (a tinted band behind the
// characters) and an input-method composition (underlined).
// Rotation is not applied to text; scale changes the font size.
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/ILabel.h"
#include "engine/ui/UiEnums.h"

namespace Vell::Engine {

class TextLine : public Graphic, public ILabel, public ITextDisplay, public ILayoutElement {
public:
    TextLine() { _color = Color::Black(); }

    const std::string& Text() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size > 0 ? size : 1; }
    void SetAlignment(TextAnchor alignment) { _alignment = alignment; }
    int Caret() const { return _caret; }

    std::string VisibleText() const override { return _text; }
    void SetDisplayedText(const std::string& plainText) override { _text = plainText; }
    void SetCaret(int characterIndex) override { _caret = characterIndex; }
    void SetSelection(int start, int end) override { _selection = {start, end}; }
    void SetComposition(int start, int end) override { _composition = {start, end}; }
    std::pair<int, int> Selection() const { return _selection; }
    std::pair<int, int> CompositionRange() const { return _composition; }
    // From the placement of the last draw (before it: the current placement).
    int CaretIndexAt(Vector2 canvasPoint) const override;
    Vector2 PreferredSize(float availableWidth) const override;
    void Populate(DrawList& list, const Rect& rect, float alpha) override;

    // Width of the text at a font size, in canvas units.
    static float MeasureWidth(const std::u32string& text, float fontSize);

private:
    friend void RegisterUiComponents();
    std::string _text;
    float _fontSize = 32;
    TextAnchor _alignment = TextAnchor::MiddleLeft;
    int _caret = -1;
    std::pair<int, int> _selection{0, 0};
    std::pair<int, int> _composition{0, 0};

    // Where the text stands in a rectangle: the pens from its left edge.
    struct Geometry {
        std::vector<float> pens;
        float left = 0, top = 0, lineHeight = 0, size = 0;
        bool overflow = false;
    };
    Geometry Arrange(const Rect& rect, float size) const;
    bool _drawn = false;
    Rect _drawnRect;
    float _drawnSize = 0;
};

}  // namespace Vell::Engine
