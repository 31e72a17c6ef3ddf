// The window loop's frame rate: full while anything happens, lower once
// all has been quiet for a while.
#include <gtest/gtest.h>

#include "engine/render/IdlePacing.h"

namespace Vell::Engine {
namespace {

// Frame length at the full rate, in seconds; tests also pass 1/20 to imitate frames at the idle
// rate.
constexpr double kFrame = 1.0 / 60;

// Sets nothing but the type; the other fields keep their defaults.
InputEvent Event(InputEventType type) {
    InputEvent event;
    event.type = type;
    return event;
}

// Frames of `seconds` each, all with the same change, until `total` seconds pass.
void Frames(IdlePacing& pacing, double total, double changed = 0, double seconds = kFrame) {
    // The small margin keeps rounding in the running sum from adding a frame: 0.95 s must be 57
    // frames, not 58.
    for (double t = 0; t < total - 1e-9; t += seconds) pacing.NoteFrame(seconds, changed);
}

TEST(IdlePacing, DropsTheRateOnlyAfterAQuietSecond) {
    IdlePacing pacing;
    EXPECT_EQ(pacing.FramesPerSecond(), 60);
    // 57 frames make 0.95 s, just short of the quiet second; the six that follow bring it to 1.05
    // s.
    Frames(pacing, 0.95);
    EXPECT_FALSE(pacing.Idle());
    EXPECT_EQ(pacing.FramesPerSecond(), 60);
    Frames(pacing, 0.1);
    EXPECT_TRUE(pacing.Idle());
    EXPECT_EQ(pacing.FramesPerSecond(), 20);
}

TEST(IdlePacing, WhatKeepsTheFullRate) {
    // `changed` is the share of the output that changed, where 1 is a whole frame. `work` has a
    // default so that just the row that needs it has to give it.
    struct Case {
        const char* name;
        std::vector<InputEventType> events;  // noted before every frame
        double changed;
        bool sound;
        bool idleAfterTwoSeconds;
        bool work = false;
    };
    // A share of 0.1 still counts as quiet, and 0.5 does not. The sound and work rows use shares
    // well below that limit, so it must be the sound or the work that keeps the rate up.
    const Case cases[] = {
        {"nothing happens", {}, 0, false, true},
        {"small changes (a glow, a caret)", {}, 0.05, false, true},
        {"a change just at the limit", {}, 0.1, false, true},
        {"large changes (a fade, a pan)", {}, 0.5, false, false},
        {"a frame drawn whole", {}, 1, false, false},
        {"the pointer moving", {InputEventType::PointerMove}, 0, false, false},
        {"typing", {InputEventType::TextInput}, 0, false, false},
        {"a line playing, its words lit", {}, 0.02, true, false},
        {"a content update fetching", {}, 0.01, false, false, true},
    };
    for (const Case& c : cases) {
        IdlePacing pacing;
        pacing.SetWorkRunning(c.work);
        // 120 frames are two seconds, twice the default quiet time, so a case still not idle was
        // kept awake by its activity.
        for (int frame = 0; frame < 120; ++frame) {
            for (InputEventType type : c.events) pacing.NoteInput(Event(type));
            pacing.NoteFrame(kFrame, c.changed, c.sound);
        }
        EXPECT_EQ(pacing.Idle(), c.idleAfterTwoSeconds) << c.name;
    }
}

TEST(IdlePacing, AnythingHappeningRestoresTheFullRateAtOnce) {
    IdlePacing pacing;
    Frames(pacing, 2);
    ASSERT_TRUE(pacing.Idle());
    pacing.NoteInput(Event(InputEventType::KeyDown));
    // One frame after the input is enough. It lasts 1/20 s because the loop was still running at
    // the idle rate.
    pacing.NoteFrame(1.0 / 20, 0);
    EXPECT_EQ(pacing.FramesPerSecond(), 60);

    // Quiet time adds up in seconds, not in frames: at this length two seconds are just 40 frames.
    Frames(pacing, 2, 0, 1.0 / 20);
    ASSERT_TRUE(pacing.Idle());
    pacing.NoteFrame(1.0 / 20, 0.8);  // a camera pan starts without input
    EXPECT_EQ(pacing.FramesPerSecond(), 60);
    // Only the next quiet second lowers it again, counted from the pan's end.
    Frames(pacing, 0.9, 0, 1.0 / 20);
    EXPECT_EQ(pacing.FramesPerSecond(), 60);
    Frames(pacing, 0.2, 0, 1.0 / 20);
    EXPECT_EQ(pacing.FramesPerSecond(), 20);
}

TEST(IdlePacing, WorkEndingLetsTheRateDropAfterAQuietSecond) {
    IdlePacing pacing;
    pacing.SetWorkRunning(true);
    // Three quiet seconds pass while work runs. They must not be saved up, or the rate would drop
    // as soon as the work ends instead of a full quiet second later.
    Frames(pacing, 3);
    EXPECT_EQ(pacing.FramesPerSecond(), 60);
    pacing.SetWorkRunning(false);
    Frames(pacing, 0.9);
    EXPECT_EQ(pacing.FramesPerSecond(), 60);
    Frames(pacing, 0.2);
    EXPECT_EQ(pacing.FramesPerSecond(), 20);
}

TEST(IdlePacing, AHeldPointerIsActivityUntilItIsReleased) {
    IdlePacing pacing;
    pacing.NoteInput(Event(InputEventType::PointerDown));  // the talk button held, the pointer still
    pacing.NoteFrame(kFrame, 0);
    // No event arrives in these five seconds; the press alone has to count as activity.
    Frames(pacing, 5);
    EXPECT_FALSE(pacing.Idle());

    pacing.NoteInput(Event(InputEventType::PointerUp));
    pacing.NoteFrame(kFrame, 0);
    Frames(pacing, 1.1);
    EXPECT_TRUE(pacing.Idle());

    // A release with nothing held (pressed before the window had focus) counts no further.
    pacing.NoteInput(Event(InputEventType::PointerUp));
    pacing.NoteFrame(kFrame, 0);
    Frames(pacing, 1.1);
    EXPECT_TRUE(pacing.Idle());
}

TEST(IdlePacing, LosingTheWindowForgetsWhatWasHeld) {
    IdlePacing pacing;
    pacing.NoteInput(Event(InputEventType::PointerDown));
    // The pause must clear the held state: no PointerUp follows, and a press still remembered
    // would keep the full rate for good.
    pacing.NoteInput(Event(InputEventType::ApplicationPause));  // its release goes elsewhere
    pacing.NoteFrame(kFrame, 0);
    Frames(pacing, 1.1);
    EXPECT_TRUE(pacing.Idle());
}

TEST(IdlePacing, SettingsChooseTheRatesAndTheQuietTime) {
    IdlePacingSettings settings;
    settings.activeFramesPerSecond = 50;
    settings.idleFramesPerSecond = 10;
    settings.quietSeconds = 3;
    IdlePacing pacing(settings);
    // 2.9 s would be idle under the default quiet time, so staying at 50 shows that the three
    // seconds are in effect; 3.1 s then passes them.
    Frames(pacing, 2.9);
    EXPECT_EQ(pacing.FramesPerSecond(), 50);
    Frames(pacing, 0.2);
    EXPECT_EQ(pacing.FramesPerSecond(), 10);
}

}  // namespace
}  // namespace Vell::Engine
