#include "engine/media/playback/AudioDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AudioTestSupport.h"

namespace Vell::Engine {
namespace {

using Testing::TempFolder;
using Testing::TestLine;

std::vector<float> ReadAll(AudioDecoder& decoder) {
    std::vector<float> all;
    std::vector<float> block(1000 * kMixChannels);
    while (size_t got = decoder.Read(block.data(), 1000)) {
        all.insert(all.end(), block.begin(), block.begin() + static_cast<ptrdiff_t>(got * kMixChannels));
    }
    return all;
}

std::unique_ptr<AudioDecoder> OpenOrFail(const std::filesystem::path& file) {
    std::string error;
    auto decoder = AudioDecoder::OpenFile(file, error);
    EXPECT_NE(decoder, nullptr) << file << ": " << error;
    return decoder;
}

TEST(AudioDecoder, M4aDecodesToContainerDurationWithoutEncoderPadding) {
    auto decoder = OpenOrFail(TestLine(1));
    ASSERT_TRUE(decoder);
    // The clip is 48 kHz AAC; the container duration is what plays, the
    // padding of the last AAC frame is not.
    ASSERT_GT(decoder->DurationFrames(), 48000);
    EXPECT_EQ(decoder->DurationMs(), (decoder->DurationFrames() * 1000 + 24000) / 48000);
    const auto all = ReadAll(*decoder);
    EXPECT_EQ(static_cast<int64_t>(all.size() / kMixChannels), decoder->DurationFrames());
    EXPECT_TRUE(decoder->AtEnd());
    EXPECT_EQ(decoder->CheckDecodedLength(decoder->DurationFrames()), "");
    float peak = 0;
    for (float s : all) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.05f) << "speech clip decodes to silence";
}

// Largest difference between `got` and the straight decode from `frame` on.
float MaxDifference(const std::vector<float>& got, size_t frames, const std::vector<float>& all, int64_t frame) {
    float worst = 0;
    for (size_t i = 0; i < frames * kMixChannels; ++i) {
        worst = std::max(worst, std::fabs(got[i] - all[static_cast<size_t>(frame) * kMixChannels + i]));
    }
    return worst;
}

// Seeking lands on the exact sample: what follows matches a straight decode
// from that frame. AAC's noise substitution makes a decoder restarted after a
// seek differ from the straight one by noise-level amounts, so the check is
// that the match at the target is close and clearly better than one frame off.
TEST(AudioDecoder, SeekIsSampleExactInAac) {
    auto straight = OpenOrFail(TestLine(2));
    ASSERT_TRUE(straight);
    const auto all = ReadAll(*straight);
    const int64_t total = static_cast<int64_t>(all.size() / kMixChannels);

    auto decoder = OpenOrFail(TestLine(2));
    ASSERT_TRUE(decoder);
    const int64_t targets[] = {1000, 0, 1, 1023, 1024, 5000, 48000, 48017, total / 2, total - 3000, 2500};
    for (int64_t target : targets) {
        SCOPED_TRACE("seek to frame " + std::to_string(target));
        ASSERT_TRUE(decoder->SeekFrames(target));
        EXPECT_EQ(decoder->Position(), target);
        std::vector<float> got(2048 * kMixChannels);
        const size_t n = decoder->Read(got.data(), 2048);
        ASSERT_EQ(n, 2048u);
        const float atTarget = MaxDifference(got, n - 1, all, target);
        EXPECT_LT(atTarget, 2e-3f);
        float peak = 0;
        for (size_t i = 0; i < n * kMixChannels; ++i) {
            peak = std::max(peak, std::fabs(all[static_cast<size_t>(target) * kMixChannels + i]));
        }
        if (target > 0 && peak > 0.05f) {  // an off-by-one shows only where there is sound
            const float oneEarlier = MaxDifference(got, n - 1, all, target - 1);
            const float oneLater = MaxDifference(got, n - 1, all, target + 1);
            EXPECT_LT(atTarget * 4, std::min(oneEarlier, oneLater))
                << "at target " << atTarget << ", one off " << oneEarlier << " / " << oneLater;
        }
    }
}

// A seek to the start goes back to the encoder's priming packet, so the first
// samples come out exactly as in a straight decode (not from a cold decoder).
TEST(AudioDecoder, SeekToTheStartRestoresTheFirstSamplesExactly) {
    auto straight = OpenOrFail(TestLine(3));
    auto decoder = OpenOrFail(TestLine(3));
    ASSERT_TRUE(straight && decoder);
    std::vector<float> expected(4096 * kMixChannels), got(4096 * kMixChannels);
    ASSERT_EQ(straight->Read(expected.data(), 4096), 4096u);
    ASSERT_TRUE(decoder->SeekFrames(0));
    ASSERT_EQ(decoder->Read(got.data(), 4096), 4096u);
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], expected[i]) << "sample " << i;
}

TEST(AudioDecoder, SeekPastTheEndStopsAtTheEnd) {
    auto decoder = OpenOrFail(TestLine(3));
    ASSERT_TRUE(decoder);
    ASSERT_TRUE(decoder->SeekMs(decoder->DurationMs() + 5000));
    EXPECT_EQ(decoder->Position(), decoder->DurationFrames());
    float buffer[64];
    EXPECT_EQ(decoder->Read(buffer, 32), 0u);
    EXPECT_TRUE(decoder->AtEnd());
    // And back to the start after the end.
    ASSERT_TRUE(decoder->SeekFrames(0));
    EXPECT_EQ(decoder->Read(buffer, 32), 32u);
}

// A 48 kHz stereo PCM ramp checks the conversion itself: exact values, left and
// right kept apart, seek exact on an uncompressed file too.
TEST(AudioDecoder, PcmAt48kHzKeepsSamplesAndChannels) {
    TempFolder folder;
    auto value = [](int i) { return (i % 2 == 0) ? (i / 2) % 1000 * 16 : -((i / 2) % 1000) * 16; };
    auto file = folder.WriteWav("ramp.wav", 48000, 2, 24000, value);
    auto decoder = OpenOrFail(file);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->DurationFrames(), 24000);
    EXPECT_EQ(decoder->DurationMs(), 500);
    ASSERT_TRUE(decoder->SeekFrames(12345));
    float got[4];
    ASSERT_EQ(decoder->Read(got, 2), 2u);
    EXPECT_FLOAT_EQ(got[0], value(2 * 12345) / 32768.0f);
    EXPECT_FLOAT_EQ(got[1], value(2 * 12345 + 1) / 32768.0f);
    EXPECT_FLOAT_EQ(got[2], value(2 * 12346) / 32768.0f);
}

// Other rates are resampled to 48 kHz and mono goes to both channels.
TEST(AudioDecoder, MonoAt24kHzBecomes48kHzStereo) {
    TempFolder folder;
    const double pi = std::acos(-1.0);
    auto file = folder.WriteWav("tone.wav", 24000, 1, 24000,
                                [&](int i) { return int(std::lround(16000 * std::sin(2 * pi * 440 * i / 24000.0))); });
    auto decoder = OpenOrFail(file);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->DurationMs(), 1000);
    const auto all = ReadAll(*decoder);
    const size_t frames = all.size() / kMixChannels;
    EXPECT_NEAR(static_cast<double>(frames), 48000.0, 64.0);
    // Count rising zero crossings of the left channel in the middle 0.5 s: 220 at 440 Hz.
    int crossings = 0;
    for (size_t f = 12001; f < 36000; ++f) {
        EXPECT_FLOAT_EQ(all[f * 2], all[f * 2 + 1]);
        if (all[(f - 1) * 2] < 0 && all[f * 2] >= 0) ++crossings;
    }
    EXPECT_NEAR(crossings, 220, 1);
}

TEST(AudioDecoder, BadFilesFailToOpenWithAReason) {
    TempFolder folder;
    struct Case {
        const char* name;
        std::filesystem::path file;
    } cases[] = {
        {"missing", folder.Path() / "nothing-here.m4a"},
        {"empty", folder.Write("empty.m4a", "")},
        {"text", folder.Write("notes.m4a", std::string(4000, 'x') + "This is not audio.\n")},
        {"folder", folder.Path()},
        // A damaged header's sample rate: refused, where the resampler used to
        // spend most of a minute on it.
        {"a sample rate of 1 GHz", folder.WriteWav("fast.wav", 1'000'000'000, 1, 64, [](int i) { return i; })},
        {"a sample rate of 10 Hz", folder.WriteWav("slow.wav", 10, 1, 64, [](int i) { return i; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(AudioDecoder::OpenFile(c.file, error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

TEST(AudioDecoder, ARealSampleRateRangeOpens) {
    TempFolder folder;
    for (int rate : {8000, 22050, 96000, 192000}) {
        SCOPED_TRACE(rate);
        std::string error;
        auto decoder = AudioDecoder::OpenFile(folder.WriteWav("tone.wav", rate, 1, rate / 10, [](int i) { return (i % 50) * 100; }), error);
        ASSERT_NE(decoder, nullptr) << error;
        EXPECT_NEAR(double(decoder->DecodeToEnd()), 4800.0, 2.0);  // a tenth of a second at 48 kHz
    }
}

// A truncated m4a either does not open or decodes visibly short.
TEST(AudioDecoder, TruncatedFileIsDetected) {
    TempFolder folder;
    for (double keep : {0.02, 0.5, 0.9}) {
        SCOPED_TRACE("kept " + std::to_string(keep));
        auto file = folder.WriteTruncated("cut.m4a", TestLine(4), keep);
        std::string error;
        auto decoder = AudioDecoder::OpenFile(file, error);
        if (!decoder) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_NE(decoder->CheckDecodedLength(decoder->DecodeToEnd()), "");
    }
}

}  // namespace
}  // namespace Vell::Engine
