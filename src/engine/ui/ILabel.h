#pragma once
// Interfaces that text components implement so that widgets and the input
// layer can work with them without knowing how they lay text out.
//
//   ILabel        the plain text a label shows (markup removed); used to find
//                 a button by its visible label and to ask whether some label
//                 shows a text.
//   ITextDisplay  a label whose text can be replaced by plain text (the input
//                 field shows what is typed through one).
//   ILayoutElement a component that knows the size it would like (labels);
//                 layout groups and content-size fitters ask it.
#include <string>

#include "engine/core/Types.h"

namespace Vell::Engine {

class ILabel {
public:
    virtual ~ILabel() = default;
    virtual std::string VisibleText() const = 0;
};

class ITextDisplay {
public:
    virtual ~ITextDisplay() = default;
    // Shows this text as it stands (no markup is interpreted).
    virtual void SetDisplayedText(const std::string& plainText) = 0;
    // Where to show a text caret, in characters (code points) from the
    // start of the displayed text; -1 hides it. Optional.
    virtual void SetCaret(int /*characterIndex*/) {}
    // A highlighted selection, characters [start, end) of the displayed text; start == end shows none. Optional.
    virtual void SetSelection(int /*start*/, int /*end*/) {}
    // An input-method composition, characters [start, end), shown underlined; start == end shows none. Optional.
    virtual void SetComposition(int /*start*/, int /*end*/) {}
    // The caret position (0 .. character count) nearest to a canvas point, as
    // last laid out; -1 when the display cannot tell.
    virtual int CaretIndexAt(Vector2 /*canvasPoint*/) const { return -1; }
};

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    // The preferred size in canvas units; the height may depend on the width
    // available (wrapping text). A negative value means "no preference".
    virtual Vector2 PreferredSize(float availableWidth) const = 0;
};

}  // namespace Vell::Engine
