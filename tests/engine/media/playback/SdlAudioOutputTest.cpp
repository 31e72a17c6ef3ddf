#include "engine/media/playback/SdlAudioOutput.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "AudioTestSupport.h"

namespace Vell::Engine {
namespace {

// Signals the first time the device thread mixes it.
class SignalVoice : public Voice {
public:
    bool MixInto(float*, size_t) override {
        std::lock_guard lock(mutex);
        ++mixes;
        changed.notify_all();
        return true;
    }
    // True once the mixer has asked this voice for audio `times` times (the
    // mixer counts a pass's frames after its voices, so a count read after
    // the second ask includes the first pass).
    bool WaitMixed(int times = 1) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return mixes >= times; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    int mixes = 0;
};

// An unknown SDL driver cannot open: the output logs it and uses the dummy
// driver, whose thread then pulls audio from the mixer.
TEST(SdlAudioOutput, FallsBackToTheDummyDriverAndMixes) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Testing::LogCapture log;
    Mixer mixer;
    auto voice = std::make_shared<SignalVoice>();
    mixer.Add(voice);
    {
        SdlAudioOutput output(mixer, 512);
        ASSERT_TRUE(output.Start());
        EXPECT_TRUE(output.UsingDummyDriver());
        EXPECT_EQ(output.Name(), "dummy");
        EXPECT_TRUE(log.Contains("using SDL's dummy audio driver"));
        EXPECT_TRUE(voice->WaitMixed()) << "the dummy device never pulled audio";
        output.Stop();
        const int64_t stoppedAt = mixer.FramesMixed();
        EXPECT_GT(stoppedAt, 0);
        EXPECT_EQ(mixer.FramesMixed(), stoppedAt) << "mixing goes on after Stop";
    }
    ::unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the output left SDL audio initialised";
}

// SDL's dummy driver for one test, and SDL audio shut down after it.
class DummyDriver {
public:
    DummyDriver() { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
    ~DummyDriver() { ::unsetenv("SDL_AUDIODRIVER"); }
};

// The silent time is frame time given to Advance: 2 s of it with no voice
// closes the device; any voice in the mixer starts the count again.
TEST(SdlAudioOutput, ClosesTheDeviceAfterTheIdleTimeOfSilence) {
    DummyDriver driver;
    Mixer mixer;
    SdlAudioOutput output(mixer, 512, 2.0);
    ASSERT_TRUE(output.Start());
    auto voice = std::make_shared<SignalVoice>();
    struct Step {
        const char* name;
        bool voiceIn;
        double seconds;
        bool suspended;
    };
    const Step steps[] = {
        {"1.5 s silent", false, 1.5, false},
        {"a voice plays for 5 s", true, 5.0, false},
        {"1.5 s silent again: counted from the voice's end", false, 1.5, false},
        {"0.25 s more", false, 0.25, false},
        {"2 s silent in all", false, 0.25, true},
        {"still silent", false, 1.0, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.voiceIn) mixer.Add(voice);
        else mixer.Remove(voice);
        for (double left = step.seconds; left > 1e-9; left -= 0.25) output.Advance(0.25);
        EXPECT_EQ(output.Suspended(), step.suspended);
    }
    output.Stop();
    EXPECT_FALSE(output.Suspended());
}

// A sound that starts while the device is closed opens it within Mixer::Add,
// before any of it is mixed, and the reopened device pulls it.
TEST(SdlAudioOutput, TheNextVoiceOpensTheDeviceAgainBeforeItIsMixed) {
    DummyDriver driver;
    Mixer mixer;
    {
        SdlAudioOutput output(mixer, 512, 0.5);
        ASSERT_TRUE(output.Start());
        output.Advance(0.5);
        ASSERT_TRUE(output.Suspended());
        const int64_t mixedWhenClosed = mixer.FramesMixed();
        auto voice = std::make_shared<SignalVoice>();
        bool openWhenAdded = false;
        auto watch = mixer.AddVoiceAddedListener([&] { openWhenAdded = !output.Suspended(); });
        mixer.Add(voice);
        EXPECT_TRUE(openWhenAdded) << "the device was still closed when the voice's listeners ran";
        EXPECT_FALSE(output.Suspended());
        EXPECT_TRUE(voice->WaitMixed(2)) << "the reopened device never pulled audio";
        EXPECT_GT(mixer.FramesMixed(), mixedWhenClosed);
        output.Advance(5.0);
        EXPECT_FALSE(output.Suspended()) << "closed while a voice plays";
        output.Stop();
        mixer.Remove(voice);
        mixer.Add(voice);
        EXPECT_FALSE(output.Suspended()) << "a stopped output reopened its device";
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "a voice added after Stop opened the device again";
}

TEST(SdlAudioOutput, HeadlessRunsGetTheVirtualOutput) {
    Mixer mixer;
    auto output = MakeAudioOutput(mixer, true);
    ASSERT_TRUE(output->Start());
    EXPECT_EQ(output->Name(), "virtual");
    output->Advance(0.5);
    EXPECT_EQ(mixer.FramesMixed(), 24000);
}

}  // namespace
}  // namespace Vell::Engine
