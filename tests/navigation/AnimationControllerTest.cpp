/*
 * Publishes camera focus requests on the event bus and checks what the camera shows frame by
 * frame. The fixture puts the bus host, the camera and the animation controller on three objects
 * of one world. Time passes only when a test steps that world, so the expected positions follow
 * from counted frames of 1/60 second. Requests wait in a queue inside the controller, and the
 * tests read its length next to the camera values.
 */
#include <gtest/gtest.h>

#include "NavigationSupport.h"
#include "navigation/AnimationController.h"
#include "navigation/Camera2D.h"
#include "navigation/EventBusHost.h"

using namespace Vell;
using namespace Vell::GameControllers;
using Vell::Engine::AnimationCurve;
using Vell::Events::SetCameraFocusPositionEvent;
using Vell::Testing::kFrame;

namespace {

struct CameraFocus : ::testing::Test {
    void SetUp() override {
        Testing::RegisterForTests();
        bus = &world.CreateObject("EventController").AddComponent<EventBusHost>().Bus();
        camera = &world.CreateObject("Main Camera").AddComponent<Camera2D>();
        // The zoom that blends start from: halfway from 5 to the requested 2 is 3.5.
        camera->orthographicSize = 5;
        controller = &world.CreateObject("Game Controller").AddComponent<AnimationController>();
    }

    // A linear blend from 0 to 1 over the given seconds.
    static AnimationCurve Over(float seconds) { return AnimationCurve::Linear(0, 0, seconds, 1); }
    void Request(float x, float y, float zoom, AnimationCurve curve) {
        // The depth of 3 differs from the -10 the tests expect, so a controller that used the
        // requested depth would be noticed.
        bus->Publish(SetCameraFocusPositionEvent({x, y, 3}, zoom, std::move(curve), false));
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) world.Step(kFrame);
    }

    // The world owns the objects behind the three pointers below, so a pointer must not be read
    // once its object is destroyed.
    Engine::World world;
    Events::EventController* bus = nullptr;
    Camera2D* camera = nullptr;
    AnimationController* controller = nullptr;
};

TEST_F(CameraFocus, BlendsPositionAndZoomByTheCurveWithTheDepthAtMinusTen) {
    Request(10, 20, 2, Over(0.5f));
    Frames(1);  // starts, shows curve(0)
    EXPECT_TRUE(controller->IsAnimating());
    EXPECT_FLOAT_EQ(camera->x, 0);
    EXPECT_FLOAT_EQ(camera->z, -10);
    // Frame 1 shows time 0, so frame 16 shows 15/60 = 0.25 s, half of the curve: x is 5, y is 10
    // and the zoom is 5 + (2 - 5) * 0.5 = 3.5.
    Frames(15);  // t = 0.25
    EXPECT_NEAR(camera->x, 5, 1e-3);
    EXPECT_NEAR(camera->y, 10, 1e-3);
    EXPECT_NEAR(camera->orthographicSize, 3.5, 1e-3);
    Frames(14);  // the last frame shown is the last one with t below the length
    EXPECT_NEAR(camera->x, 10 * 29.0 / 30.0, 1e-3);
    // Frame 31 reaches t = 0.5, the curve's length, and ends the animation without showing the end
    // value, so x stays at 29/30 of the way.
    Frames(1);
    EXPECT_FALSE(controller->IsAnimating());
    EXPECT_NEAR(camera->x, 10 * 29.0 / 30.0, 1e-3);
    EXPECT_FLOAT_EQ(camera->z, -10);  // never the requested depth
}

TEST_F(CameraFocus, RequestsOfOneFrameRunOneAfterAnotherInOrder) {
    Request(1, 0, -1, Over(0.1f));
    Request(2, 0, -1, Over(0.1f));
    Request(3, 0, -1, Over(0.1f));
    EXPECT_EQ(controller->QueuedRequests(), 3u);
    std::vector<float> targetsSeen;
    float lastX = 0;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        // The targets rise from 1 to 3, so a step back would mean that requests overlapped or ran
        // out of order.
        if (camera->x < lastX) ADD_FAILURE() << "moved back at frame " << i;
        lastX = camera->x;
        if (!controller->IsAnimating() && (targetsSeen.empty() || targetsSeen.back() != camera->x))
            targetsSeen.push_back(camera->x);
    }
    EXPECT_EQ(controller->QueuedRequests(), 0u);
    ASSERT_EQ(targetsSeen.size(), 3u);  // three finished animations, each idle for a moment
    EXPECT_LT(targetsSeen[0], 1.0f);
    EXPECT_GT(targetsSeen[1], 1.0f);
    EXPECT_LT(targetsSeen[1], 2.0f);
    EXPECT_GT(targetsSeen[2], 2.0f);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 5);  // zoom -1 keeps the zoom
}

TEST_F(CameraFocus, ACurveEndingAtTimeZeroDoesNotMoveTheCamera) {
    // The single key sits at time 0 with value 1. No time is below that length, so the value 1 is
    // not shown, yet the request still leaves the queue.
    Request(10, 10, 1, AnimationCurve({{0, 1, 0, 0}}));
    Frames(3);
    EXPECT_FALSE(controller->IsAnimating());
    EXPECT_FLOAT_EQ(camera->x, 0);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 5);
    EXPECT_EQ(controller->QueuedRequests(), 0u);
}

TEST_F(CameraFocus, ALevelPreLoadStopsTheAnimationAndTheNextRequestStartsOnTheFollowingFrame) {
    Request(10, 0, -1, Over(1.0f));
    Request(-10, 0, -1, Over(1.0f));
    Frames(10);
    const float stoppedAt = camera->x;
    // The stop happens inside Publish, before another frame. Only the running animation ends; the
    // queued request stays for the next step.
    bus->Publish(Events::LevelPreLoadEvent());
    EXPECT_FALSE(controller->IsAnimating());
    EXPECT_EQ(controller->QueuedRequests(), 1u);
    Frames(1);
    EXPECT_TRUE(controller->IsAnimating());
    EXPECT_FLOAT_EQ(camera->x, stoppedAt);  // the second starts from where the first stopped
    Frames(5);
    EXPECT_LT(camera->x, stoppedAt);
}

TEST_F(CameraFocus, ACameraThatGoesAwayEndsTheAnimationQuietly) {
    Request(10, 0, 2, Over(1.0f));
    Frames(5);
    // From here on the camera pointer is dangling, so the test reads only the controller.
    world.Destroy(&camera->Owner());
    Frames(2);
    EXPECT_FALSE(controller->IsAnimating());
    Request(1, 1, -1, Over(0.2f));  // no camera: the request is taken and ends at once
    Frames(3);
    EXPECT_FALSE(controller->IsAnimating());
    EXPECT_EQ(controller->QueuedRequests(), 0u);
}

TEST_F(CameraFocus, AfterItIsDestroyedRequestsAreNotHeard) {
    world.Destroy(&controller->Owner());
    Frames(1);
    EXPECT_EQ(bus->HandlerCount(typeid(SetCameraFocusPositionEvent)), 0u);
    EXPECT_EQ(bus->HandlerCount(typeid(Events::LevelPreLoadEvent)), 0u);
    Request(1, 1, 1, Over(0.1f));
    Frames(10);
    EXPECT_FLOAT_EQ(camera->x, 0);
}

}  // namespace
