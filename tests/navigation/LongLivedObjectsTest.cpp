/*
 * Checks the objects that outlive a single scene: the game controller, the host of the event bus
 * and a listener on that bus. Each test builds its objects by hand in a fresh world and looks up
 * the registered instance through that world. A duplicate takes itself away, and the tests step
 * one frame before they check that it is gone. The last test follows the log lines of the loader
 * component.
 */
#include <gtest/gtest.h>

#include "NavigationSupport.h"
#include "navigation/ControllerLoader.h"
#include "navigation/EventBusHost.h"
#include "navigation/GameController.h"
#include "navigation/GeneralCreationManager.h"

using namespace Vell;
using namespace Vell::GameControllers;
using Vell::Testing::kFrame;
using Vell::Testing::LogRecorder;

namespace {

struct LongLived : ::testing::Test {
    void SetUp() override {
        Testing::RegisterForTests();
    }
    Engine::World world;
};

TEST_F(LongLived, TheGameControllerSurvivesSceneChangesAndASecondOneRemovesItself) {
    auto& first = world.CreateObject("Game Controller");
    auto& controller = first.AddComponent<GameController>();
    EXPECT_EQ(GameController::Instance(world), &controller);
    // Adding the component is enough to move its object into the persistent scene, which is why it
    // is still there after NewScene below.
    EXPECT_EQ(&first.GetScene(), &world.PersistentScene());

    world.NewScene("Next");
    auto& second = world.CreateObject("Game Controller");
    second.AddComponent<GameController>();
    world.Step(kFrame);
    EXPECT_EQ(world.FindAll("Game Controller", true).size(), 1u);
    EXPECT_EQ(world.Find("Game Controller"), &first);
    EXPECT_EQ(GameController::Instance(world), &controller);

    world.Destroy(&first);
    world.Step(kFrame);
    // The registration ends with the object, so a lookup afterwards gives null and not a stale
    // pointer.
    EXPECT_EQ(GameController::Instance(world), nullptr);
}

TEST_F(LongLived, TheBusHostRegistersItsBusAndASecondHostRemovesItself) {
    auto& host = world.CreateObject("EventController").AddComponent<EventBusHost>();
    EXPECT_EQ(Events::EventController::Instance(world), &host.Bus());
    auto& other = world.CreateObject("EventController (2)");
    other.AddComponent<EventBusHost>();
    world.Step(kFrame);
    EXPECT_EQ(world.Find("EventController (2)", true), nullptr);
    EXPECT_EQ(Events::EventController::Instance(world), &host.Bus());
}

TEST_F(LongLived, TheBusIsFoundBeforeItsHostHasWoken) {
    // A parent's components wake before its children: a controller on the
    // parent that asks for the bus in Awake still gets the child host's.
    auto& parent = world.CreateObject("Game Controller");
    // While the parent is inactive, adding components wakes nothing. SetActive(true) then wakes
    // parent and child in one go, which gives the order this test needs.
    parent.SetActive(false);
    auto& child = world.CreateObject("EventController", &parent);
    auto& host = child.AddComponent<EventBusHost>();
    auto& listener = parent.AddComponent<GeneralCreationManager>();
    parent.SetActive(true);
    EXPECT_EQ(Events::EventController::Instance(world), &host.Bus());
    // One handler on the child's bus shows that the parent's listener found this same bus and did
    // not subscribe to another one.
    EXPECT_EQ(host.Bus().HandlerCount(typeid(Events::ReviewOverlayEvent)), 1u);
    host.Bus().Publish(Events::ReviewOverlayEvent(80, {"meet"}));  // heard, nothing done
    // Only the listener component is destroyed. The host on the child object lives on, so its
    // handler count can still be read.
    world.Destroy(&listener);
    world.Step(kFrame);
    EXPECT_EQ(host.Bus().HandlerCount(typeid(Events::ReviewOverlayEvent)), 0u);
}

TEST_F(LongLived, ControllerLoaderLogsTheLifeCycleMoments) {
    LogRecorder log;
    auto& object = world.CreateObject("Loader");
    object.AddComponent<ControllerLoader>();
    EXPECT_EQ(log.CountExact("Controller was loaded"), 1);
    object.SendMessage("OnApplicationFocus", "false");
    object.SendMessage("OnApplicationPause", "true");
    object.SendMessage("OnApplicationPause", "false");
    object.SendMessage("OnApplicationQuit");
    EXPECT_EQ(log.CountExact("a"), 1);
    // Pause is the only message sent twice, so "c" is logged for pausing and for resuming alike.
    EXPECT_EQ(log.CountExact("c"), 2);
    EXPECT_EQ(log.CountExact("b"), 1);
    object.SetActive(false);
    object.SetActive(true);
    // Switching the object off and on logs the line again, so it belongs to each activation and
    // not just to the first.
    EXPECT_EQ(log.CountExact("Controller was loaded"), 2);
}

}  // namespace
