// Which pixels a change of draw commands damages, on hand-made items.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "engine/render/FrameDamage.h"

namespace Vell::Engine {
namespace {

// Serves as both the output and the default clip. With a million pixels, shares of the area are
// easy to read off the rectangles.
const PixelRect kOutput{0, 0, 1000, 1000};

// A frame of quads, each item's bounds its rectangle in pixels.
struct Frame {
    DrawList list;
    std::vector<PaintItem> items;
    // The item refers to its command by index, so the command is added first. The key starts at 0
    // and is then computed from the stored command and its clip: the same quad under another clip
    // gets a different key, while clipSensitive does not enter it. Returning the frame allows
    // calls to be chained in drawing order.
    Frame& Quad(PixelRect r, Color color = Color::White(), bool clipSensitive = false, PixelRect clip = kOutput) {
        list.Add(DrawQuad{{float(r.x), float(r.y), float(r.w), float(r.h)}, color});
        PaintItem item{list.Size() - 1, clip, r.Intersect(clip), 0, clipSensitive};
        item.key = CommandKey(list.Commands().back(), clip);
        items.push_back(item);
        return *this;
    }
};

Damage Between(const Frame& a, const Frame& b) { return FindDamage(a.list, a.items, b.list, b.items, kOutput); }

const Color kRed{1, 0, 0, 1};

TEST(FrameDamage, ChangesDamageTheOldAndNewPixelsOfWhatChanged) {
    // The expected rectangles are compared as a set, and none of the cases may fall back to a
    // whole repaint.
    struct Case {
        const char* what;
        Frame before, after;
        std::vector<PixelRect> expected;
    };
    const PixelRect a{10, 10, 50, 50}, b{500, 500, 40, 40};
    std::vector<Case> cases;
    cases.push_back({"nothing changed", Frame().Quad(a).Quad(b), Frame().Quad(a).Quad(b), {}});
    cases.push_back({"a colour changed", Frame().Quad(a).Quad(b), Frame().Quad(a).Quad(b, kRed), {b}});
    cases.push_back({"an item appeared", Frame().Quad(a), Frame().Quad(a).Quad(b), {b}});
    cases.push_back({"an item vanished", Frame().Quad(a).Quad(b), Frame().Quad(b), {a}});
    // The old quad spans x 10 to 60 and the new one 14 to 64; they overlap, so one rectangle from
    // 10 to 64, 54 wide, covers both.
    cases.push_back({"moved a little: one rectangle round both", Frame().Quad(a), Frame().Quad({14, 10, 50, 50}),
                     {{10, 10, 54, 50}}});
    cases.push_back({"moved far: two rectangles", Frame().Quad(a), Frame().Quad({800, 10, 50, 50}),
                     {a, {800, 10, 50, 50}}});
    // The clip cuts the quad to 20 pixels wide before and 30 after. The damage is the union of the
    // two visible parts, not the quad's full 40.
    cases.push_back({"the same command under another clip", Frame().Quad(b, kRed, false, {0, 0, 520, 1000}),
                     Frame().Quad(b, kRed, false, {0, 0, 530, 1000}), {{500, 500, 30, 40}}});
    // Command and clip are equal here, so the keys match and the difference must be found from the
    // clipSensitive flag.
    cases.push_back({"a picture turned from stretched to copied", Frame().Quad(a, kRed, true),
                     Frame().Quad(a, kRed, false), {a}});
    // The small quad changes colour as it moves ahead of b. The two unchanged quads keep their
    // order relative to each other, so they add no damage.
    cases.push_back({"apart items swapping order keep the rest", Frame().Quad(a).Quad(b).Quad({0, 900, 10, 10}),
                     Frame().Quad(a).Quad({0, 900, 10, 10}, kRed).Quad(b), {{0, 900, 10, 10}}});
    // Sorts by position and size because the order in which damage is listed is not part of the
    // contract.
    auto sorted = [](std::vector<PixelRect> rects) {
        std::sort(rects.begin(), rects.end(), [](const PixelRect& p, const PixelRect& q) {
            return std::tie(p.x, p.y, p.w, p.h) < std::tie(q.x, q.y, q.w, q.h);
        });
        return rects;
    };
    for (const Case& c : cases) {
        const Damage damage = Between(c.before, c.after);
        EXPECT_FALSE(damage.whole) << c.what;
        EXPECT_EQ(sorted(damage.rects), sorted(c.expected)) << c.what;
    }
}

TEST(FrameDamage, SharedItemsDrawnInAnotherOrderDamageEverything) {
    const PixelRect a{10, 10, 50, 50}, b{30, 30, 50, 50};
    // Both quads exist in both frames, yet they overlap from 30 to 60 and the swap changes which
    // is on top there. Comparing keys without their order would miss it.
    EXPECT_TRUE(Between(Frame().Quad(a).Quad(b, kRed), Frame().Quad(b, kRed).Quad(a)).whole);
}

TEST(FrameDamage, DamageOverMostOfTheOutputIsWhole) {
    Frame before, after;
    // 700 of 1000 rows is 70% of the output and counts as whole; the 50% below does not, so the
    // threshold lies between them.
    before.Quad({0, 0, 1000, 700});
    after.Quad({0, 0, 1000, 700}, kRed);
    EXPECT_TRUE(Between(before, after).whole);
    Frame smaller;
    smaller.Quad({0, 0, 1000, 500}, kRed);
    Frame smallerBefore;
    smallerBefore.Quad({0, 0, 1000, 500});
    EXPECT_FALSE(Between(smallerBefore, smaller).whole);
}

TEST(FrameDamage, AClipSensitiveItemTouchedByDamageIsPaintedWhole) {
    // The picture is unchanged; the quad over its corner changes.
    const PixelRect picture{100, 100, 200, 200}, corner{280, 280, 40, 40};
    // The quad overlaps the picture just from 280 to 300, but the damage must grow from the quad
    // to the full picture, giving one rectangle that holds both.
    const Damage damage = Between(Frame().Quad(picture, Color::White(), true).Quad(corner),
                                  Frame().Quad(picture, Color::White(), true).Quad(corner, kRed));
    ASSERT_FALSE(damage.whole);
    ASSERT_EQ(damage.rects.size(), 1u);
    EXPECT_TRUE(damage.rects[0].Contains(picture));
    EXPECT_TRUE(damage.rects[0].Contains(corner));
    // Damage elsewhere leaves it alone.
    const Damage apart = Between(Frame().Quad(picture, Color::White(), true).Quad({800, 800, 10, 10}),
                                 Frame().Quad(picture, Color::White(), true).Quad({800, 800, 10, 10}, kRed));
    EXPECT_EQ(apart.rects, (std::vector<PixelRect>{{800, 800, 10, 10}}));
}

TEST(FrameDamage, MergingKeepsFarRectanglesApartAndBoundsTheirNumber) {
    // The first two overlap and join into 15 by 15, the far one stays separate, and the empty one
    // is dropped.
    std::vector<PixelRect> rects{{0, 0, 10, 10}, {5, 5, 10, 10}, {900, 900, 10, 10}, {}};
    MergeRects(rects);
    EXPECT_EQ(rects, (std::vector<PixelRect>{{0, 0, 15, 15}, {900, 900, 10, 10}}));
    std::vector<PixelRect> many;
    // A grid of six columns and five rows with gaps of 90 pixels. No two touch, but thirty are too
    // many to keep, so they collapse into their bounding box: 750 + 60 = 810 wide and 600 + 60 =
    // 660 high.
    for (int i = 0; i < 30; ++i) many.push_back({i % 6 * 150, i / 6 * 150, 60, 60});
    MergeRects(many);
    ASSERT_EQ(many.size(), 1u);
    EXPECT_EQ(many[0], (PixelRect{0, 0, 810, 660}));
}

}  // namespace
}  // namespace Vell::Engine
