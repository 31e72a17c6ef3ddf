/*
 * Drives a sliding panel frame by frame and checks where its anchors stand midway and at the end.
 * The slide shifts both anchors on one axis, so a distance is a share of the parent's size and the
 * panel keeps its own size. Each test adds a slider to the shared panel and steps the world once
 * or more before looking at a running slide. With a step of 1/60 s, a duration of half a second is
 * 30 frames.
 */
#include <gtest/gtest.h>

#include "content/utilities/EaseMenu.h"
#include "engine/core/World.h"
#include "engine/tween/Easing.h"

using namespace Vell::Engine;
using Vell::UI::EaseMenu;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct EaseMenuFixture : ::testing::Test {
    World world;
    GameObject* canvas = nullptr;
    GameObject* panel = nullptr;

    // The panel spans the canvas width and its lower half with no extra size, which makes it 750
    // by 667. A slide of -1 along X therefore moves it by one whole canvas width.
    void SetUp() override {
        canvas = &world.CreateObject("Canvas");
        canvas->Rect().sizeDelta = {750, 1334};
        panel = &world.CreateObject("Panel", canvas);
        panel->Rect().anchorMin = {0, 0};
        panel->Rect().anchorMax = {1, 0.5f};
        panel->Rect().sizeDelta = {0, 0};
    }
    EaseMenu& AddSlider(EaseMenu::Axis axis, float distance, float duration, EaseMenu::Ease ease) {
        auto& slider = panel->AddComponent<EaseMenu>();
        slider.EaseAxis = axis;
        slider.distance = distance;
        slider.duration = duration;
        slider.EaseType = ease;
        return slider;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) world.Step(kFrame);
    }
};

TEST_F(EaseMenuFixture, SlidesInAlongXWithTheExponentialCurveAndBack) {
    auto& slider = AddSlider(EaseMenu::Axis::X, -1.0f, 0.5f, EaseMenu::Ease::EaseOut);
    Frames(1);
    slider.StartEase();
    EXPECT_TRUE(slider.IsEasing());
    // The flag follows the request and not the movement: it turns true as the slide begins, and
    // false as soon as the reverse is called.
    EXPECT_TRUE(slider.OnScreen());
    Frames(15);  // a quarter second in: half the duration
    // The ease-out covers most of the way early: at half time its value is about 0.97, so the left
    // anchor is already near -0.97.
    const float expected = -1.0f * Easing::ExpoOut(0.5f);
    EXPECT_NEAR(panel->Rect().anchorMin.x, expected, 1e-4);
    EXPECT_NEAR(panel->Rect().anchorMax.x, 1.0f + expected, 1e-4);
    EXPECT_FLOAT_EQ(panel->Rect().anchorMin.y, 0.0f);  // the other axis stays
    Frames(15);
    EXPECT_FALSE(slider.IsEasing());
    EXPECT_FLOAT_EQ(panel->Rect().anchorMin.x, -1.0f);
    EXPECT_FLOAT_EQ(panel->Rect().anchorMax.x, 0.0f);

    slider.ReverseEase();  // out with ease-in
    EXPECT_FALSE(slider.OnScreen());
    Frames(15);
    // The way back uses the opposite curve, which starts slowly: at half time it has covered about
    // 0.03, so the anchor is still near -0.97.
    EXPECT_NEAR(panel->Rect().anchorMin.x, -1.0f + Easing::ExpoIn(0.5f), 1e-4);
    Frames(15);
    EXPECT_FLOAT_EQ(panel->Rect().anchorMin.x, 0.0f);
    EXPECT_FLOAT_EQ(panel->Rect().anchorMax.x, 1.0f);
}

TEST_F(EaseMenuFixture, OppositeCurves) {
    EXPECT_EQ(EaseMenu::Opposite(EaseMenu::Ease::EaseIn), EaseMenu::Ease::EaseOut);
    EXPECT_EQ(EaseMenu::Opposite(EaseMenu::Ease::EaseOut), EaseMenu::Ease::EaseIn);
    // The two-sided curve has no opposite of its own, so its reverse is given ease-in.
    EXPECT_EQ(EaseMenu::Opposite(EaseMenu::Ease::EaseInOut), EaseMenu::Ease::EaseIn);
    // The ends have to be exact so that a slide starts and stops without a jump. A bare power of
    // two, 2^(10(t-1)), would still be about 0.001 at zero.
    for (auto ease : {EaseMenu::Ease::EaseIn, EaseMenu::Ease::EaseOut, EaseMenu::Ease::EaseInOut}) {
        EXPECT_FLOAT_EQ(EaseMenu::Evaluate(ease, 0), 0);
        EXPECT_FLOAT_EQ(EaseMenu::Evaluate(ease, 1), 1);
    }
}

TEST_F(EaseMenuFixture, ReverseStopsARunningSlide) {
    auto& slider = AddSlider(EaseMenu::Axis::X, 1.0f, 1.0f, EaseMenu::Ease::EaseInOut);
    Frames(1);
    slider.StartEase();
    Frames(10);
    slider.ReverseEase();
    // Sixty frames cover the full second of the reverse. They would also have let the first slide
    // reach 1 had it still been running.
    Frames(60);
    EXPECT_FALSE(slider.IsEasing());
    EXPECT_FLOAT_EQ(panel->Rect().anchorMin.x, 0.0f);  // the first slide did not finish over it
}

TEST_F(EaseMenuFixture, VerticalSliderMovesExactlyItsOwnHeightWithTheConfiguredSign) {
    panel->Rect().sizeDelta = {0, 133.4f};  // half the canvas plus a tenth: 0.6 of the parent
    // Just the sign of -5 survives: the size is replaced by the panel's own share of the parent,
    // 800.4 / 1334 = 0.6. The upper anchor so ends at 0.5 - 0.6 = -0.1.
    auto& slider = AddSlider(EaseMenu::Axis::Y, -5.0f, 0.25f, EaseMenu::Ease::EaseIn);
    Frames(1);
    slider.StartEase();
    Frames(20);
    EXPECT_NEAR(slider.distance, -0.6f, 1e-5);
    EXPECT_NEAR(panel->Rect().anchorMin.y, -0.6f, 1e-5);
    EXPECT_NEAR(panel->Rect().anchorMax.y, 0.5f - 0.6f, 1e-5);
}

TEST_F(EaseMenuFixture, PlayOnStartSlidesInAfterTheDelay) {
    auto& slider = AddSlider(EaseMenu::Axis::X, 1.0f, 0.5f, EaseMenu::Ease::EaseOut);
    slider.PlayOnStart = true;
    slider.startDelay = 1.0f;
    // 59 frames are about 0.98 s, just short of the delay, and two more pass it. The 40 frames
    // after that outlast the 30 of the slide.
    Frames(59);
    EXPECT_FALSE(slider.IsEasing());
    EXPECT_FALSE(slider.OnScreen());
    Frames(2);
    EXPECT_TRUE(slider.IsEasing());
    Frames(40);
    EXPECT_FLOAT_EQ(panel->Rect().anchorMin.x, 1.0f);
}

}  // namespace
