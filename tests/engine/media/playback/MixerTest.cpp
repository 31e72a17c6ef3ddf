#include "engine/media/playback/Mixer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/media/playback/VirtualAudioOutput.h"

namespace Vell::Engine {
namespace {

// Adds a constant to both channels for a number of frames, then finishes.
class ConstantVoice : public Voice {
public:
    ConstantVoice(float left, float right, int64_t frames) : _left(left), _right(right), _remaining(frames) {}
    bool MixInto(float* out, size_t frames) override {
        const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(frames), _remaining));
        for (size_t i = 0; i < n; ++i) {
            out[i * 2] += _left;
            out[i * 2 + 1] += _right;
        }
        _remaining -= static_cast<int64_t>(n);
        return n == frames && _remaining > 0;
    }
    void Finished() override { ++finishedCalls; }
    int finishedCalls = 0;

private:
    float _left;
    float _right;
    int64_t _remaining;
};

TEST(Mixer, SumsVoicesPerChannelAndClips) {
    Mixer mixer;
    mixer.Add(std::make_shared<ConstantVoice>(0.25f, -0.5f, 1000));
    mixer.Add(std::make_shared<ConstantVoice>(0.5f, -0.75f, 1000));
    std::vector<float> out(16 * kMixChannels, 9.0f);  // Mix overwrites, it does not add to old data
    mixer.Mix(out.data(), 16);
    EXPECT_FLOAT_EQ(out[0], 0.75f);
    EXPECT_FLOAT_EQ(out[1], -1.0f);  // -1.25 clipped
    EXPECT_FLOAT_EQ(out[30], 0.75f);

    mixer.SetMasterGain(0.5f);
    mixer.Mix(out.data(), 16);
    EXPECT_FLOAT_EQ(out[0], 0.375f);
    EXPECT_FLOAT_EQ(out[1], -0.625f);
}

// An output that sleeps while nothing plays wakes on this: once per new
// voice, with the voice already in the mixer and the mixer lock free.
TEST(Mixer, TellsItsListenersOfEachNewVoice) {
    Mixer mixer;
    auto voice = std::make_shared<ConstantVoice>(0.5f, 0.5f, 1000);
    std::vector<bool> containedWhenTold;
    auto listening = mixer.AddVoiceAddedListener([&] { containedWhenTold.push_back(mixer.Contains(voice)); });
    mixer.Add(voice);
    mixer.Add(voice);  // already mixed
    mixer.Add(nullptr);
    EXPECT_EQ(containedWhenTold, std::vector<bool>{true});
    mixer.Remove(voice);
    mixer.Add(voice);
    EXPECT_EQ(containedWhenTold, (std::vector<bool>{true, true}));
    listening.Dispose();
    mixer.Remove(voice);
    mixer.Add(voice);
    EXPECT_EQ(containedWhenTold.size(), 2u);
}

TEST(Mixer, FinishedVoiceIsDroppedAndToldOnce) {
    Mixer mixer;
    auto shortVoice = std::make_shared<ConstantVoice>(0.5f, 0.5f, 10);
    auto longVoice = std::make_shared<ConstantVoice>(0.25f, 0.25f, 1000);
    mixer.Add(shortVoice);
    mixer.Add(shortVoice);  // a second add is ignored
    mixer.Add(longVoice);
    EXPECT_EQ(mixer.VoiceCount(), 2u);

    std::vector<float> out(32 * kMixChannels);
    mixer.Mix(out.data(), 32);
    EXPECT_FLOAT_EQ(out[9 * 2], 0.75f);   // both voices in frame 9
    EXPECT_FLOAT_EQ(out[10 * 2], 0.25f);  // only the long one after
    EXPECT_EQ(shortVoice->finishedCalls, 1);
    EXPECT_FALSE(mixer.Contains(shortVoice));
    EXPECT_TRUE(mixer.Contains(longVoice));

    mixer.Mix(out.data(), 32);
    EXPECT_EQ(shortVoice->finishedCalls, 1);
    mixer.Remove(longVoice);
    mixer.Mix(out.data(), 32);
    EXPECT_EQ(longVoice->finishedCalls, 0);  // removing is not finishing
    EXPECT_FLOAT_EQ(out[0], 0.0f);
}

TEST(Mixer, ClockCountsMixedFrames) {
    Mixer mixer;
    std::vector<float> out(480 * kMixChannels);
    mixer.Mix(out.data(), 480);
    mixer.Mix(out.data(), 240);
    EXPECT_EQ(mixer.FramesMixed(), 720);
    EXPECT_DOUBLE_EQ(mixer.Seconds(), 0.015);
}

TEST(VirtualAudioOutput, ConsumesAudioAsGameTimePasses) {
    Mixer mixer;
    VirtualAudioOutput output(mixer);
    output.Advance(1.0);
    EXPECT_EQ(mixer.FramesMixed(), 0) << "a stopped output consumes nothing";

    ASSERT_TRUE(output.Start());
    output.Advance(1.0 / 60.0);
    EXPECT_EQ(mixer.FramesMixed(), 800);
    // Frame times that are not whole frames add up without drift.
    for (int i = 0; i < 144; ++i) output.Advance(1.0 / 144.0);
    EXPECT_EQ(mixer.FramesMixed(), 800 + 48000);
    for (int i = 0; i < 7; ++i) output.Advance(0.1 / 7.0);
    EXPECT_EQ(mixer.FramesMixed(), 800 + 48000 + 4800);
    output.Advance(0.0);
    output.Advance(-1.0);
    EXPECT_EQ(output.FramesConsumed(), 800 + 48000 + 4800);
}

TEST(VirtualAudioOutput, VoiceEndsDuringTheAdvanceThatCoversIt) {
    Mixer mixer;
    VirtualAudioOutput output(mixer);
    output.Start();
    auto voice = std::make_shared<ConstantVoice>(0.1f, 0.1f, 1700);  // ends in the third 800-frame step
    mixer.Add(voice);
    size_t captured = 0;
    output.SetCapture([&](const float*, size_t frames) { captured += frames; });
    output.Advance(1.0 / 60.0);
    output.Advance(1.0 / 60.0);
    EXPECT_EQ(voice->finishedCalls, 0);
    output.Advance(1.0 / 60.0);
    EXPECT_EQ(voice->finishedCalls, 1);
    EXPECT_EQ(captured, 2400u);
}

}  // namespace
}  // namespace Vell::Engine
