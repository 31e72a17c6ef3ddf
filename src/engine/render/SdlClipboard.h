#pragma once
// The desktop's clipboard through SDL (needs SDL's video subsystem, so only
// with a window).
#include "engine/core/Clipboard.h"

namespace Vell::Engine {

class SdlClipboard : public IClipboard {
public:
    std::string GetText() override;
    void SetText(const std::string& utf8) override;
};

}  // namespace Vell::Engine
