#pragma once
// Metrics of an imaginary monospaced font, proportional to the size: at size
// 20 every character is 10 wide, ascent 8, descent 2, line height 12.
// Kerning pairs can be added.
#include <map>
#include <utility>

#include "engine/ui/text/TextMetrics.h"

namespace Vell::Engine::Testing {

class FixedMetrics : public ITextMetrics {
public:
    float Advance(char32_t, float size) const override { return size * 0.5f; }
    float Kerning(char32_t left, char32_t right, float size) const override {
        auto it = _kerning.find({left, right});
        return it == _kerning.end() ? 0.0f : it->second * size / 20.0f;
    }
    // Written as whole-number ratios so that sizes 20 and 40 give exact values.
    float Ascent(float size) const override { return size * 8 / 20; }
    float Descent(float size) const override { return size * 2 / 20; }
    float LineHeight(float size) const override { return size * 12 / 20; }

    // The adjustment between left and right at size 20.
    void AddKerning(char32_t left, char32_t right, float amount) { _kerning[{left, right}] = amount; }

private:
    std::map<std::pair<char32_t, char32_t>, float> _kerning;
};

}  // namespace Vell::Engine::Testing
