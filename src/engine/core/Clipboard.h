#pragma once
// The clipboard text fields copy to and paste from. A world's clipboard is
// its IClipboard service; a world without one (headless runs, tests) gets a
// MemoryClipboard of its own on first use, so worlds never share one.
#include <string>

namespace Vell::Engine {

class World;

class IClipboard {
public:
    virtual ~IClipboard() = default;
    virtual std::string GetText() = 0;
    virtual void SetText(const std::string& utf8) = 0;
};

class MemoryClipboard : public IClipboard {
public:
    std::string GetText() override { return _text; }
    void SetText(const std::string& utf8) override { _text = utf8; }

private:
    std::string _text;
};

IClipboard& ClipboardOf(World& world);

}  // namespace Vell::Engine
