#pragma once
// The desktop's clipboard and input-method placement through SDL (they need
// SDL's video subsystem, so only with a window).
#include <functional>

#include "engine/core/Clipboard.h"
#include "engine/core/TextInputArea.h"
#include "engine/render/CanvasMapping.h"

namespace Vell::Engine {

class SdlClipboard : public IClipboard {
public:
    std::string GetText() override;
    void SetText(const std::string& utf8) override;
};

// Places the input method's candidate window under the focused field; the
// mapping is asked for at each call (the window may have been resized).
class SdlTextInputArea : public ITextInputArea {
public:
    explicit SdlTextInputArea(std::function<CanvasMapping()> mapping) : _mapping(std::move(mapping)) {}
    void SetArea(const Rect& canvasRect) override;

private:
    std::function<CanvasMapping()> _mapping;
};

}  // namespace Vell::Engine
