// What the renderer puts into pixels, checked at chosen points with the
// headless software target at the reference size (one pixel per canvas unit
// unless a test says otherwise).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "RenderTestSupport.h"
#include "engine/render/Font.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/TextRun.h"

namespace Vell::Engine {
namespace {

using Testing::LogCapture;
using Testing::RenderData;
using Testing::ScopedResourceRoot;

Color Hex(const char* hex) { return *Color::FromHex(hex); }

::testing::AssertionResult Near(Rgba8 actual, Rgba8 expected, int tolerance = 3) {
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) || off(actual.a, expected.a))
        return ::testing::AssertionFailure() << "pixel (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b)
                                             << "," << int(actual.a) << "), expected (" << int(expected.r) << ","
                                             << int(expected.g) << "," << int(expected.b) << "," << int(expected.a) << ")";
    return ::testing::AssertionSuccess();
}

constexpr Rgba8 kBlack{0, 0, 0, 255};
constexpr Rgba8 kWhite{255, 255, 255, 255};

class RendererTest : public ::testing::Test {
protected:
    PixelImage Draw(const DrawList& list) {
        _target.Present(list);
        return _target.Capture();
    }
    ScopedResourceRoot _root{RenderData() / "resources"};
    HeadlessTarget _target;
};

TEST_F(RendererTest, QuadsFillTheirRectangleAndBlendByAlpha) {
    DrawList list;
    list.Add(DrawQuad{{100, 100, 200, 100}, Hex("#FF0000")});
    list.Add(DrawQuad{{200, 150, 200, 100}, Hex("#FFFFFF80")});
    PixelImage frame = Draw(list);
    EXPECT_TRUE(Near(frame.At(150, 120), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(frame.At(99, 120), kBlack));    // just outside
    EXPECT_TRUE(Near(frame.At(300, 120), kBlack));   // right edge is exclusive
    EXPECT_TRUE(Near(frame.At(250, 175), {255, 128, 128, 255}));  // half white over red
    EXPECT_TRUE(Near(frame.At(350, 225), {128, 128, 128, 255}));  // half white over black
}

TEST_F(RendererTest, RoundedCornersLeaveTheCornerEmpty) {
    DrawList list;
    list.Add(DrawQuad{{100, 100, 300, 200}, Color::White(), 50});
    PixelImage frame = Draw(list);
    EXPECT_TRUE(Near(frame.At(102, 102), kBlack));   // corner cut away
    EXPECT_TRUE(Near(frame.At(397, 297), kBlack));
    EXPECT_TRUE(Near(frame.At(250, 200), kWhite));   // middle
    EXPECT_TRUE(Near(frame.At(250, 102), kWhite));   // straight top edge
    EXPECT_TRUE(Near(frame.At(115, 115), kWhite));   // inside the arc
}

TEST_F(RendererTest, RotationIsCounterClockwiseAboutThePivot) {
    // A thin bar pointing up from its bottom end, turned 90 degrees: it points left.
    DrawList list;
    list.Add(DrawQuad{{370, 300, 10, 200}, Color::White(), 0, 90, {0.5f, 1.0f}});
    PixelImage frame = Draw(list);
    EXPECT_TRUE(Near(frame.At(250, 500), kWhite));   // left of the pivot
    EXPECT_TRUE(Near(frame.At(375, 400), kBlack));   // where the unturned bar was
    EXPECT_TRUE(Near(frame.At(500, 500), kBlack));   // not to the right
}

TEST_F(RendererTest, ImagesAreTintedFadedAndRotated) {
    DrawList list;
    list.Add(DrawQuad{{0, 0, 750, 1334}, Hex("#000000")});
    // Badge: white disc with a grey ring and a dark dot (32 x 32), drawn 4x.
    list.Add(DrawImage{"Images/Badge", {0, 0, 128, 128}, Color::White()});
    list.Add(DrawImage{"Images/Badge", {200, 0, 128, 128}, Hex("#FF8000")});
    list.Add(DrawImage{"Images/Badge", {400, 0, 128, 128}, Hex("#FFFFFF80")});
    // Needle (white, tip up, hub at 15/16 of its height) turned 90 degrees
    // counter-clockwise about the hub: it points left.
    list.Add(DrawImage{"Images/Needle", {380, 400, 40, 320}, Color::White(), 90, {0.5f, 0.9375f}});
    PixelImage frame = Draw(list);
    EXPECT_TRUE(Near(frame.At(30, 64), kWhite));               // disc
    EXPECT_TRUE(Near(frame.At(2, 2), kBlack));                  // transparent corner
    EXPECT_TRUE(Near(frame.At(230, 64), {255, 128, 0, 255}));   // white tinted orange
    EXPECT_TRUE(Near(frame.At(430, 64), {128, 128, 128, 255})); // white at half alpha over black
    // Needle: the hub is at (400, 700); the shaft now runs to its left.
    EXPECT_TRUE(Near(frame.At(300, 700), kWhite, 10));
    EXPECT_TRUE(Near(frame.At(400, 550), kBlack));              // the unturned shaft's place
}

TEST_F(RendererTest, PicturesDrawnAgainAtTheSameSizeLookTheSame) {
    // An upright picture is copied from a copy scaled once to its size;
    // tint, fade and transparency must survive that.
    DrawList list;
    list.Add(DrawQuad{{0, 0, 750, 1334}, Hex("#000000")});
    list.Add(DrawImage{"Images/Badge", {0, 0, 128, 128}, Color::White()});
    list.Add(DrawImage{"Images/Badge", {200, 0, 128, 128}, Hex("#FF8000")});
    list.Add(DrawImage{"Images/Badge", {400, 0, 128, 128}, Hex("#FFFFFF80")});
    PixelImage first = Draw(list);
    PixelImage second = Draw(list);
    PixelImage third = Draw(list);
    for (const PixelImage* later : {&second, &third}) {
        ImageDifference difference = Compare(first, *later, 24);
        EXPECT_TRUE(difference.sameSize);
        EXPECT_LT(difference.pixelsOverThreshold, difference.pixelCount / 1000) << difference.largestChannelDifference;
    }
    EXPECT_TRUE(Near(third.At(2, 2), kBlack));                  // the transparent corner stays transparent
    EXPECT_TRUE(Near(third.At(230, 64), {255, 128, 0, 255}));   // tinted
    EXPECT_TRUE(Near(third.At(430, 64), {128, 128, 128, 255})); // faded
}

TEST_F(RendererTest, LinesDrawUnderlinesAtLeastOnePixelThick) {
    DrawList list;
    list.Add(DrawLine{{100, 200}, {300, 200}, 0.4f, Color::White()});
    list.Add(DrawLine{{100, 300}, {300, 300}, 4, Hex("#00FF00")});
    list.Add(DrawLine{{100, 400}, {300, 600}, 6, Hex("#0000FF")});
    PixelImage frame = Draw(list);
    int thin = 0, thick = 0;
    for (int y = 190; y < 210; ++y) thin += frame.At(200, y).r > 128;
    for (int y = 290; y < 310; ++y) thick += frame.At(200, y).g > 128;
    EXPECT_EQ(thin, 1);
    EXPECT_EQ(thick, 4);
    EXPECT_TRUE(Near(frame.At(200, 500), {0, 0, 255, 255}));  // on the diagonal
    EXPECT_TRUE(Near(frame.At(200, 420), kBlack));
}

TEST_F(RendererTest, ClipsNestAndUnbalancedCommandsAreSafe) {
    LogCapture log;
    DrawList list;
    list.Add(PopClip{});  // nothing open: ignored
    list.Add(PushClip{{100, 100, 200, 200}});
    list.Add(PushClip{{200, 200, 200, 200}});  // intersection: 200..300
    list.Add(DrawQuad{{0, 0, 750, 750}, Color::White()});
    list.Add(PopClip{});
    list.Add(DrawQuad{{0, 0, 750, 750}, Hex("#FF0000")});
    list.Add(PushClip{{600, 600, 0, 50}});  // empty: draws nothing
    list.Add(DrawQuad{{0, 0, 750, 750}, Hex("#00FF00")});
    list.Add(PopClip{});
    list.Add(PopClip{});
    list.Add(PushClip{{0, 0, 10, 10}});  // left open at the end
    PixelImage frame = Draw(list);
    EXPECT_TRUE(Near(frame.At(120, 120), {255, 0, 0, 255}));  // red inside the outer clip only
    EXPECT_TRUE(Near(frame.At(250, 250), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(frame.At(350, 350), kBlack));
    EXPECT_TRUE(Near(frame.At(50, 50), kBlack));
    // The next frame starts unclipped.
    DrawList next;
    next.Add(DrawQuad{{0, 0, 750, 1334}, Color::White()});
    frame = Draw(next);
    EXPECT_TRUE(Near(frame.At(700, 1300), kWhite));
    EXPECT_EQ(log.Count(LogLevel::Warning, "unbalanced clip"), 1);
}

TEST_F(RendererTest, TextIsDrawnInItsColourSharpAndItalicSlants) {
    Font& font = Font::Default();
    ASSERT_TRUE(font.IsLoaded());
    DrawList list;
    float english = AddTextRun(list, font, U"Hello", {100, 200}, 48, Hex("#FF0000"));
    float japanese = AddTextRun(list, font, U"日本語", {100, 300}, 48, Hex("#00FF00"));
    AddTextRun(list, font, U"l", {100, 450}, 100, Color::White(), FontStyle::Italic);
    PixelImage frame = Draw(list);

    auto inkIn = [&](int x0, int y0, int x1, int y1, auto channel) {
        int n = 0, full = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Rgba8 p = frame.At(x, y);
                n += channel(p) > 0;
                full += channel(p) == 255;
            }
        return std::pair{n, full};
    };
    auto red = [](Rgba8 p) { return p.g == 0 && p.b == 0 ? int(p.r) : 0; };
    auto green = [](Rgba8 p) { return p.r == 0 && p.b == 0 ? int(p.g) : 0; };
    auto [redInk, redFull] = inkIn(100, 150, 100 + int(english), 210, red);
    auto [greenInk, greenFull] = inkIn(100, 250, 100 + int(japanese), 310, green);
    EXPECT_GT(redInk, 300);
    EXPECT_GT(greenInk, 300);
    // Rasterised at the output size, strokes have fully covered pixels.
    EXPECT_GT(redFull, 50);
    EXPECT_GT(greenFull, 50);
    // Nothing outside the lines' boxes.
    EXPECT_EQ(inkIn(100 + int(english) + 4, 150, 700, 210, [](Rgba8 p) { return int(p.r); }).first, 0);

    // Italic 'l': its ink near the top sits right of its ink near the baseline.
    auto meanX = [&](int y) {
        long sum = 0, n = 0;
        for (int x = 80; x < 200; ++x)
            if (frame.At(x, y).r > 128) sum += x, ++n;
        return n ? double(sum) / double(n) : -1.0;
    };
    double top = meanX(450 - 65), bottom = meanX(450 - 5);
    ASSERT_GT(top, 0);
    ASSERT_GT(bottom, 0);
    EXPECT_GT(top - bottom, 8);
}

TEST_F(RendererTest, TextStaysSharpWhenTheCanvasIsScaledDown) {
    // At half size a 48 px glyph is the 24 px bitmap, pixel for pixel, with
    // its pen on the scaled baseline (not a 48 px bitmap shrunk).
    HeadlessTarget half(375, 667);
    DrawList list;
    list.Add(DrawGlyph{U'R', 48, FontStyle::Regular, {101, 201}, Color::White()});
    half.Present(list);
    PixelImage frame = half.Capture();
    const GlyphBitmap& bitmap = Font::Default().Rasterize(U'R', 24);
    ASSERT_GT(bitmap.width, 0);
    const int left = 51 + bitmap.bearingX, top = 101 - bitmap.bearingY;  // pen (50.5, 100.5) rounds up
    int mismatches = 0, ink = 0;
    for (int y = top - 3; y < top + bitmap.height + 3; ++y)
        for (int x = left - 3; x < left + bitmap.width + 3; ++x) {
            int bx = x - left, by = y - top;
            bool inside = bx >= 0 && by >= 0 && bx < bitmap.width && by < bitmap.height;
            int expected = inside ? bitmap.alpha[size_t(by) * size_t(bitmap.width) + size_t(bx)] : 0;
            int actual = frame.At(x, y).r;
            ink += actual > 0;
            mismatches += std::abs(actual - expected) > 1;
        }
    EXPECT_GT(ink, 40);
    EXPECT_EQ(mismatches, 0);
}

TEST_F(RendererTest, MissingOrBrokenPicturesDrawNothingAndAreReportedOnce) {
    LogCapture log;
    DrawList list;
    list.Add(DrawImage{"Images/DoesNotExist", {0, 0, 300, 300}, Color::White()});
    list.Add(DrawImage{"Images/Broken", {300, 0, 300, 300}, Color::White()});
    list.Add(DrawImage{"../outside/Badge", {0, 300, 300, 300}, Color::White()});
    list.Add(DrawQuad{{0, 700, 10, 10}, Color::White()});  // drawing goes on
    PixelImage frame;
    for (int i = 0; i < 3; ++i) frame = Draw(list);
    EXPECT_TRUE(Near(frame.At(150, 150), kBlack));
    EXPECT_TRUE(Near(frame.At(450, 150), kBlack));
    EXPECT_TRUE(Near(frame.At(150, 450), kBlack));
    EXPECT_TRUE(Near(frame.At(5, 705), kWhite));
    EXPECT_EQ(log.Count(LogLevel::Warning, "Images/DoesNotExist"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Images/Broken"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "../outside/Badge"), 1);
}

TEST_F(RendererTest, ValuesOutOfRangeAreSkippedAndHugeShapesStayCheap) {
    LogCapture log;
    DrawList list;
    list.Add(DrawQuad{{NAN, 0, 100, 100}, Color::White()});
    list.Add(DrawGlyph{U'A', INFINITY, FontStyle::Regular, {10, 10}, Color::White()});
    list.Add(DrawLine{{0, 0}, {1e30f, 0}, 2, Color::White()});
    list.Add(PushClip{{0, NAN, 10, 10}});  // hides what it encloses
    list.Add(DrawQuad{{0, 0, 750, 1334}, Hex("#00FF00")});
    list.Add(PopClip{});
    // A rounded rectangle far larger than the screen: only the visible rows are filled.
    list.Add(DrawQuad{{-400000, -400000, 800000, 800000}, Hex("#FF0000"), 300000});
    list.Add(DrawImage{"Images/Needle", {-400000, -400000, 800000, 800000}, Color::White(), 30});
    PixelImage frame = Draw(list);
    EXPECT_TRUE(Near(frame.At(375, 667), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(frame.At(1, 1), {255, 0, 0, 255}));
    EXPECT_EQ(_target.GetRenderer().LastFrame().skipped, 6);
    EXPECT_EQ(log.Count(LogLevel::Warning, "out-of-range"), 1);
}

TEST(HeadlessTargetTest, AnInvalidSizeGivesATargetThatDrawsNothing) {
    LogCapture log;
    HeadlessTarget target(0, 100);
    EXPECT_FALSE(target.IsValid());
    EXPECT_EQ(log.Count(LogLevel::Error, "invalid size"), 1);
    DrawList list;
    list.Add(DrawQuad{{0, 0, 10, 10}, Color::White()});
    target.Present(list);
    target.GetRenderer().DropCaches();
    EXPECT_TRUE(target.Capture().Empty());
    EXPECT_FALSE(target.Screenshot(std::filesystem::path(::testing::TempDir()) / "never.png"));
}

TEST_F(RendererTest, TheCanvasIsLetterboxedInAWideOutput) {
    HeadlessTarget wide(1000, 667);
    wide.GetRenderer().SetBarColor(Hex("#202020"));
    DrawList list;
    list.Add(DrawQuad{{0, 0, 750, 1334}, Color::White()});
    list.Add(DrawQuad{{-500, 0, 2000, 100}, Hex("#FF0000")});  // spills out of the canvas
    wide.Present(list);
    PixelImage frame = wide.Capture();
    CanvasMapping m = wide.PointerMapping();
    EXPECT_FLOAT_EQ(m.scale, 0.5f);
    EXPECT_FLOAT_EQ(m.offset.x, 312);
    EXPECT_TRUE(Near(frame.At(500, 400), kWhite));
    EXPECT_TRUE(Near(frame.At(100, 400), {32, 32, 32, 255}));  // bar, left
    EXPECT_TRUE(Near(frame.At(900, 20), {32, 32, 32, 255}));   // bar stays clear of the spill
    EXPECT_TRUE(Near(frame.At(500, 20), {255, 0, 0, 255}));
}

TEST_F(RendererTest, ScreenshotWritesAReadablePng) {
    LogCapture log;
    const auto folder = std::filesystem::path(::testing::TempDir()) / "vell-render-screenshot";
    std::filesystem::create_directories(folder);
    const auto path = folder / "frame.png";
    std::filesystem::remove(path);

    EXPECT_FALSE(_target.Screenshot(path));  // nothing drawn yet
    EXPECT_FALSE(std::filesystem::exists(path));

    DrawList list;
    list.Add(DrawQuad{{10, 20, 30, 40}, Hex("#3366CC")});
    _target.Present(list);
    ASSERT_TRUE(_target.Screenshot(path));
    auto read = PixelImage::Load(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->width, 750);
    EXPECT_EQ(read->height, 1334);
    EXPECT_TRUE(Near(read->At(20, 30), {0x33, 0x66, 0xCC, 255}, 0));
    EXPECT_TRUE(Near(read->At(5, 5), kBlack, 0));
    EXPECT_FALSE(std::filesystem::exists(folder / "frame.png.tmp"));

    // An unwritable place fails cleanly and says so.
    EXPECT_FALSE(_target.Screenshot(folder / "no-such-folder" / "frame.png"));
    EXPECT_GE(log.Count(LogLevel::Error, "no-such-folder"), 1);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace Vell::Engine
