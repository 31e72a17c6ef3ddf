/*
 * Scrolls a list of four items to a chosen one and follows the view's normalised position over
 * time. The call looks the item up at once and throws if it is not in the list; otherwise it
 * returns a handle to a task that moves the view as the world is stepped. The tests cover a normal
 * scroll, the first item, and items that cannot be found.
 */
#include <gtest/gtest.h>

#include "content/utilities/ScrollRectExtensions.h"
#include "engine/core/World.h"
#include "engine/tween/Easing.h"

using namespace Vell::Engine;
using Vell::UI::ScrollRectExtensions;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct ScrollFixture : ::testing::Test {
    World world;
    ScrollRect* view = nullptr;
    std::vector<GameObject*> items;

    // The scroll view is never told what its content is: the nesting of list, viewport and
    // content, plus one step, is enough. The items exist before that step.
    void SetUp() override {
        auto& list = world.CreateObject("List");
        auto& viewport = world.CreateObject("Viewport", &list);
        auto& content = world.CreateObject("Content", &viewport);
        for (int i = 0; i < 4; ++i) items.push_back(&world.CreateObject("Item" + std::to_string(i), &content));
        view = &list.AddComponent<ScrollRect>();
        world.Step(kFrame);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) world.Step(kFrame);
    }
};

TEST_F(ScrollFixture, ScrollsToTheItemsShareOfTheListWithACubicEaseOut) {
    TaskHandle scroll = ScrollRectExtensions::ScrollToItem(*view, *items[2], 0.5f);  // target 2 / 4
    EXPECT_TRUE(scroll.IsRunning());
    EXPECT_FLOAT_EQ(view->VerticalNormalizedPosition(), 1.0f);  // starts on the next frame
    Frames(15);
    // Halfway through, the cubic ease-out is at 1 - 0.5^3 = 0.875, so the view has covered 0.4375
    // of its way of 0.5 and stands at 0.5625.
    EXPECT_NEAR(view->VerticalNormalizedPosition(), 1.0f - 0.5f * Easing::CubicOut(0.5f), 1e-4);
    Frames(15);
    EXPECT_FALSE(scroll.IsRunning());
    EXPECT_FLOAT_EQ(view->VerticalNormalizedPosition(), 0.5f);
}

TEST_F(ScrollFixture, TheFirstItemDoesNotMoveTheView) {
    // A position away from both ends makes a move in either direction visible.
    view->SetVerticalNormalizedPosition(0.3f);
    TaskHandle scroll = ScrollRectExtensions::ScrollToItem(*view, *items[0], 0.5f);
    EXPECT_FALSE(scroll.IsRunning());
    Frames(40);
    EXPECT_FLOAT_EQ(view->VerticalNormalizedPosition(), 0.3f);
}

TEST_F(ScrollFixture, AnItemOutsideTheListIsAnOutOfRangeError) {
    auto& stranger = world.CreateObject("Stranger");
    try {
        // The exception leaves the call itself, before a handle is returned, so a caller can catch
        // it right here without waiting for the task.
        ScrollRectExtensions::ScrollToItem(*view, stranger, 0.5f);
        FAIL() << "expected out_of_range";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "item: Couldn't find game object in the scroll rect");
    }
    auto& nested = world.CreateObject("Nested", items[1]);  // a grandchild is not an item
    EXPECT_THROW(ScrollRectExtensions::ScrollToItem(*view, nested, 0.5f), std::out_of_range);
}

TEST_F(ScrollFixture, AViewWithoutContentFindsNothing) {
    auto& bare = world.CreateObject("Bare");
    auto& bareView = bare.AddComponent<ScrollRect>();
    // The item belongs to another list that is in order; a view with no content reports it in the
    // same way as a stranger.
    EXPECT_THROW(ScrollRectExtensions::ScrollToItem(bareView, *items[1], 0.5f), std::out_of_range);
}

}  // namespace
