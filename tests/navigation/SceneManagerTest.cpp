/*
 * Runs scene changes from request to finish. A request arrives as a store action or as a bus
 * event; the scene manager covers the screen with a transition, loads the scene, closes the
 * request in the store and uncovers the screen again. The fixture starts every test in NavHome and
 * records the name of each scene loaded after that. Tests step frames until the transition's
 * object has left the world, which marks the end of a change. The last tests cover the choice of
 * the review scene and the template paths.
 */
#include <gtest/gtest.h>

#include "NavigationSupport.h"
#include "engine/storage/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "navigation/CommonPaths.h"
#include "navigation/LoadScene.h"
#include "navigation/MainInstaller.h"
#include "navigation/SceneManager.h"
#include "navigation/Transition.h"
#include "persistence/GameDataManager.h"
#include "services/events/EventController.h"
#include "store/App.h"
#include "store/actions/NavigationActions.h"

using namespace Vell;
using namespace Vell::GameControllers;
using Vell::Testing::kFrame;
using Vell::Testing::LogRecorder;

namespace {

// Names of the transitions' root objects in the world; finding one means that its transition is
// still running.
constexpr const char* kFade = "trans_fade_white";
constexpr const char* kCollapse = "trans_collapse_black";

// A home scene with the long-lived objects and the scene manager, and stand-in
// scenes "Other" and "EP1_Meeting" (tests/data/navigation); the transitions
// are the built-in templates.
class SceneChanges : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::RegisterForTests();
        // Must follow RegisterForTests, which sets the resource roots itself and would otherwise
        // drop the test data root.
        UseRoot("navigation");
        StartupOptions options;
        options.DataFolder = data.Path();
        options.ConfigFolder = data.Path() / "config";
        // The options hold a pointer to the fixture's own store, so the fixture has to keep it
        // alive for as long as the world.
        options.Credentials = &credentials;
        world = std::make_unique<Engine::World>();
        // A scene's position in this list is the index announced when it loads: EP1_Meeting is 2.
        world->SetSceneList({"NavHome", "Other", "EP1_Meeting"});
        world->Services().Emplace<StartupOptions>(options);
        loads = world->AddSceneLoadedListener([this](const std::string& name, int) { loaded.push_back(name); });
        std::string error;
        ASSERT_TRUE(world->LoadSceneNow("NavHome", &error)) << error;
        // Drops NavHome, so that the list holds only the changes a test asks for.
        loaded.clear();
    }
    void TearDown() override {
        // The listener captures the fixture, so it is removed before the world is torn down.
        loads.Dispose();
        world.reset();
        Engine::Resources::SetRoot(VELL_SOURCE_RESOURCES);
        Engine::Resources::AddRoot(VELL_GENERATED_RESOURCES);
    }
    static void UseRoot(const std::string& folder) {
        // SetRoot starts the list afresh and the roots added after it are searched later, so a
        // file in the test folder wins over a built-in one of the same name.
        Engine::Resources::SetRoot(std::filesystem::path(VELL_TEST_DATA) / folder);
        Engine::Resources::AddRoot(VELL_SOURCE_RESOURCES);
        Engine::Resources::AddRoot(VELL_GENERATED_RESOURCES);
    }
    Store::App& App() { return MainInstaller::ProjectContainer(*world)->Resolve<Store::App>(); }
    const Store::State& State() { return App().Store()->GetState(); }
    // Without a transition the action carries no value, and the change uses the white fade.
    void Request(const std::string& scene, std::optional<std::string> transition = std::nullopt) {
        App().Dispatch(Actions::ChangeSceneAction(scene, std::move(transition)));
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) world->Step(kFrame);
    }
    // Steps until the predicate holds; the number of frames taken, or -1 after limit.
    template <class F>
    int FramesUntil(F done, int limit = 600) {
        // Steps before it asks, so a condition that already holds still takes one frame and the
        // result is at least 1. That lets callers test for success with "greater than 0".
        for (int i = 1; i <= limit; ++i) {
            world->Step(kFrame);
            if (done()) return i;
        }
        return -1;
    }
    std::string SceneName() { return world->ActiveScene().Name(); }
    float FadeAlpha() {
        Engine::GameObject* fade = world->Find(kFade);
        // -1 lies outside the range of an alpha, so a missing fade cannot pass for a transparent
        // one.
        return fade ? fade->GetComponent<Engine::CanvasGroup>()->Alpha() : -1.0f;
    }

    // The folder and the credentials are declared before the world, so they are destroyed after
    // it.
    Testing::TempDir data;
    DataContainers::InMemoryCredentialStore credentials;
    std::unique_ptr<Engine::World> world;
    std::vector<std::string> loaded;
    Engine::Rx::Subscription loads;
};

TEST_F(SceneChanges, TheDefaultFadeTakesOneSecondEachWay) {
    Request("Other");
    Frames(1);
    ASSERT_NE(world->Find(kFade), nullptr);
    // With the first frame this makes 30 of the 60 frames in one second, so the alpha should be
    // near 0.5.
    Frames(29);
    EXPECT_NEAR(FadeAlpha(), 0.5f, 0.03f);  // half way in
    EXPECT_EQ(SceneName(), "NavHome");
    const int covered = FramesUntil([&] { return SceneName() == "Other"; });
    // The 30 frames already stepped count too: the scene should change about 30 frames later, at
    // frame 60 give or take one.
    EXPECT_NEAR(30 + covered, 60, 1);
    EXPECT_NEAR(FadeAlpha(), 1.0f, 0.02f);
    EXPECT_FALSE(State().TargetSceneName.has_value());  // completed once loaded
    Frames(30);
    EXPECT_NEAR(FadeAlpha(), 0.5f, 0.03f);  // half way out
    const int uncovered = FramesUntil([&] { return world->Find(kFade) == nullptr; });
    EXPECT_NEAR(30 + uncovered, 60, 2);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Other"}));
}

TEST_F(SceneChanges, TheSameSceneAskedForTwiceChangesOnceAndAgainAfterCompletion) {
    LogRecorder log;
    Request("Other");
    Frames(10);
    Request("Other");  // the scene already being entered
    ASSERT_GT(FramesUntil([&] { return world->Find(kFade) == nullptr; }), 0);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Other"}));
    // A repeat of the scene being entered is ignored without a log line, unlike a request for a
    // different scene.
    EXPECT_EQ(log.Count(SceneManager::AlreadyTransitioning), 0);
    Request("Other");  // after completion: a new change
    ASSERT_GT(FramesUntil([&] { return world->Find(kFade) == nullptr; }), 0);
    // The second entry shows that the repeat rule ends with the change: the active scene can be
    // loaded again.
    EXPECT_EQ(loaded, (std::vector<std::string>{"Other", "Other"}));
}

TEST_F(SceneChanges, RequestsDuringATransitionAreLoggedAndDropped) {
    LogRecorder log;
    Request("Other");
    Frames(10);
    // The same scene is asked for in three ways, by action, by plain event and by event with a
    // transition, and each gives one log line.
    Request("EP1_Meeting");
    Events::EventController::Instance(*world)->Publish(Events::LoadSceneEvent("EP1_Meeting"));
    Events::EventController::Instance(*world)->Publish(
        Events::LoadSceneTransitionEvent(CommonPaths::SCENE_TRANSITION_COLLAPSE_BLACK, "EP1_Meeting"));
    EXPECT_EQ(log.Count(SceneManager::AlreadyTransitioning), 3);
    ASSERT_GT(FramesUntil([&] { return world->Find(kFade) == nullptr; }), 0);
    // Two more seconds, time enough for a request that was kept instead of dropped to show its
    // effect.
    Frames(120);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Other"}));
    EXPECT_EQ(world->Find(kCollapse), nullptr);
}

TEST_F(SceneChanges, ALoadSceneEventChangesAtOnceWithoutATransition) {
    Events::EventController::Instance(*world)->Publish(Events::LoadSceneEvent("Other"));
    Frames(1);
    EXPECT_EQ(SceneName(), "Other");
    EXPECT_EQ(world->Find(kFade), nullptr);
}

TEST_F(SceneChanges, ALoadedSceneSetsTheLevelIdAndAnnouncesItsIndex) {
    std::vector<int> announced;
    struct Listener {
        std::vector<int>* seen;
        void OnLevelLoaded(Events::LevelLoadedEvent& e) { seen->push_back(e.LevelID()); }
    } listener{&announced};
    // Declared after the listener, so at the end of the test the subscription goes first and the
    // bus is not left with a pointer to a dead listener.
    auto subscription = Events::EventController::Instance(*world)->SubscribeScoped(&listener, &Listener::OnLevelLoaded);
    Request("EP1_Meeting");
    ASSERT_GT(FramesUntil([&] { return SceneName() == "EP1_Meeting"; }), 0);
    EXPECT_EQ(announced, std::vector<int>{2});
    auto* gameData = MainInstaller::ProjectContainer(*world)->TryResolve<GameDataManager>();
    ASSERT_NE(gameData, nullptr);
    EXPECT_EQ(gameData->CurrentLevelID(), std::optional<std::string>("EP1_Meeting"));
}

TEST_F(SceneChanges, TheCollapseTransitionCoversInHalfASecondAndIsRemovedAfterUncovering) {
    Request("Other", CommonPaths::SCENE_TRANSITION_COLLAPSE_BLACK);
    Frames(1);
    Engine::GameObject* panel = world->Find(kCollapse) ? world->Find(kCollapse)->FindChild("Panel") : nullptr;
    ASSERT_NE(panel, nullptr);
    // 1 + 14 = 15 frames are 0.25 s, half of the half second this transition takes to cover the
    // screen.
    Frames(14);
    EXPECT_NEAR(panel->Rect().anchorMin.y, 0.5f, 0.05f);  // half the screen covered, from the bottom
    const int covered = FramesUntil([&] { return SceneName() == "Other"; });
    EXPECT_NEAR(15 + covered, 30, 2);
    const int uncovered = FramesUntil([&] { return world->Find(kCollapse) == nullptr; });
    EXPECT_NEAR(uncovered, 30, 2);
}

// Without a usable template the scene still changes, and later changes still work.
TEST_F(SceneChanges, AMissingTemplateChangesTheSceneWithoutATransition) {
    struct Case {
        std::string transition;
    };
    // The cases are a path without a template, the "none" that ResolveTransitionPath gives for an
    // unknown value, and a prefab that does not serve as a transition.
    for (const Case& c : {Case{"Prefabs/Scene Transitions/Nowhere/trans_none"}, Case{"none"},
                          Case{"Prefabs/Challenge/NextButton"}}) {
        SCOPED_TRACE(c.transition);
        LogRecorder log;
        // Earlier cases have loaded scenes too, so the list is emptied before each one.
        loaded.clear();
        Request("Other", c.transition);
        // Two frames are enough because there is no cover to wait for; a fade would need about 60
        // before the load.
        Frames(2);
        EXPECT_EQ(loaded, std::vector<std::string>{"Other"});
        EXPECT_TRUE(log.Contains("No scene transition at '" + c.transition + "'; changing to Other without a transition"));
        EXPECT_FALSE(State().TargetSceneName.has_value());
        // A normal change with the fade follows, to show that the failed lookup did not leave the
        // manager busy.
        Request("EP1_Meeting");
        ASSERT_GT(FramesUntil([&] { return world->Find(kFade) == nullptr && SceneName() == "EP1_Meeting"; }), 0);
        Request("Other");  // back for the next case
        ASSERT_GT(FramesUntil([&] { return world->Find(kFade) == nullptr && SceneName() == "Other"; }), 0);
    }
}

TEST_F(SceneChanges, ASceneThatFailsToLoadUncoversTheScreenAndCanBeAskedForAgain) {
    const std::string kFailed = "Scene change to EP1_Meeting failed; staying on NavHome";
    UseRoot("navigation/damaged");
    // Added last: the damaged EP1_Meeting is found first, while scenes that only the normal test
    // folder has can still be found.
    Engine::Resources::AddRoot(std::filesystem::path(VELL_TEST_DATA) / "navigation");
    LogRecorder log;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        Request("EP1_Meeting");
        ASSERT_GT(FramesUntil([&] { return world->Find(kFade) == nullptr; }), 0);
        EXPECT_EQ(SceneName(), "NavHome");
        // One line for each failed attempt. The second attempt gets its line only because the
        // first one closed its request.
        EXPECT_EQ(log.Count(kFailed), attempt);
        EXPECT_FALSE(State().TargetSceneName.has_value());
    }
    EXPECT_TRUE(log.Contains("Scene 'EP1_Meeting' could not be loaded: Scenes/EP1_Meeting.json: invalid JSON"));
}

TEST_F(SceneChanges, APausedGameClockDoesNotHoldTheScreenCovered) {
    // A scale of 0 stops game time, so the transition can finish only if it runs on unscaled time.
    world->Clock().SetTimeScale(0);
    Request("Other");
    // A full fade takes about 120 frames, so the limit of 200 leaves room and still catches a
    // cover that hangs.
    EXPECT_GT(FramesUntil([&] { return world->Find(kFade) == nullptr; }, 200), 0);
    EXPECT_EQ(SceneName(), "Other");
}

TEST_F(SceneChanges, ALoadSceneButtonAsksForItsSceneWithItsTransition) {
    auto* button = world->Find("ReviewButton")->GetComponent<Engine::Button>();
    button->Press();
    // Read before any frame is stepped: the press puts the request into the store at once.
    EXPECT_EQ(State().TargetSceneName, std::optional<std::string>("Other"));
    EXPECT_EQ(State().TransitionType, std::optional<std::string>(CommonPaths::SCENE_TRANSITION_COLLAPSE_BLACK));
    EXPECT_GT(FramesUntil([&] { return SceneName() == "Other"; }), 0);
}

TEST_F(SceneChanges, ReviewOpensTheOldReviewOnlyWhenThePreferenceIsOne) {
    struct Case {
        std::string scene;
        std::optional<int> preference;
        std::string opened;
    };
    // Only the pair Review and 1 is redirected. A 2 does not count as "on", and other scene names
    // ignore the preference.
    const Case cases[] = {
        {"Review", std::nullopt, "Review"}, {"Review", 0, "Review"}, {"Review", 1, "Review_Old"},
        {"Review", 2, "Review"},            {"Start", 1, "Start"},   {"Review_Old", 0, "Review_Old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene + " " + (c.preference ? std::to_string(*c.preference) : "unset"));
        // The cases share one file, and the unset case comes first, before any case has set the
        // key.
        Engine::Preferences preferences(data.Path() / "prefs-case.json");
        if (c.preference) preferences.SetInt(LoadScene::OldReviewPanelKey, *c.preference);
        EXPECT_EQ(LoadScene::ResolveScene(c.scene, &preferences), c.opened);
    }
    // Null preferences are accepted and count as unset.
    EXPECT_EQ(LoadScene::ResolveScene("Review", nullptr), "Review");
}

TEST(CommonPathsTest, TransitionPathsResolveToTheirTemplatesAndAnythingElseToNone) {
    EXPECT_EQ(CommonPaths::ResolveTransitionPath(SceneTransitionPath::CollapseBlack),
              "Prefabs/Scene Transitions/Bottom_Top_Squish/trans_collapse_black");
    EXPECT_EQ(CommonPaths::ResolveTransitionPath(SceneTransitionPath::FadeWhite),
              "Prefabs/Scene Transitions/Fade White/trans_fade_white");
    // 7 matches neither of the two transitions above, so this checks the fallback for a value out
    // of range.
    EXPECT_EQ(CommonPaths::ResolveTransitionPath(static_cast<SceneTransitionPath>(7)), "none");
}

}  // namespace
