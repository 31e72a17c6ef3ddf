/*
 * Checks how anchors, pivots, scale and rotation turn into rectangles on the canvas. The table
 * calls ComputeLocalRect for one parent and one child; the scale and rotation tests chain
 * PlaceChild from a CanvasPlacement, so a child takes on its parent's transform. The last test
 * goes through ResolvePlacement on real GameObjects, where canvases enter the picture. Coordinates
 * are canvas units with y growing downward.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/RectLayout.h"

using namespace Vell::Engine;
using namespace Vell::Engine::Testing;

namespace {

struct RectCase {
    const char* what;
    RectTransform transform;
    Rect expected;
};

// Scale and rotation keep their defaults; tests that need them set them on the result.
RectTransform Transform(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 position, Vector2 size) {
    RectTransform t;
    t.anchorMin = anchorMin;
    t.anchorMax = anchorMax;
    t.pivot = pivot;
    t.anchoredPosition = position;
    t.sizeDelta = size;
    return t;
}

TEST(RectLayout, ComputesRectanglesForAnchorsAndPivots) {
    // Parent: 400 x 200 at (100, 50); y grows downward.
    const Rect parent{100, 50, 400, 200};
    // Anchors mark out a region of the parent, sizeDelta is added to its size, and the position
    // shifts the pivot. For the bottom-right row the anchors meet at (500, 250), the offset moves
    // the pivot to (490, 240), and pivot (1, 1) of a 60 x 40 box puts its top left at (430, 200).
    // With 10 margins, 400 - 20 gives 380 wide, centred on x 300, so it starts at 110.
    const RectCase cases[] = {
        {"full stretch", Transform({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), {100, 50, 400, 200}},
        {"stretch with 10 margins", Transform({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}), {110, 60, 380, 180}},
        {"stretch shifted right and down", Transform({0, 0}, {1, 1}, {0.5f, 0.5f}, {5, 7}, {0, 0}), {105, 57, 400, 200}},
        {"centre, centre pivot", Transform({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}), {250, 130, 100, 40}},
        {"centre, moved", Transform({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 40}), {260, 110, 100, 40}},
        {"centre, top-left pivot", Transform({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 40}), {300, 150, 100, 40}},
        {"top-left corner", Transform({0, 0}, {0, 0}, {0, 0}, {20, 30}, {60, 40}), {120, 80, 60, 40}},
        {"bottom-right corner, its own corner as pivot", Transform({1, 1}, {1, 1}, {1, 1}, {-10, -10}, {60, 40}),
         {430, 200, 60, 40}},
        {"top-right corner, centre pivot", Transform({1, 0}, {1, 0}, {0.5f, 0.5f}, {0, 0}, {60, 40}), {470, 30, 60, 40}},
        {"stretched across the top, 50 high", Transform({0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 50}), {100, 50, 400, 50}},
        {"stretched down the right side", Transform({1, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {80, 0}), {420, 50, 80, 200}},
        {"lower half", Transform({0, 0.5f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), {100, 150, 400, 100}},
    };
    for (const RectCase& c : cases) {
        Rect got = ComputeLocalRect(c.transform, parent);
        // A mismatch does not stop the loop, so one run reports every failing row by name.
        EXPECT_TRUE(Near(got, c.expected)) << c.what << ": got " << Show(got) << ", expected " << Show(c.expected);
    }
}

TEST(RectLayout, ScaleAndRotationTurnAboutThePivotAndCarryTheChildren) {
    RectPlacement canvas = CanvasPlacement({750, 1334});
    // Before scaling, the box spans 150 to 250 on both axes; doubled about its centre it spans 100
    // to 300.
    RectTransform parent = Transform({0, 0}, {0, 0}, {0.5f, 0.5f}, {200, 200}, {100, 100});
    parent.localScale = {2, 2};
    RectPlacement p = PlaceChild(canvas, parent);
    // Doubled about its centre (200, 200).
    EXPECT_TRUE(Near(p.CanvasBounds(), {100, 100, 200, 200})) << Show(p.CanvasBounds());
    // DrawRect and CanvasBounds agree while nothing is rotated; the needle below shows them
    // differ.
    EXPECT_TRUE(Near(p.DrawRect(), {100, 100, 200, 200})) << Show(p.DrawRect());

    // A child in the parent's top-left quarter ends up scaled with it.
    RectTransform child = Transform({0, 0}, {0, 0}, {0, 0}, {0, 0}, {50, 50});
    // The child starts at the parent's top-left corner, canvas (100, 100), and its 50 x 50 doubles
    // to 100 x 100.
    RectPlacement c = PlaceChild(p, child);
    EXPECT_TRUE(Near(c.CanvasBounds(), {100, 100, 100, 100})) << Show(c.CanvasBounds());
    // The child's own scale is untouched, so the 2 is inherited.
    EXPECT_FLOAT_EQ(c.Scale().x, 2);

    // A needle 20 x 100 pivoting at its bottom centre, turned 90 degrees counter-clockwise:
    // it now points left from the pivot.
    RectTransform needle = Transform({0, 0}, {0, 0}, {0.5f, 1}, {300, 300}, {20, 100});
    // Unturned, the needle covers x 290 to 310 and y 200 to 300, with its pivot at (300, 300). The
    // turn swaps the extents: x 200 to 300 and y 290 to 310.
    needle.localRotation = 90;
    RectPlacement n = PlaceChild(canvas, needle);
    EXPECT_NEAR(n.Rotation(), 90, 1e-3);
    EXPECT_TRUE(Near(n.CanvasBounds(), {200, 290, 100, 20})) << Show(n.CanvasBounds());
    EXPECT_TRUE(n.Contains({220, 300}));   // left of the pivot, inside the turned needle
    EXPECT_FALSE(n.Contains({300, 250}));  // where the unturned needle would have been
    // Drawn unrotated with the rotation about its pivot.
    EXPECT_TRUE(Near(n.DrawRect(), {290, 200, 20, 100})) << Show(n.DrawRect());
}

TEST(RectLayout, ScaleZeroHitsNothing) {
    RectTransform t = Transform({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // The rectangle shrinks to its pivot at (375, 667), the very point tested below. A zero scale
    // has no inverse to map a point back through, so even that point must miss.
    t.localScale = {0, 0};
    RectPlacement p = PlaceChild(CanvasPlacement({750, 1334}), t);
    EXPECT_FALSE(p.Contains({375, 667}));
}

class ResolvedPlacement : public UiTest {};

TEST_F(ResolvedPlacement, ARootCanvasFillsTheReferenceCanvasWhateverItsRect) {
    // A small offset box that would shift every result below if the root's own rect counted.
    Root().Rect() = Box(10, 10, 5, 5);
    GameObject& panel = Make("Panel", nullptr, Stretch());
    // Pinned to the bottom-right corner, so its top left is at 750 - 50 = 700 and 1334 - 30 =
    // 1304.
    GameObject& corner = Make("Corner", &panel, Transform({1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 30}));
    EXPECT_TRUE(Near(ResolvePlacement(Root()).local, {0, 0, 750, 1334}));
    EXPECT_TRUE(Near(ResolvePlacement(corner).CanvasBounds(), {700, 1304, 50, 30}));

    // A nested canvas is laid out like any other object.
    GameObject& inner = Make("Inner", &panel, Box(100, 100, 200, 200));
    // Were this canvas treated as a root, the dot would land at (10, 10) and not at (110, 110).
    inner.AddComponent<Canvas>();
    GameObject& dot = Make("Dot", &inner, Box(10, 10, 5, 5));
    EXPECT_TRUE(Near(ResolvePlacement(dot).CanvasBounds(), {110, 110, 5, 5}));
}

}  // namespace
