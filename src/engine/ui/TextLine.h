#pragma once
// One line of plain text (no markup), drawn glyph by glyph with the app's
// font: a simple label, and what an input field shows its text and
// placeholder with. Text wider than the rectangle is clipped to it; when a
// caret is shown, the text shifts so that the caret stays in view.
// Rotation is not applied to text; scale changes the font size.
#include <string>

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
};

}  // namespace Vell::Engine
