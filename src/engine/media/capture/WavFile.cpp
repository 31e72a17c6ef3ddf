/*
 * Walks the chunks of a RIFF file in memory, checks the format fields, then turns each frame into
 * one mono float, resamples the result and rounds it to 16-bit. SampleAt relies on DecodeWav
 * having admitted the encoding first. ReadWavFile wraps DecodeWav with file reading, and
 * WriteWavFile produces a plain PCM file that DecodeWav accepts. Failures travel as a result whose
 * ok flag stays false, with the reason in its error text.
 */
#include "engine/media/capture/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/media/capture/AudioInput.h"
#include "engine/media/capture/Resample.h"

namespace Vell::Engine::Media {
namespace {

constexpr uint16_t FormatPcm = 1;
constexpr uint16_t FormatFloat = 3;
constexpr uint16_t FormatExtensible = 0xFFFE;
constexpr std::size_t MaxChannels = 64;

// Assembled byte by byte, so the little-endian fields can be read at any alignment and on any
// host.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

WavDecodeResult Fail(std::string why) {
    WavDecodeResult result;
    result.error = std::move(why);
    return result;
}

// One sample of the given encoding as a float in [-1, 1].
float SampleAt(const uint8_t* p, uint16_t format, uint16_t bits) {
    if (format == FormatFloat) {
        if (bits == 32) {
            float f;
            uint32_t u = U32(p);
            std::memcpy(&f, &u, sizeof f);
            // NaN and infinity become silence, since a single one would otherwise spread through
            // the channel average and into every output sample the resampling filter touches.
            return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
        }
        uint64_t u = static_cast<uint64_t>(U32(p)) | (static_cast<uint64_t>(U32(p + 4)) << 32);
        double d;
        std::memcpy(&d, &u, sizeof d);
        return std::isfinite(d) ? static_cast<float>(std::clamp(d, -1.0, 1.0)) : 0.0f;
    }
    switch (bits) {
        // 8-bit WAV samples are unsigned with silence at 128, unlike the wider signed formats.
        case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16: return static_cast<int16_t>(U16(p)) / 32768.0f;
        case 24: {
            // The three bytes go into the top of the word so that the shift back down extends the
            // sign: FF FF FF becomes FFFFFF00, then -1.
            int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 |
                                             static_cast<uint32_t>(p[1]) << 16 |
                                             static_cast<uint32_t>(p[2]) << 24) >> 8;
            return v / 8388608.0f;
        }
        default: return static_cast<int32_t>(U32(p)) / 2147483648.0f;
    }
}

}  // namespace

WavDecodeResult DecodeWav(std::span<const uint8_t> bytes) {
    if (bytes.size() < 12) return Fail("file too short to be a WAV file");
    if (std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return Fail("not a RIFF/WAVE file");

    bool haveFormat = false;
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    std::size_t dataSize = 0;

    std::size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + pos;
        const std::size_t declared = U32(chunk + 4);
        // Cannot wrap, because the loop condition guarantees a complete 8-byte chunk header.
        const std::size_t available = bytes.size() - pos - 8;
        // Streamed writers leave the size at 0 or 0xFFFFFFFF; take what is there.
        const std::size_t size = std::min(declared, available);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) return Fail("format chunk too short");
            format = U16(chunk + 8);
            channels = U16(chunk + 10);
            rate = U32(chunk + 12);
            bits = U16(chunk + 22);
            if (format == FormatExtensible) {
                if (size < 40) return Fail("extensible format chunk too short");
                // The extensible tag only says that the real encoding stands in the sub-format, so
                // the checks below must see that value instead.
                format = U16(chunk + 8 + 24);  // first two bytes of the sub-format GUID
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = (declared == 0 || declared > available) ? available : declared;
            // With the format known the rest of the file is irrelevant. A data chunk that comes
            // first is remembered while the walk goes on to look for the format.
            if (haveFormat) break;
        }
        // Chunks are padded to an even length that the size field leaves out: a 5-byte chunk
        // advances by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }

    if (!haveFormat) return Fail("no format chunk");
    if (!data) return Fail("no data chunk");
    if (channels == 0 || channels > MaxChannels) return Fail("unsupported channel count " + std::to_string(channels));
    if (rate < 1000 || rate > 768000) return Fail("unsupported sample rate " + std::to_string(rate));
    // SampleAt has no error path and treats other widths as 32-bit PCM or 64-bit float, so
    // unsupported combinations must stop here. The minimum of 8 bits, with at least one channel,
    // also keeps frameBytes above zero.
    const bool pcmOk = format == FormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool floatOk = format == FormatFloat && (bits == 32 || bits == 64);
    if (!pcmOk && !floatOk)
        return Fail("unsupported encoding (format " + std::to_string(format) + ", " + std::to_string(bits) + " bits)");

    const std::size_t frameBytes = static_cast<std::size_t>(bits / 8) * channels;
    // An incomplete last frame is dropped: 100 bytes of 24-bit stereo hold 16 frames of 6 bytes,
    // and the last 4 bytes are ignored.
    const std::size_t frames = dataSize / frameBytes;
    std::vector<float> mono(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        const uint8_t* p = data + f * frameBytes;
        float sum = 0.0f;
        for (uint16_t c = 0; c < channels; ++c) sum += SampleAt(p + c * (bits / 8), format, bits);
        mono[f] = sum / channels;
    }
    std::vector<float> resampled = Resample(mono, static_cast<int>(rate), CaptureSampleRate);

    WavDecodeResult result;
    result.ok = true;
    result.sourceRate = static_cast<int>(rate);
    result.sourceChannels = channels;
    result.samples.reserve(resampled.size());
    for (float s : resampled) {
        // The filter can overshoot full scale, so the value is clamped before scaling; 1.2 becomes
        // 32767 instead of overflowing int16_t.
        result.samples.push_back(static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)));
    }
    return result;
}

WavDecodeResult ReadWavFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail("cannot open " + path);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return Fail("cannot read " + path);
    WavDecodeResult result = DecodeWav(bytes);
    // DecodeWav does not know the path, so it is added here; the open and read errors above
    // already carry it.
    if (!result.ok) result.error = path + ": " + result.error;
    return result;
}

bool WriteWavFile(const std::string& path, std::span<const int16_t> samples, int sampleRate) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto put16 = [&](uint16_t v) { uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)}; std::fwrite(b, 1, 2, f); };
    auto put32 = [&](uint32_t v) {
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    // Both size fields derive from this: 100 samples make 200 data bytes and a RIFF size of 236,
    // which counts everything after the first 8 bytes of the 44-byte header.
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    put32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(16);
    put16(FormatPcm);
    put16(1);
    put32(static_cast<uint32_t>(sampleRate));
    put32(static_cast<uint32_t>(sampleRate) * 2);
    put16(2);
    put16(16);
    std::fwrite("data", 1, 4, f);
    put32(dataBytes);
    for (int16_t s : samples) put16(static_cast<uint16_t>(s));
    // Single writes are not checked because the stream's error flag is sticky. The close comes
    // first in the return expression so that the file is closed even after a failed write.
    const bool ok = std::fflush(f) == 0 && !std::ferror(f);
    return std::fclose(f) == 0 && ok;
}

}  // namespace Vell::Engine::Media
