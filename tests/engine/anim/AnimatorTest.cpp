/*
 * Plays JSON animator controllers in a small world, stepped by hand at 60 frames a second, and
 * checks what each frame leaves behind. Parameters select transitions, the current state's clip
 * drives alpha, position, rotation and colour, and events reach a listener component as method
 * calls or messages. Component types and the resource root have to be set before a controller or
 * scene is loaded, and both are shared by the whole process. The later tests cover rejected
 * controller files, a scene whose clip end starts a particle burst, and the cache of controllers
 * that each world keeps.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/AnimRegistration.h"
#include "engine/anim/AnimationCache.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleBurst.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/storage/Resources.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRegistration.h"

using namespace Vell::Engine;

namespace {

// The half-second fade takes 30 of these steps, which is what the frame counts below rely on.
constexpr double kFrame = 1.0 / 60;

// Receives animation events: a registered method and a message handler.
struct Listener : Component {
    int fadedIn = 0;
    std::vector<std::string> notes;
    void OnFadedIn() { ++fadedIn; }
    void Awake() override {
        RegisterMessage("Note", [this](const std::string& text) { notes.push_back(text); });
    }
};

class Animating : public ::testing::Test {
protected:
    // Runs once before the first fixture is built. The constructor loads a controller, so the root
    // must already point at the test data.
    static void SetUpTestSuite() {
        RegisterUiComponents();
        RegisterAnimComponents();
        ComponentRegistry::Instance().Register<Listener>("Listener").Method("OnFadedIn", &Listener::OnFadedIn);
        Resources::SetRoot(VELL_TEST_DATA "/ui");
    }

    // Builds a Meter with a child Needle, because the clips move both: alpha on the Meter's group,
    // position, rotation and colour on the Needle's image. The end hook records state names in
    // `ended`.
    Animating() {
        meter = &world.CreateObject("Meter");
        group = &meter->AddComponent<CanvasGroup>();
        listener = &meter->AddComponent<Listener>();
        needle = &world.CreateObject("Needle", meter).AddComponent<Image>();
        animator = &meter->AddComponent<Animator>();
        animator->SetController(AnimatorController::Load("Animations/Fade"));
        animator->OnClipEnd().AddListener([this](const std::string& state) { ended.push_back(state); }).AddTo(listeners);
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) world.Step(kFrame);
    }

    World world;
    GameObject* meter = nullptr;
    CanvasGroup* group = nullptr;
    Listener* listener = nullptr;
    Image* needle = nullptr;
    Animator* animator = nullptr;
    std::vector<std::string> ended;
    // Declared last and so destroyed first: the end hook is disconnected while the animator and
    // `ended`, which its lambda writes to, still exist.
    Rx::DisposeBag listeners;
};

TEST_F(Animating, ATriggerPlaysTheClipAndTheEndHookFiresAtItsEnd) {
    ASSERT_NE(animator->Controller(), nullptr);
    // No frame has run yet, so setting the controller already enters the default state.
    EXPECT_EQ(animator->CurrentStateName(), "hidden");
    EXPECT_FLOAT_EQ(group->Alpha(), 0);
    Frames(5);
    EXPECT_EQ(animator->CurrentStateName(), "hidden");

    // A bool stays set until it is changed, unlike a trigger, so "show" is still true in every
    // later frame of this test.
    animator->SetBool("show", true);
    Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "fadeIn");
    // The frame that takes the transition also advances the new clip: 1/60 s of 0.5 s is 1/30.
    EXPECT_NEAR(group->Alpha(), 1.0f / 30, 1e-4);

    Frames(28);  // 29 frames of the 30 the half-second clip takes
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(listener->fadedIn, 0);
    EXPECT_NEAR(group->Alpha(), 29.0f / 30, 1e-4);
    EXPECT_EQ(listener->notes, (std::vector<std::string>{"half"}));

    // Frame 30 brings the clip to exactly 0.5 s. The end hook and the last event both fire on this
    // frame, not on the one after.
    Frames(1);
    EXPECT_EQ(ended, (std::vector<std::string>{"fadeIn"}));
    EXPECT_EQ(listener->fadedIn, 1);
    EXPECT_FLOAT_EQ(group->Alpha(), 1);
    // The state is still "fadeIn" with its clip ended; leaving it takes another frame.
    EXPECT_TRUE(animator->ClipEnded());
    // The other tracks reached their ends too: position (100, -50), colour #FF000080.
    EXPECT_EQ(needle->Owner().Rect().anchoredPosition, (Vector2{100, -50}));
    EXPECT_EQ(needle->GetColor().ToHex(), "#FF000080");

    // The exit-time transition follows on the next frame; the bool staying true does not restart the fade.
    Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "shown");
    Frames(10);
    EXPECT_EQ(animator->CurrentStateName(), "shown");
    // Ten frames in "shown" add no second end, so a finished fade is reported once.
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_EQ(listener->fadedIn, 1);
}

TEST_F(Animating, TriggersAreUsedUpByTheTransitionTheyFire) {
    animator->Play("shown");
    animator->SetTrigger("hide");
    // A trigger is read through GetBool: true while it waits, false once a transition has used it.
    EXPECT_TRUE(animator->GetBool("hide"));
    Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "hidden");
    EXPECT_FALSE(animator->GetBool("hide"));
    // A trigger from "any" does not re-enter the state already playing.
    animator->SetTrigger("hide");
    Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "hidden");
    // No transition was taken, so nothing used the trigger up and it stays set.
    EXPECT_TRUE(animator->GetBool("hide"));
}

TEST_F(Animating, StatesAndParametersCanBeNamedByTheirIds) {
    EXPECT_EQ(Animator::StringToHash("transitionIn"), Animator::StringToHash("transitionIn"));
    EXPECT_NE(Animator::StringToHash("transitionIn"), Animator::StringToHash("transitionOut"));
    // Play returns whether the state exists. An unknown name returns false and leaves the current
    // state playing, as "flying" shows below.
    EXPECT_TRUE(animator->Play(Animator::StringToHash("shown")));
    EXPECT_EQ(animator->CurrentStateName(), "shown");
    animator->Play("hidden");
    animator->SetBool(Animator::StringToHash("show"), true);
    Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "fadeIn");
    // Logging to stderr is switched off just around the expected failure.
    Log::SetStderrEnabled(false);
    EXPECT_FALSE(animator->Play("flying"));
    Log::SetStderrEnabled(true);
    EXPECT_EQ(animator->CurrentStateName(), "fadeIn");
}

TEST_F(Animating, ThePausedGameClockHoldsTheClipUnlessItRunsOnUnscaledTime) {
    animator->Play("fadeIn");
    world.Clock().SetTimeScale(0);
    // Sixty steps at time scale 0 add no clip time. The 30 frames after the pause are then exactly
    // enough to end the clip, so paused time is not made up later.
    Frames(60);
    EXPECT_FLOAT_EQ(group->Alpha(), 0);
    EXPECT_TRUE(ended.empty());
    world.Clock().SetTimeScale(1);
    Frames(30);
    EXPECT_EQ(ended.size(), 1u);
}

TEST_F(Animating, LoopingClipsWrapAndCallTheirEventsEachTime) {
    animator->Play("spin");
    EXPECT_EQ(listener->notes, (std::vector<std::string>{"lap"}));  // the event at time 0, on entering
    // 15 frames are 0.25 s, a quarter of a one-second lap: 90 of 360 degrees.
    Frames(15);
    EXPECT_NEAR(needle->Owner().Rect().localRotation, 90, 1e-3);
    // 75 frames in all are 1.25 s, which wraps to 0.25 s and the same 90 degrees. Passing time 0
    // again sends the second "lap".
    Frames(60);  // 1.25 s in: one more lap started
    EXPECT_NEAR(needle->Owner().Rect().localRotation, 90, 1e-2);
    EXPECT_EQ(listener->notes, (std::vector<std::string>{"lap", "lap"}));
    // Wrapping is not an end, so the end hook stays silent for a looping clip.
    EXPECT_TRUE(ended.empty());
}

TEST_F(Animating, MalformedControllersAreReportedWithTheFileAndJsonPath) {
    // A controller that must be refused, and the exact message for it: file name, path to the
    // offending JSON value, then the reason. In "keys/1/0" the second key's time is 0, which comes
    // after a key at time 1.
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({"states": []})", "x.json: /states: expected a list of states"},
        {R"({"states": [{"name": "a"}, {"name": "a"}]})", "x.json: /states/1/name: a second state 'a'"},
        {R"({"states": [{"name": "a", "clip": {"tracks": [{"property": "wobble", "keys": [[0, 1]]}]}}]})",
         "x.json: /states/0/clip/tracks/0/property: unknown property 'wobble'"},
        {R"({"states": [{"name": "a", "clip": {"tracks": [{"property": "alpha", "keys": [[1, 0], [0, 1]]}]}}]})",
         "x.json: /states/0/clip/tracks/0/keys/1/0: keys must be in time order"},
        {R"({"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "b", "exitTime": 1}]})",
         "x.json: /transitions/0/to: no state 'b'"},
        {R"({"states": [{"name": "a"}, {"name": "b"}], "transitions": [{"from": "a", "to": "b"}]})",
         "x.json: /transitions/0: a transition needs conditions or an exit time"},
        {R"({"states": [{"name": "a", "clip": "../secret"}]})", "x.json: /states/0/clip: unsafe resource path '../secret'"},
        {R"({"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "a", "conditions": [{"parameter": "go"}]}]})",
         "x.json: /transitions/0/conditions/0/parameter: no parameter 'go'"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a message left by the previous one cannot match.
        std::string error;
        EXPECT_EQ(AnimatorController::FromJson(Json::parse(c.json), "x.json", error), nullptr) << c.json;
        EXPECT_EQ(error, c.error);
    }
    // A broken resource leaves the animator without a controller, and it does nothing.
    Log::SetStderrEnabled(false);
    EXPECT_EQ(AnimatorController::Load("Animations/BadController"), nullptr);
    Animator& idle = world.CreateObject("Idle").AddComponent<Animator>();
    idle.SetController(AnimatorController::Load("Animations/BadController"));
    Log::SetStderrEnabled(true);
    // Stepping an animator whose controller is null must be harmless; its state name stays empty.
    Frames(2);
    EXPECT_EQ(idle.CurrentStateName(), "");
}

TEST(AnimatedScene, AScenesAnimatorCallsItsBoundMethodAtTheClipsEnd) {
    RegisterUiComponents();
    RegisterAnimComponents();
    Resources::SetRoot(VELL_TEST_DATA "/ui");
    World world;
    std::string error;
    ASSERT_TRUE(world.LoadSceneNow("Animated", &error)) << error;
    Animator* animator = world.Find("Meter")->GetComponent<Animator>();
    ParticleBurst* effect = world.Find("Effect")->GetComponent<ParticleBurst>();
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(effect, nullptr);
    // Loading the scene must not start the burst, or the count after the clip would prove nothing.
    EXPECT_EQ(effect->AliveCount(), 0u);
    animator->Play("fadeIn");
    Log::SetStderrEnabled(false);  // the scene has no receiver for the clip's own events
    for (int i = 0; i < 30; ++i) world.Step(kFrame);
    Log::SetStderrEnabled(true);
    // 30 steps are the full 0.5 s of the fade. The burst is started by the method the scene binds
    // to the clip's end, and its 12 particles are alive on that same frame.
    EXPECT_EQ(effect->AliveCount(), 12u);
    EXPECT_EQ(effect->StartColor().ToHex(), "#87FFB0FF");
}

}  // namespace

// Each world keeps the clips and controllers it read: a controller changed on
// disk is seen by the next world, while a world keeps the copy it read first.
TEST(AnimationCacheOfAWorld, AControllerChangedOnDiskIsReadAgainByTheNextWorld) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vell-anim-cache-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "Animations");
    // Overwrites One.json with a controller of one state, which is also its default. The stream is
    // a temporary, so the file is flushed and closed when the statement ends, before anything
    // reads it.
    const auto write = [&](const std::string& state) {
        std::ofstream(folder / "Animations" / "One.json")
            << R"({"defaultState": ")" << state << R"(", "states": [{"name": ")" << state << R"("}]})";
    };
    Resources::SetRoot(folder);
    // Goes through the world's own cache service, creating it on first use. A failed load gives
    // "(none)", so the test fails on a comparison instead of dereferencing null.
    const auto defaultStateIn = [](World& world) {
        auto controller = world.Services().GetOrEmplace<AnimationCache>().Controller("Animations/One");
        return controller ? controller->States()[controller->DefaultState()].name : std::string("(none)");
    };
    write("first");
    {
        World world;
        EXPECT_EQ(defaultStateIn(world), "first");
        write("second");
        EXPECT_EQ(defaultStateIn(world), "first") << "a world reads a controller once";
        // Created while the first world still holds "first": the two caches are separate, so this
        // one reads the file as it is now.
        World other;
        EXPECT_EQ(defaultStateIn(other), "second");
    }
    write("third");
    World later;
    EXPECT_EQ(defaultStateIn(later), "third");
    // The root belongs to the whole process, so it is put back before the folder it points at is
    // deleted.
    Resources::SetRoot(VELL_TEST_DATA "/ui");
    std::filesystem::remove_all(folder);
}
