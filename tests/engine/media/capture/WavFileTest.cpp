/*
 * Tests decoding WAV data to 16-bit mono samples, writing it back, and changing the sample rate.
 * MakeWav assembles file images in memory, so a test can choose the header fields and break one at
 * a time, and Pcm16 supplies the sample bytes. The resampling tests judge pure tones by their zero
 * crossings and peak level instead of comparing single samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>

#include "engine/media/capture/Resample.h"
#include "engine/media/capture/WavFile.h"

namespace Vell::Engine::Media {
namespace {

// Builds a WAV file image with the given header fields and raw data bytes.
std::vector<uint8_t> MakeWav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                             const std::vector<uint8_t>& data, bool extensible = false) {
    std::vector<uint8_t> out;
    auto put = [&](const void* p, std::size_t n) { out.insert(out.end(), (const uint8_t*)p, (const uint8_t*)p + n); };
    // Splits by shifting, so the low byte comes first, as WAV requires, whatever the machine's
    // byte order.
    auto put16 = [&](uint16_t v) { uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)}; put(b, 2); };
    auto put32 = [&](uint32_t v) { uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; put(b, 4); };
    const uint32_t fmtSize = extensible ? 40 : 16;
    put("RIFF", 4);
    put32(4 + 8 + fmtSize + 8 + static_cast<uint32_t>(data.size()));
    put("WAVE", 4);
    put("LIST", 4);  // an unrelated chunk before the format must be skipped
    put32(3);
    put("abc\0", 4);  // odd size plus its pad byte
    put("fmt ", 4);
    put32(fmtSize);
    // In the extensible form this field holds a marker, and the real format code moves to the
    // start of the identifier written further down.
    put16(extensible ? 0xFFFE : format);
    put16(channels);
    put32(rate);
    // Bytes per second: 16000 Hz, one channel and 16 bits give 32000. The next field is bytes per
    // frame, 2 in that case.
    put32(rate * channels * bits / 8);
    put16(static_cast<uint16_t>(channels * bits / 8));
    put16(bits);
    if (extensible) {
        // Counts the bytes still to come in this chunk: 2 + 4 + 2 + 14 = 22. With the 16 basic
        // bytes and this field's own 2, that makes the 40 of fmtSize.
        put16(22);
        put16(bits);
        put32(0);
        put16(format);
        const uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        put(guidTail, 14);
    }
    put("data", 4);
    put32(static_cast<uint32_t>(data.size()));
    put(data.data(), data.size());
    return out;
}

std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    for (int16_t s : samples) {
        bytes.push_back(static_cast<uint8_t>(s & 0xFF));
        // Goes through unsigned before shifting, so no sign bits come in. For -1000, or 0xFC18,
        // the bytes are 0x18 and then 0xFC.
        bytes.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF));
    }
    return bytes;
}

TEST(WavFile, SixteenKilohertzMonoPassesThroughUnchanged) {
    const std::vector<int16_t> samples = {0, 1000, -1000, 32767, -32768, 5};
    const WavDecodeResult wav = DecodeWav(MakeWav(1, 1, 16000, 16, Pcm16(samples)));
    ASSERT_TRUE(wav.ok) << wav.error;
    EXPECT_EQ(wav.sourceRate, 16000);
    EXPECT_EQ(wav.sourceChannels, 1);
    ASSERT_EQ(wav.samples.size(), samples.size());
    // Includes both ends of the 16-bit range; a difference of one is allowed for rounding through
    // the decoder's scaling.
    for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(wav.samples[i], samples[i], 1) << i;
}

TEST(WavFile, EncodingsAndChannelsAreMixedToMono) {
    // One frame per case, both channels at half scale of opposite sign or equal.
    struct Case { const char* name; uint16_t format; uint16_t bits; std::vector<uint8_t> frame; float expected; bool extensible; };
    float half = 0.5f;
    uint8_t f32[4];
    // Copies the float's bit pattern, since the frames below are given as raw bytes.
    std::memcpy(f32, &half, 4);
    // Expected values are the mean of left and right at full scale 1. The 8-bit case is centred on
    // 128: (192 - 128) / 128 = 0.5. In the 16-bit case 0x4000 is 0.5 and 0xC000 is -0.5, which
    // cancel to 0.
    const std::vector<Case> cases = {
        {"8-bit unsigned", 1, 8, {192, 192}, 0.5f, false},
        {"16-bit", 1, 16, {0x00, 0x40, 0x00, 0xC0}, 0.0f, false},
        {"24-bit", 1, 24, {0x00, 0x00, 0x40, 0x00, 0x00, 0x40}, 0.5f, false},
        {"32-bit", 1, 32, {0, 0, 0, 0x40, 0, 0, 0, 0x40}, 0.5f, false},
        {"float", 3, 32, {f32[0], f32[1], f32[2], f32[3], f32[0], f32[1], f32[2], f32[3]}, 0.5f, false},
        {"extensible 16-bit", 1, 16, {0x00, 0x40, 0x00, 0x40}, 0.5f, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data;
        // Eight equal frames must give eight mono samples, so a decoder that failed to merge the
        // channels would be caught by the count.
        for (int i = 0; i < 8; ++i) data.insert(data.end(), c.frame.begin(), c.frame.end());
        const WavDecodeResult wav = DecodeWav(MakeWav(c.format, 2, 16000, c.bits, data, c.extensible));
        ASSERT_TRUE(wav.ok) << c.name << ": " << wav.error;
        ASSERT_EQ(wav.samples.size(), 8u) << c.name;
        EXPECT_NEAR(wav.samples[3] / 32767.0f, c.expected, 0.01f) << c.name;
    }
}

TEST(WavFile, BadFilesAreErrorsNotCrashes) {
    const std::vector<int16_t> one = {1, 2, 3, 4};
    std::vector<uint8_t> noData = MakeWav(1, 1, 16000, 16, {});
    noData.resize(noData.size() - 8);  // drop the data chunk header
    struct Case { const char* name; std::vector<uint8_t> bytes; };
    // The cases for zero channels, rate and 12-bit each change one field of a header that
    // otherwise decodes, so the refusal can be put down to that field.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}},
        {"no data chunk", noData},
        {"zero channels", MakeWav(1, 0, 16000, 16, Pcm16(one))},
        {"absurd rate", MakeWav(1, 1, 10, 16, Pcm16(one))},
        {"12-bit", MakeWav(1, 1, 16000, 12, Pcm16(one))},
        {"compressed", MakeWav(2, 1, 16000, 4, Pcm16(one))},
    };
    for (const Case& c : cases) {
        const WavDecodeResult wav = DecodeWav(c.bytes);
        EXPECT_FALSE(wav.ok) << c.name;
        EXPECT_FALSE(wav.error.empty()) << c.name;
    }
}

TEST(WavFile, TruncatedDataKeepsWhatIsThere) {
    std::vector<uint8_t> bytes = MakeWav(1, 1, 16000, 16, Pcm16({10, 20, 30, 40}));
    // Leaves 5 of the 8 data bytes while the header still promises 8. The decoder must go by the
    // bytes present, giving two whole samples and dropping the odd byte.
    bytes.resize(bytes.size() - 3);  // half a sample short of three samples
    const WavDecodeResult wav = DecodeWav(bytes);
    ASSERT_TRUE(wav.ok) << wav.error;
    EXPECT_EQ(wav.samples.size(), 2u);
}

TEST(WavFile, MissingFileNamesThePath) {
    const WavDecodeResult wav = ReadWavFile("/nonexistent/folder/speech.wav");
    EXPECT_FALSE(wav.ok);
    EXPECT_NE(wav.error.find("/nonexistent/folder/speech.wav"), std::string::npos);
}

TEST(WavFile, WrittenFileReadsBack) {
    const std::string path = (std::filesystem::temp_directory_path() / "vell-wav-roundtrip.wav").string();
    const std::vector<int16_t> samples = {0, 100, -100, 2000, -2000};
    ASSERT_TRUE(WriteWavFile(path, samples, 16000));
    const WavDecodeResult wav = ReadWavFile(path);
    // Removed before the checks, so a failing assertion leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(wav.ok) << wav.error;
    EXPECT_EQ(wav.samples, samples);
}

// Counts sign changes: twice the number of cycles of a clean tone.
int ZeroCrossings(std::span<const float> signal) {
    int count = 0;
    // Zero counts as positive, so a sample of exactly 0 between a negative and a positive one adds
    // one crossing, not two.
    for (std::size_t i = 1; i < signal.size(); ++i) count += (signal[i - 1] < 0) != (signal[i] < 0);
    return count;
}

TEST(Resample, KeepsToneFrequencyAndLevel) {
    // Covers going up to 16000 Hz from 8000 as well as coming down from higher rates.
    for (int rate : {8000, 22050, 44100, 48000}) {
        std::vector<float> tone(static_cast<std::size_t>(rate));  // one second of 440 Hz
        for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(2 * std::numbers::pi * 440.0 * i / rate);
        const std::vector<float> out = Resample(tone, rate, 16000);
        ASSERT_NEAR(static_cast<double>(out.size()), 16000.0, 1.0) << rate;
        // A 440 Hz tone lasting one second crosses zero about 880 times, whatever the rate.
        EXPECT_NEAR(ZeroCrossings(out), 880, 3) << rate;
        float peak = 0;
        // Leaves out 1000 samples at both ends, where the tone starts and stops abruptly and the
        // level may differ. Adding to i instead of subtracting from the size avoids unsigned
        // wrap-around on short output.
        for (std::size_t i = 1000; i + 1000 < out.size(); ++i) peak = std::max(peak, std::abs(out[i]));
        EXPECT_NEAR(peak, 0.5f, 0.02f) << rate;
    }
}

TEST(Resample, RemovesToneAboveTheNewNyquist) {
    // 10 kHz cannot exist at 16 kHz; it must not fold back as an audible tone.
    std::vector<float> tone(44100);
    // At 16 kHz the highest possible frequency is 8 kHz; left unfiltered, this tone would turn up
    // at 16 - 10 = 6 kHz.
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(2 * std::numbers::pi * 10000.0 * i / 44100);
    const std::vector<float> out = Resample(tone, 44100, 16000);
    float peak = 0;
    for (std::size_t i = 1000; i + 1000 < out.size(); ++i) peak = std::max(peak, std::abs(out[i]));
    // Allows at most 4 percent of the original 0.5 level to remain.
    EXPECT_LT(peak, 0.02f);
}

}  // namespace
}  // namespace Vell::Engine::Media
