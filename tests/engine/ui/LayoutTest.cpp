/*
 * Puts children of known sizes under layout groups, runs the canvas layout and compares the
 * resulting rectangles in canvas coordinates. The vertical, horizontal and grid groups are checked
 * for padding, spacing, alignment and expansion. The last tests cover a fitter that sizes its
 * object from the list, and components that state a preferred size. Changes show only after
 * UpdateLayout, which Where calls before it reads a rectangle.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/ILabel.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectLayout.h"

using namespace Vell::Engine;
using namespace Vell::Engine::Testing;

namespace {

class Layouts : public UiTest {
protected:
    // A 300 x 400 list at (50, 100) with children of the given sizes.
    GameObject& List(std::initializer_list<Vector2> sizes) {
        GameObject& list = Make("List", nullptr, Box(50, 100, 300, 400));
        int i = 0;
        // All children start at the same place; only their sizes matter, as the group sets the
        // positions.
        for (Vector2 size : sizes) Make("Item" + std::to_string(i++), &list, Box(0, 0, size.x, size.y));
        return list;
    }
    Rect Where(GameObject& list, int index) {
        // Lays out afresh on each call, so a test can change a setting and ask again.
        canvas->UpdateLayout();
        return ResolvePlacement(*list.Child(index)).CanvasBounds();
    }
};

TEST_F(Layouts, AVerticalGroupStacksChildrenWithPaddingAndSpacing) {
    GameObject& list = List({{100, 50}, {200, 30}, {80, 70}});
    auto& group = list.AddComponent<VerticalLayoutGroup>();
    // The order is left, right, top, bottom: the inner area starts at (60, 105) and measures 270 x
    // 395.
    group.SetPadding({10, 20, 5, 0});
    group.SetSpacing(4);
    EXPECT_TRUE(Near(Where(list, 0), {60, 105, 100, 50})) << Show(Where(list, 0));
    EXPECT_TRUE(Near(Where(list, 1), {60, 159, 200, 30})) << Show(Where(list, 1));
    // Each top is the last one plus height and spacing: 105 + 50 + 4 = 159, then 159 + 30 + 4 =
    // 193.
    EXPECT_TRUE(Near(Where(list, 2), {60, 193, 80, 70})) << Show(Where(list, 2));

    // Centred across and along: the block of 158 sits in the middle of the inner 395.
    group.SetChildAlignment(TextAnchor::MiddleCenter);
    float top = 105 + (395 - 158) / 2.0f;
    EXPECT_TRUE(Near(Where(list, 0), {60 + (270 - 100) / 2.0f, top, 100, 50})) << Show(Where(list, 0));

    // Inactive children and children that ignore layout take no room.
    list.Child(0)->SetActive(false);
    list.Child(1)->AddComponent<LayoutElement>().SetIgnoreLayout(true);
    group.SetChildAlignment(TextAnchor::UpperLeft);
    // Item2 keeps its child index but moves up to the first place, with no spacing left for the
    // two skipped ones.
    EXPECT_TRUE(Near(Where(list, 2), {60, 105, 80, 70})) << Show(Where(list, 2));
}

TEST_F(Layouts, ChildControlSetsSizesAndForceExpandSharesTheRoom) {
    GameObject& list = List({{100, 50}, {200, 30}});
    auto& group = list.AddComponent<VerticalLayoutGroup>();
    list.Child(1)->AddComponent<LayoutElement>().SetPreferredHeight(60);
    group.SetChildControl(true, true);
    group.SetChildForceExpand(true, false);
    // Width: the full inner width; height: the preferred height.
    EXPECT_TRUE(Near(Where(list, 0), {50, 100, 300, 50})) << Show(Where(list, 0));
    EXPECT_TRUE(Near(Where(list, 1), {50, 150, 300, 60})) << Show(Where(list, 1));
    // Expanding along the axis shares the 290 left over.
    group.SetChildForceExpand(true, true);
    // Each child gets 145 on top of its preferred height: the first ends at 100 + 50 + 145 = 295,
    // the second is 60 + 145 = 205 high.
    EXPECT_TRUE(Near(Where(list, 1), {50, 295, 300, 205})) << Show(Where(list, 1));
}

TEST_F(Layouts, AHorizontalGroupLinesChildrenUp) {
    GameObject& list = List({{100, 50}, {60, 30}});
    auto& group = list.AddComponent<HorizontalLayoutGroup>();
    group.SetSpacing(10);
    group.SetChildAlignment(TextAnchor::LowerRight);
    // Block of 170 pushed right; each child sits on the bottom.
    EXPECT_TRUE(Near(Where(list, 0), {180, 450, 100, 50})) << Show(Where(list, 0));
    // The block starts at 50 + 300 - 170 = 180, so the second child is at 180 + 100 + 10 = 290.
    // Both bottoms are at 500.
    EXPECT_TRUE(Near(Where(list, 1), {290, 470, 60, 30})) << Show(Where(list, 1));
}

TEST_F(Layouts, AGridFillsRowsByCellSize) {
    GameObject& list = List({{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
    auto& grid = list.AddComponent<GridLayoutGroup>();
    // The cell size replaces the children's own 1 x 1.
    grid.SetCellSize({90, 40});
    grid.SetSpacing({15, 5});
    // 300 wide: three columns of 90 with 15 between (300 = 3 * 90 + 2 * 15).
    EXPECT_TRUE(Near(Where(list, 0), {50, 100, 90, 40}));
    EXPECT_TRUE(Near(Where(list, 2), {260, 100, 90, 40})) << Show(Where(list, 2));
    // The fourth child wraps to the second row, at 100 + 40 + 5 = 145. The three columns fit with
    // nothing to spare, so rounding must not lose one.
    EXPECT_TRUE(Near(Where(list, 3), {50, 145, 90, 40})) << Show(Where(list, 3));
    EXPECT_EQ(grid.Columns(5, 300), 3);

    grid.SetConstraint(GridConstraint::FixedColumnCount, 2);
    // With two columns the fifth child opens the third row: 100 + 2 * 45 = 190.
    EXPECT_TRUE(Near(Where(list, 4), {50, 190, 90, 40})) << Show(Where(list, 4));
    grid.SetConstraint(GridConstraint::FixedRowCount, 1);
    EXPECT_EQ(grid.Columns(5, 300), 5);
    // A fixed row count wins over the width: the fifth cell starts at 470, beyond the list's right
    // edge at 350.
    EXPECT_TRUE(Near(Where(list, 4), {50 + 4 * 105, 100, 90, 40}));
}

TEST_F(Layouts, AContentSizeFitterGrowsContentWithItsList) {
    GameObject& content = Make("Content", nullptr, Box(0, 0, 750, 0));
    content.Rect().anchorMax = {1, 0};  // stretched across, height from the list
    content.Rect().sizeDelta = {0, 0};
    auto& group = content.AddComponent<VerticalLayoutGroup>();
    group.SetSpacing(10);
    group.SetPadding({0, 0, 20, 20});
    // Unconstrained leaves the width to the anchors; only the height follows the list.
    content.AddComponent<ContentSizeFitter>().SetFit(FitMode::Unconstrained, FitMode::PreferredSize);
    for (int i = 0; i < 4; ++i) Make("Row", &content, Box(0, 0, 750, 100));
    canvas->UpdateLayout();
    // Padding of 40, four rows of 100 and three gaps of 10 make 470. Hiding a row below takes away
    // its height and one gap.
    EXPECT_TRUE(Near(ResolvePlacement(content).CanvasBounds(), {0, 0, 750, 40 + 400 + 30}))
        << Show(ResolvePlacement(content).CanvasBounds());
    content.Child(3)->SetActive(false);
    canvas->UpdateLayout();
    EXPECT_FLOAT_EQ(ResolvePlacement(content).CanvasBounds().height, 40 + 300 + 20);
}

// A component that knows its size, as a label does.
struct Wish : Component, ILayoutElement {
    // A negative side means no wish for that direction, as the second child below shows.
    Vector2 size;
    Vector2 PreferredSize(float) const override { return size; }
};

TEST_F(Layouts, ChildrenThatKnowTheirSizeAreAskedAndLayoutElementsWin) {
    GameObject& list = List({{10, 10}, {10, 10}});
    list.Child(0)->AddComponent<Wish>().size = {120, 44};
    list.Child(1)->AddComponent<Wish>().size = {-1, 30};  // no width wish: keeps its own
    list.Child(1)->AddComponent<LayoutElement>().SetPreferredHeight(25);
    auto& group = list.AddComponent<VerticalLayoutGroup>();
    group.SetChildControl(true, true);
    EXPECT_TRUE(Near(Where(list, 0), {50, 100, 120, 44})) << Show(Where(list, 0));
    // The two directions are settled separately: the width falls back to the child's own 10, while
    // the LayoutElement's 25 beats the wished 30.
    EXPECT_TRUE(Near(Where(list, 1), {50, 144, 10, 25})) << Show(Where(list, 1));
    // The group reports its own wish from the same sizes, 44 + 25, so groups can be nested or
    // fitted.
    EXPECT_FLOAT_EQ(group.PreferredSize(list, {0, 0, 300, 400}).y, 69);
}

}  // namespace
