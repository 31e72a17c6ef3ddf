/*
 * Plays short effects through a real mixer into a virtual output and checks what comes out, both
 * as samples and as counts of streams and voices. The fixture wires the pool and the output to one
 * mixer, and no sound advances until a test pulls frames from the output. Each pull hands the
 * mixed samples to a capture callback, which appends them to a buffer that the tests compare with
 * decoded or previously played audio. That buffer keeps growing, so a test that plays twice has to
 * empty it in between.
 */
#include "engine/media/playback/SoundPool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AudioTestSupport.h"
#include "engine/media/playback/AudioDecoder.h"

namespace Vell::Engine {
namespace {

using Testing::Effect;
using Testing::LogCapture;
using Testing::TempFolder;

// The mixer is declared first because the output and the pool are both constructed from it. The
// pool is limited to three streams, the number the replacement test relies on.
class SoundPoolTest : public ::testing::Test {
protected:
    Mixer mixer;
    VirtualAudioOutput output{mixer};
    SoundPool pool{mixer, 3};
    std::vector<float> mixed;

    void SetUp() override {
        output.Start();
        // The callback's count is in frames, while the buffer holds interleaved samples, hence the
        // multiplication by the channel count.
        output.SetCapture([this](const float* s, size_t n) { mixed.insert(mixed.end(), s, s + n * kMixChannels); });
    }
    // Frames mixed until the pool has no active stream (limit in frames).
    int64_t FramesUntilSilent(int64_t limit = 10 * 48000) {
        // Counts in whole blocks of 256, so the result is rounded up: a sound of 1000 frames gives
        // 1024. The limit ends the loop for a stream that never finishes, such as one looping
        // forever.
        int64_t frames = 0;
        while (pool.ActiveStreams() > 0 && frames < limit) {
            output.Pull(256);
            frames += 256;
        }
        return frames;
    }
};

TEST_F(SoundPoolTest, PlaysALoadedEffectOnceAtFullVolume) {
    const int sound = pool.LoadFile(Effect("AudioFX_ID5"));
    ASSERT_GT(sound, 0);
    std::string error;
    // The same file is decoded directly, without pool or mixer, to get the reference samples.
    auto decoder = AudioDecoder::OpenFile(Effect("AudioFX_ID5"), error);
    ASSERT_TRUE(decoder);
    const int64_t frames = decoder->DurationFrames();
    EXPECT_EQ(pool.SoundFrames(sound), frames);
    std::vector<float> expected(static_cast<size_t>(frames) * kMixChannels);
    ASSERT_EQ(decoder->Read(expected.data(), static_cast<size_t>(frames)), static_cast<size_t>(frames));

    EXPECT_GT(pool.Play(sound, 1.0f, -1.0f, 1, 0, 1.0f), 0);
    EXPECT_EQ(pool.ActiveStreams(), 1);
    const int64_t played = FramesUntilSilent();
    // Allows for the rounding to whole blocks; more than one block beyond the sound's length would
    // mean the stream lingered after its end.
    EXPECT_LE(played - frames, 256);
    ASSERT_GE(mixed.size(), expected.size());
    // The right volume of -1 is expected to follow the left one, so both channels must equal the
    // decoded samples unscaled.
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_FLOAT_EQ(mixed[i], expected[i]) << i;
}

TEST_F(SoundPoolTest, VolumesApplyPerChannel) {
    const int sound = pool.LoadFile(Effect("AudioFX_ID2"));
    ASSERT_GT(sound, 0);
    // Volumes passed in and the gains they should give. A right volume of -1 copies the left, so
    // 0.25/-1 gives 0.25 on both sides, and 2.0 is held to 1.0.
    struct Case {
        float left, right, expectLeft, expectRight;
    } cases[] = {{0.5f, 0.0f, 0.5f, 0.0f}, {0.25f, -1.0f, 0.25f, 0.25f}, {2.0f, 0.75f, 1.0f, 0.75f}};
    std::vector<float> reference;
    ASSERT_GT(pool.Play(sound, 1.0f, 1.0f, 1, 0, 1.0f), 0);
    FramesUntilSilent();
    // Keeps the full-volume playback as the reference that every case is scaled from.
    reference.swap(mixed);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + "/" + std::to_string(c.right));
        mixed.clear();
        ASSERT_GT(pool.Play(sound, c.left, c.right, 1, 0, 1.0f), 0);
        FramesUntilSilent();
        ASSERT_EQ(mixed.size(), reference.size());
        // Checks every 97th frame to keep the number of assertions down; the index arithmetic
        // assumes two interleaved channels.
        for (size_t f = 0; f < mixed.size() / 2; f += 97) {
            ASSERT_NEAR(mixed[f * 2], reference[f * 2] * c.expectLeft, 1e-6f);
            ASSERT_NEAR(mixed[f * 2 + 1], reference[f * 2 + 1] * c.expectRight, 1e-6f);
        }
    }
}

TEST_F(SoundPoolTest, LoopCountAndRateSetTheLength) {
    const int sound = pool.LoadFile(Effect("AudioFX_ID1"));
    ASSERT_GT(sound, 0);
    const int64_t once = pool.SoundFrames(sound);
    // The expected length is (loop + 1) / rate: one repeat at half rate gives 2 / 0.5 = 4 lengths.
    // Rate 8 expects the same 0.5 as rate 2, so rates above 2 are held there.
    struct Case {
        int loop;
        float rate;
        double lengths;  // in plays of the sound at rate 1
    } cases[] = {{0, 1.0f, 1.0}, {2, 1.0f, 3.0}, {0, 2.0f, 0.5}, {1, 0.5f, 4.0}, {0, 8.0f, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE("loop " + std::to_string(c.loop) + " rate " + std::to_string(c.rate));
        ASSERT_GT(pool.Play(sound, 1.0f, -1.0f, 1, c.loop, c.rate), 0);
        // The tolerance is one block of 256 frames for rounding plus one frame for resampling.
        EXPECT_NEAR(static_cast<double>(FramesUntilSilent()), once * c.lengths, 257.0);
    }
    // Loop -1 repeats until stopped.
    const int stream = pool.Play(sound, 1.0f, -1.0f, 1, -1, 1.0f);
    output.Pull(once * 10);
    EXPECT_EQ(pool.ActiveStreams(), 1);
    // Both counts must drop straight away, without another pull of the output.
    pool.Stop(stream);
    EXPECT_EQ(pool.ActiveStreams(), 0);
    EXPECT_EQ(mixer.VoiceCount(), 0u);
}

TEST_F(SoundPoolTest, AFourthStreamReplacesTheLowestPriorityOne) {
    const int sound = pool.LoadFile(Effect("AudioFX_ID13"));
    ASSERT_GT(sound, 0);
    const int a = pool.Play(sound, 1, -1, 2, 0, 1);
    const int b = pool.Play(sound, 1, -1, 1, 0, 1);
    const int c = pool.Play(sound, 1, -1, 1, 0, 1);
    ASSERT_TRUE(a > 0 && b > 0 && c > 0);
    EXPECT_EQ(pool.ActiveStreams(), 3);
    EXPECT_EQ(mixer.VoiceCount(), 3u);
    // Lower than every busy stream: refused.
    EXPECT_EQ(pool.Play(sound, 1, -1, 0, 0, 1), 0);
    // Equal to the lowest: the oldest of the lowest (b) makes way.
    const int d = pool.Play(sound, 1, -1, 1, 0, 1);
    EXPECT_GT(d, 0);
    EXPECT_EQ(pool.ActiveStreams(), 3);
    EXPECT_EQ(mixer.VoiceCount(), 3u);
    pool.Stop(b);  // already gone: no effect on the others
    // This is what shows that b was replaced: had c gone instead, stopping b would have left two
    // streams. It also needs d to have an id different from b's.
    EXPECT_EQ(pool.ActiveStreams(), 3);
}

TEST_F(SoundPoolTest, UnloadAndReleaseStopPlayingTheSound) {
    const int sound = pool.LoadFile(Effect("AudioFX_ID3"));
    const int other = pool.LoadFile(Effect("AudioFX_ID4"));
    ASSERT_GT(sound, 0);
    ASSERT_GT(other, 0);
    EXPECT_TRUE(pool.Unload(sound));
    EXPECT_FALSE(pool.Unload(sound));
    EXPECT_EQ(pool.Play(sound, 1, -1, 1, 0, 1), 0);
    // Loops without end so that a voice is still busy when Release is called.
    EXPECT_GT(pool.Play(other, 1, -1, 1, -1, 1), 0);
    pool.Release();
    EXPECT_EQ(mixer.VoiceCount(), 0u);
    EXPECT_EQ(pool.SoundCount(), 0u);
    EXPECT_EQ(pool.Play(other, 1, -1, 1, 0, 1), 0);
    // Drops what was captured before, so the check covers just the frames mixed after Release.
    mixed.clear();
    output.Pull(4800);
    for (float s : mixed) ASSERT_EQ(s, 0.0f);
}

TEST_F(SoundPoolTest, BadFilesAndPathsLoadAsZero) {
    TempFolder folder;
    const std::filesystem::path files[] = {folder.Path() / "none.m4a", folder.Write("empty.m4a", ""),
                                           folder.Write("text.m4a", "not audio at all")};
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        // A new capture for each file, so a message logged for an earlier one cannot satisfy the
        // check.
        LogCapture log;
        EXPECT_EQ(pool.LoadFile(file), 0);
        EXPECT_TRUE(log.Contains("Sound load failed: " + file.string()));
    }
    LogCapture log;
    // Two folders down and three up ends one level above the start, which must be refused with its
    // own message rather than reported as a failed load.
    EXPECT_EQ(pool.Load("Audio/SFX/../../../etc/passwd", AudioLocation::Packaged), 0);
    EXPECT_TRUE(log.Contains("Refused audio path that leaves its folder: Audio/SFX/../../../etc/passwd"));
    EXPECT_EQ(pool.SoundCount(), 0u);
}

}  // namespace
}  // namespace Vell::Engine
