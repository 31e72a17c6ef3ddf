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
};

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    // The preferred size in canvas units; the height may depend on the width
    // available (wrapping text). A negative value means "no preference".
    virtual Vector2 PreferredSize(float availableWidth) const = 0;
};

}  // namespace Vell::Engine
