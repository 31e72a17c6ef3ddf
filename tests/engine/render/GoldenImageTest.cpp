// The renderer's output for a fixed frame compared with a committed picture.
// Set VELL_UPDATE_GOLDEN=1 to rewrite tests/data/render/golden_frame.png after
// a deliberate change (then look at it before committing).
#include <gtest/gtest.h>

#include <cstdlib>

#include "RenderTestSupport.h"
#include "engine/render/Font.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/TextRun.h"

namespace Vell::Engine {
namespace {

using Testing::RenderData;

Color Hex(const char* hex) { return *Color::FromHex(hex); }

// Everything the UI draws: plain, translucent, rounded and rotated quads,
// tinted, faded and rotated pictures, English and Japanese text, italic, a
// differently coloured word with an underline, and a clipped region.
DrawList GoldenFrame() {
    Font& font = Font::Default();
    DrawList list;
    list.Add(DrawQuad{{0, 0, 750, 1334}, Hex("#1E2A3A")});
    list.Add(DrawQuad{{40, 40, 200, 120}, Hex("#D94040")});
    list.Add(DrawQuad{{270, 40, 200, 120}, Hex("#40B060")});
    list.Add(DrawQuad{{500, 40, 200, 120}, Hex("#4060D0")});
    list.Add(DrawQuad{{140, 100, 460, 120}, Hex("#FFFFFF80")});
    list.Add(DrawQuad{{40, 250, 670, 420}, Hex("#F4F1E8"), 48});
    list.Add(DrawQuad{{560, 700, 120, 120}, Hex("#E0A030"), 0, 30});

    // Text on the panel.
    float x = 80;
    x += AddTextRun(list, font, U"Hello, ", {x, 340}, 48, Hex("#202020"));
    float wordStart = x;
    float wordWidth = AddTextRun(list, font, U"TOEIC", {x, 340}, 48, Hex("#C03030"));
    list.Add(DrawLine{{wordStart, 348}, {wordStart + wordWidth, 348}, 3, Hex("#C03030")});
    x += wordWidth;
    AddTextRun(list, font, U" world!", {x, 340}, 48, Hex("#202020"));
    AddTextRun(list, font, U"日本語のテキスト。「会議」", {80, 430}, 44, Hex("#202020"));
    AddTextRun(list, font, U"Italic slant: fine", {80, 520}, 40, Hex("#305090"), FontStyle::Italic);
    AddTextRun(list, font, U"small 16px text, still legible", {80, 600}, 24, Hex("#404040"));

    // Pictures: untinted, tinted, faded, and the needle turned about its hub.
    list.Add(DrawImage{"Images/Badge", {60, 720, 128, 128}, Color::White()});
    list.Add(DrawImage{"Images/Badge", {210, 720, 128, 128}, Hex("#FF8020")});
    list.Add(DrawImage{"Images/Badge", {360, 720, 128, 128}, Hex("#FFFFFF60")});
    list.Add(DrawImage{"Images/Needle", {355, 900, 40, 320}, Hex("#F0F0F0"), -40, {0.5f, 0.9375f}});
    list.Add(DrawQuad{{365, 1190, 20, 20}, Hex("#FF0000"), 10});

    // A clipped region: the big quad shows only inside the clip.
    list.Add(PushClip{{500, 950, 200, 200}});
    list.Add(DrawQuad{{400, 900, 400, 400}, Hex("#80C0FF")});
    AddTextRun(list, font, U"clipped text", {450, 1060}, 40, Hex("#102030"));
    list.Add(PopClip{});
    return list;
}

TEST(GoldenImageTest, FrameMatchesTheCommittedPicture) {
    Testing::ScopedResourceRoot root(RenderData() / "resources");
    ASSERT_TRUE(Font::Default().IsLoaded());
    HeadlessTarget target(375, 667);
    ASSERT_TRUE(target.IsValid());
    target.Present(GoldenFrame());
    PixelImage actual = target.Capture();
    ASSERT_FALSE(actual.Empty());

    const auto golden = RenderData() / "golden_frame.png";
    const char* update = std::getenv("VELL_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        ASSERT_TRUE(actual.SavePng(golden));
        GTEST_SKIP() << "golden picture rewritten: " << golden;
    }
    ASSERT_TRUE(std::filesystem::exists(golden))
        << "missing golden picture " << golden << "; run once with VELL_UPDATE_GOLDEN=1 and look at it";
    auto expected = PixelImage::Load(golden);
    ASSERT_TRUE(expected.has_value()) << "unreadable golden picture " << golden;

    // Small tolerance: a few levels per channel, a handful of pixels beyond it.
    ImageDifference d = Compare(actual, *expected, 6);
    ASSERT_TRUE(d.sameSize) << "golden is " << expected->width << "x" << expected->height;
    const long allowed = d.pixelCount / 1000;
    if (d.pixelsOverThreshold > allowed) actual.SavePng("golden_frame.actual.png");
    EXPECT_LE(d.pixelsOverThreshold, allowed)
        << "largest channel difference " << d.largestChannelDifference
        << "; this frame written to golden_frame.actual.png in the test's folder";
}

}  // namespace
}  // namespace Vell::Engine
