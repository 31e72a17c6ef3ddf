// Painting only what changed must give the very pixels of a full redraw:
// frames of random shapes, pictures, text and clips change a little from one
// to the next, and each is compared with the same frame drawn whole.
#include <gtest/gtest.h>

#include <random>

#include "RenderTestSupport.h"
#include "engine/render/HeadlessTarget.h"

namespace Vell::Engine {
namespace {

using Testing::RenderData;
using Testing::ScopedResourceRoot;

// Produces a reproducible series of frames. The command list is kept between calls and edited in
// place, so each frame resembles the one before it, which is what gives partial painting something
// to reuse.
class FrameMaker {
public:
    explicit FrameMaker(unsigned seed) : _random(seed) {
        for (int i = 0; i < 40; ++i) _commands.push_back(RandomCommand());
    }

    // The next frame: a few commands change, move, appear, vanish or swap.
    DrawList Next() {
        // Zero changes is a possible draw and gives a frame equal to the previous one. The loop
        // also stops once the list is empty, since an index range from 0 to -1 would be invalid.
        const int changes = Int(0, 3);
        for (int i = 0; i < changes && !_commands.empty(); ++i) {
            const size_t at = size_t(Int(0, int(_commands.size()) - 1));
            switch (Int(0, 4)) {
                case 0: _commands[at] = RandomCommand(); break;
                case 1: Nudge(_commands[at]); break;
                case 2: _commands.insert(_commands.begin() + long(at), RandomCommand()); break;
                case 3: _commands.erase(_commands.begin() + long(at)); break;
                case 4:
                    // The last command has no successor to swap with, so that draw changes
                    // nothing.
                    if (at + 1 < _commands.size()) std::swap(_commands[at], _commands[at + 1]);
                    break;
            }
        }
        DrawList list;
        bool open = false;
        // Clips go by position and not by command: one opens at index 5, closes at 15, opens again
        // at 25. Inserting or erasing a command therefore shifts later ones across clip borders
        // and changes what is visible of them without altering the commands.
        for (size_t i = 0; i < _commands.size(); ++i) {
            // Every tenth command opens or closes a clip.
            if (i % 10 == 5) {
                if (open) list.Add(PopClip{});
                else list.Add(PushClip{{float(i * 13 % 300), float(i * 29 % 600), 420, 500}});
                open = !open;
            }
            std::visit([&](const auto& c) { list.Add(c); }, _commands[i]);
        }
        // A clip can still be open at the end, for example with 30 commands, where the one opened
        // at 25 has no closing position. This keeps pushes and pops balanced.
        if (open) list.Add(PopClip{});
        return list;
    }

private:
    // Random values come from the one generator, so the order of calls matters: adding a draw
    // anywhere changes all that follows for that seed.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(_random); }
    float Real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(_random); }
    // Two colours in three are opaque; the rest get an alpha from 0.2 to 0.9, so that what lies
    // below shows through.
    Color RandomColor() { return {Real(0, 1), Real(0, 1), Real(0, 1), Int(0, 2) ? 1.0f : Real(0.2f, 0.9f)}; }
    // Starts as far as 50 units outside the top left and may run past the right and bottom edges,
    // so shapes cut off by the output are covered too.
    Rect RandomRect() { return {Real(-50, 700), Real(-50, 1300), Real(2, 300), Real(2, 300)}; }

    // Braced initialisers are evaluated left to right, which keeps the sequence of random draws
    // fixed for each command.
    DrawCommand RandomCommand() {
        switch (Int(0, 5)) {
            case 0: return DrawQuad{RandomRect(), RandomColor()};
            case 1: return DrawQuad{RandomRect(), RandomColor(), Real(0, 40), Int(0, 1) ? 0 : Real(-90, 90)};
            case 2: {
                // An opaque photo hides what lies under it; the others are partly transparent.
                const char* pictures[] = {"Images/Badge", "Images/Needle", "Images/Photo"};
                return DrawImage{pictures[Int(0, 2)], RandomRect(), RandomColor(), Int(0, 2) ? 0 : Real(-180, 180)};
            }
            case 3: return DrawGlyph{char32_t(U'A' + Int(0, 25)), Real(12, 60), Int(0, 1) ? FontStyle::Regular : FontStyle::Italic,
                                     {Real(0, 700), Real(20, 1300)}, RandomColor()};
            case 4: return DrawLine{{Real(0, 750), Real(0, 1334)}, {Real(0, 750), Real(0, 1334)}, Real(1, 6), RandomColor()};
            // A line that always ends on the top edge and runs rightwards from the left part, in
            // addition to the freely placed ones above.
            default: return DrawLine{{Real(0, 400), Real(0, 1334)}, {Real(400, 750), 0}, Real(1, 4), RandomColor()};
        }
    }

    // Shifts a command by at most 8 units, so its old and new areas usually overlap. A quad or
    // picture also changes width, held to at least 1 so it cannot turn empty or negative; a glyph
    // moves sideways, and a line moves one end.
    void Nudge(DrawCommand& command) {
        const float dx = Real(-8, 8), dy = Real(-8, 8);
        std::visit(
            [&](auto& c) {
                using T = std::decay_t<decltype(c)>;
                // The branch is chosen at compile time because the command types have different
                // fields; an ordinary `if` would not compile.
                if constexpr (std::is_same_v<T, DrawQuad> || std::is_same_v<T, DrawImage>) {
                    c.rect.x += dx, c.rect.y += dy;
                    c.rect.width = std::max(1.0f, c.rect.width + dy);
                } else if constexpr (std::is_same_v<T, DrawGlyph>) {
                    c.baseline.x += dx;
                } else if constexpr (std::is_same_v<T, DrawLine>) {
                    c.to.y += dy;
                }
            },
            command);
    }

    std::mt19937 _random;
    std::vector<DrawCommand> _commands;
};

::testing::AssertionResult SamePixels(const PixelImage& a, const PixelImage& b) {
    // Sizes are compared first so that the loop can read both images at the same coordinates.
    if (a.width != b.width || a.height != b.height) return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const Rgba8 p = a.At(x, y), q = b.At(x, y);
            // Exact equality in all four channels, with no tolerance: painting in parts has to
            // give the same result as painting whole. The first differing pixel ends the
            // comparison and is reported.
            if (p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << int(p.r) << "," << int(p.g)
                                                     << "," << int(p.b) << ") painted over, (" << int(q.r) << ","
                                                     << int(q.g) << "," << int(q.b) << ") drawn whole";
        }
    return ::testing::AssertionSuccess();
}

// One output size and the seed for its frames; each size gets a different series.
struct OutputCase {
    int width, height;
    unsigned seed;
};

class IncrementalRenderTest : public ::testing::TestWithParam<OutputCase> {
protected:
    // A member, so the resource folder stays in place for the whole test while pictures are
    // loaded.
    ScopedResourceRoot _root{RenderData() / "resources"};
};

TEST_P(IncrementalRenderTest, ChangedPartsPaintedOverEqualTheFrameDrawnWhole) {
    const OutputCase output = GetParam();
    // Both targets receive the same frames. The first builds each picture on its previous one,
    // while the second is told to redraw everything and serves as the reference.
    HeadlessTarget painted(output.width, output.height), whole(output.width, output.height);
    whole.SetAlwaysRedraw(true);
    FrameMaker frames(output.seed);
    long long paintedPixels = 0;
    for (int frame = 0; frame < 80; ++frame) {
        const DrawList list = frames.Next();
        painted.Present(list);
        whole.Present(list);
        // The first frame has nothing to build on and is painted in full, so it is left out; this
        // is why the limit below counts 79 frames and not 80. At 750 by 1334 that limit is
        // 39,519,750 pixels.
        if (frame > 0) paintedPixels += painted.GetRenderer().LastFrame().paintedPixels;
        // Compared after every frame, because a wrong pixel would stay in the painted target and
        // might be covered up by a later change.
        ASSERT_TRUE(SamePixels(painted.Capture(), whole.Capture())) << "frame " << frame;
    }
    // Most frames change a little: far less than every pixel was painted again.
    EXPECT_LT(paintedPixels, 79LL * output.width * output.height / 2);
}

INSTANTIATE_TEST_SUITE_P(Outputs, IncrementalRenderTest,
                         ::testing::Values(OutputCase{750, 1334, 1}, OutputCase{450, 800, 2}, OutputCase{900, 700, 3}),
                         [](const auto& info) {
                             // Names each instance after its size, such as 750x1334, using
                             // characters that test names allow.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// A letter moving over a picture: only an opaque picture at full alpha may
// hide what lies under the repainted area; through the others the stripes
// below must be painted again.
TEST(IncrementalRender, ChangesOverAPictureRepaintWhatShowsThrough) {
    struct Case {
        const char* picture;
        float alpha;
    };
    // The photo at full alpha may hide what is below it; at half alpha, or with the badge's
    // transparent parts, the stripes show through.
    const Case cases[] = {{"Images/Photo", 1}, {"Images/Photo", 0.5f}, {"Images/Badge", 1}};
    ScopedResourceRoot root{RenderData() / "resources"};
    for (const Case& c : cases) {
        // New targets for each case, so the first letter position is a full paint and the other
        // two are partial ones.
        HeadlessTarget painted(450, 800), whole(450, 800);
        whole.SetAlwaysRedraw(true);
        // Near the picture's top-left corner, where the badge is transparent.
        for (float x : {104.0f, 112.0f, 120.0f}) {
            DrawList list;
            // Stripes are 65 high and 130 apart, leaving background between them. The third ends
            // at y 325, behind the letter standing on 340, so a stripe that was not repainted
            // would show.
            for (int stripe = 0; stripe < 10; ++stripe)
                list.Add(DrawQuad{{0, float(stripe) * 130, 750, 65}, Color{0.9f, 0.2f, float(stripe) / 10, 1}});
            list.Add(DrawImage{c.picture, {100, 300, 500, 400}, Color{1, 1, 1, c.alpha}});
            list.Add(DrawGlyph{U'W', 40, FontStyle::Regular, {x, 340}, Color{0, 0, 0, 1}});
            painted.Present(list);
            whole.Present(list);
            ASSERT_TRUE(SamePixels(painted.Capture(), whole.Capture())) << c.picture << " at alpha " << c.alpha << ", x " << x;
        }
    }
}

TEST(IncrementalRender, AnUnchangedFramePaintsNothingAndDroppedCachesPaintAgain) {
    ScopedResourceRoot root{RenderData() / "resources"};
    HeadlessTarget target(450, 800);
    DrawList list;
    list.Add(DrawQuad{{10, 10, 100, 100}, Color{1, 0, 0, 1}});
    list.Add(DrawImage{"Images/Badge", {200, 200, 120, 120}, Color::White()});
    target.Present(list);
    EXPECT_EQ(target.GetRenderer().LastFrame().paintedPixels, 450 * 800);
    for (int frame = 0; frame < 3; ++frame) {
        // The same list again must cost nothing, however often it is presented.
        target.Present(list);
        EXPECT_EQ(target.GetRenderer().LastFrame().paintedPixels, 0);
    }
    // After this the renderer may not rely on its earlier picture, so an unchanged list is painted
    // in full again.
    target.GetRenderer().DropCaches();
    target.Present(list);
    EXPECT_EQ(target.GetRenderer().LastFrame().paintedPixels, 450 * 800);
    // The background colour is part of every pixel.
    target.GetRenderer().SetBackgroundColor(Color{0, 0, 1, 1});
    target.Present(list);
    EXPECT_EQ(target.GetRenderer().LastFrame().paintedPixels, 450 * 800);
    // This point lies outside both the quad and the picture, so it shows the new background by
    // itself.
    EXPECT_EQ(target.Capture().At(400, 700), (Rgba8{0, 0, 255, 255}));
}

}  // namespace
}  // namespace Vell::Engine
