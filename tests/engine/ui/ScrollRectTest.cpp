/*
 * Tests scrolling by normalised position and by dragging, with clamping, clipping and hit testing.
 * ScrollView builds a vertical list whose layout group and size fitter derive the content height
 * from its rows, so adding rows changes the scroll range. Tests set a position or send pointer
 * events, then compare where the content lands on the canvas. Vertically 1 is the top and 0 the
 * bottom; horizontally 0 is the left edge and 1 the right.
 */
#include <gtest/gtest.h>

#include <variant>

#include "UiTestSupport.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/ScrollRect.h"

using namespace Vell::Engine;
using namespace Vell::Engine::Testing;

namespace {

// A 400-high view at (0, 100) over a list of rows 100 high.
class ScrollView : public UiTest {
protected:
    ScrollView() {
        view = &Make("Scroll", nullptr, Box(0, 100, 750, 400));
        view->AddComponent<Image>();
        GameObject& viewport = Make("Viewport", view, Stretch());
        content = &Make("Content", &viewport, Box(0, 0, 750, 0));
        // Anchored across the viewport's full width with no extra size, the content is as wide as
        // the viewport; its height is left to the fitter below.
        content->Rect().anchorMax = {1, 0};
        content->Rect().sizeDelta = {0, 0};
        content->AddComponent<VerticalLayoutGroup>();
        // Only the height follows the rows: ten rows of 100 make the content 1000 high.
        content->AddComponent<ContentSizeFitter>().SetFit(FitMode::Unconstrained, FitMode::PreferredSize);
        scroll = &view->AddComponent<ScrollRect>();
    }
    // Numbering restarts at each call, so a second call repeats the names; a row is identified by
    // its child index.
    void Rows(int count) {
        for (int i = 0; i < count; ++i) {
            MakeButton("Row" + std::to_string(i), content, Box(0, 0, 750, 100));
        }
    }
    float ContentTop() {
        // Added rows and new positions must be laid out before the placement is read.
        canvas->UpdateLayout();
        return ResolvePlacement(*content).CanvasBounds().y;
    }

    GameObject* view = nullptr;
    GameObject* content = nullptr;
    ScrollRect* scroll = nullptr;
};

TEST_F(ScrollView, TheNormalisedPositionMovesTheContent) {
    Rows(10);  // 1000 high: 600 to scroll
    struct Case {
        float position;
        float top;
    };
    // The top is 100 - (1 - position) * 600, so 0.25 gives 100 - 450 = -350. Positions 2 and -1
    // are clamped to the two ends.
    const Case cases[] = {{1, 100}, {0, 100 - 600}, {0.5f, 100 - 300}, {0.25f, 100 - 450}, {2, 100}, {-1, 100 - 600}};
    for (const Case& c : cases) {
        scroll->SetVerticalNormalizedPosition(c.position);
        EXPECT_NEAR(ContentTop(), c.top, 0.01) << c.position;
    }
    int changes = 0;
    Counter(scroll->OnValueChanged(), changes);
    scroll->SetVerticalNormalizedPosition(0);  // already there after clamping
    EXPECT_EQ(changes, 0);
    scroll->SetVerticalNormalizedPosition(0.75f);
    EXPECT_EQ(changes, 1);

    // Content growing keeps the same normalised position.
    Rows(10);  // 2000 high now: 1600 to scroll
    // The position is still 0.75, so a quarter of the new range, 400, lies above the view and the
    // top is at -300.
    EXPECT_NEAR(ContentTop(), 100 - 0.25f * 1600, 0.01);
}

TEST_F(ScrollView, ContentSmallerThanTheViewStaysAtTheTop) {
    Rows(2);
    // Two rows fill 200 of the 400, so there is no range to scroll and asking for the bottom must
    // not move the content.
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(ContentTop(), 100, 0.01);
}

TEST_F(ScrollView, TheViewportClipsDrawingAndHits) {
    Rows(10);
    scroll->SetVerticalNormalizedPosition(1);
    DrawList list;
    Canvas::BuildFrame(world, list);
    // Commands are variants, so the search is by type; the first clip found must be the whole
    // viewport.
    auto push = std::find_if(list.Commands().begin(), list.Commands().end(),
                             [](auto& c) { return std::holds_alternative<PushClip>(c); });
    ASSERT_NE(push, list.Commands().end());
    EXPECT_TRUE(Near(std::get<PushClip>(*push).rect, {0, 100, 750, 400}));

    // Row 5 lies below the viewport (canvas y 600..700): a tap there does not reach it.
    Button* row5 = content->Child(5)->GetComponent<Button>();
    int clicks = 0;
    Counter(row5->OnClick(), clicks);
    // The point lies inside the row's own rectangle, so only the viewport's clip can keep the tap
    // from it.
    input.PointerDown({100, 650});
    input.PointerUp({100, 650});
    EXPECT_EQ(clicks, 0);
    // Scrolled half way (content top at 100 - 300), it lies at 300..400, in view.
    scroll->SetVerticalNormalizedPosition(0.5f);
    input.PointerDown({100, 350});
    input.PointerUp({100, 350});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollView, DraggingScrollsClampedToTheEnds) {
    Rows(10);
    // No position has been set, so this drag also relies on a new view starting at the top. Moving
    // 120 out of a range of 600 takes 1 down to 0.8.
    input.PointerDown({100, 300});
    input.PointerMove({100, 180});  // up by 120: a fifth of the way down
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.8f, 1e-4);
    // Still the same drag: the pointer goes far beyond the range and the position stops at 0.
    input.PointerMove({100, -2000});
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0);
    input.PointerUp({100, -2000});
    // A horizontal drag of a vertical view changes nothing.
    input.PointerDown({100, 300});
    input.PointerMove({400, 300});
    input.PointerUp({400, 300});
    // Zero is where the earlier drag left the view, so the sideways drag must not have moved it.
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0);
    EXPECT_FLOAT_EQ(scroll->HorizontalNormalizedPosition(), 0);
}

TEST_F(UiTest, AHorizontalViewScrollsFromTheLeftEdgeToTheRightEdge) {
    GameObject& view = Make("Strip", nullptr, Box(100, 0, 300, 100));
    GameObject& viewport = Make("Viewport", &view, Stretch());
    // 1200 wide in a 300 wide view leaves 900 to scroll, so position 0.5 puts the left edge at 100
    // - 450 = -350.
    GameObject& content = Make("Content", &viewport, Box(0, 0, 1200, 100));
    ScrollRect& scroll = view.AddComponent<ScrollRect>();
    scroll.SetScrollAxes(true, false);
    const std::pair<float, float> cases[] = {{0, 100}, {1, 100 - 900}, {0.5f, 100 - 450}};
    for (auto [position, left] : cases) {
        scroll.SetHorizontalNormalizedPosition(position);
        canvas->UpdateLayout();
        EXPECT_NEAR(ResolvePlacement(content).CanvasBounds().x, left, 0.01) << position;
    }
    // Dragging left moves towards the right edge.
    scroll.SetHorizontalNormalizedPosition(0);
    view.AddComponent<Image>();
    input.PointerDown({350, 50});
    // 180 to the left out of 900 is 0.2.
    input.PointerMove({170, 50});
    input.PointerUp({170, 50});
    EXPECT_NEAR(scroll.HorizontalNormalizedPosition(), 0.2f, 1e-4);
}

}  // namespace
