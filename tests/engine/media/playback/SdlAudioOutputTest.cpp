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
        mixed = true;
        changed.notify_all();
        return true;
    }
    bool WaitMixed() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [this] { return mixed; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool mixed = false;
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
