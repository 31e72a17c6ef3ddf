#pragma once
// Decodes one audio file (m4a/AAC, or anything else FFmpeg reads) from memory
// to the mixer's format (48 kHz stereo float, see AudioFormat.h).
//
// Contract:
//  - Output stops at the container's duration: the encoder's padding after the
//    last real sample is never played.
//  - Seek is sample-exact: it seeks the demuxer a little before the target,
//    decodes from there and drops the samples before the target, so the next
//    Read returns the same samples a straight decode returns at that position.
//  - Not thread-safe; one owner at a time (callers serialise access).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/media/playback/AudioFile.h"
#include "engine/media/playback/AudioFormat.h"

namespace Vell::Engine {

class AudioDecoder {
public:
    // Opens the data; on failure returns nullptr and says why in `error`.
    static std::unique_ptr<AudioDecoder> Open(AudioBytes bytes, std::string& error);
    // Reads the file into memory first (ReadAudioBytes).
    static std::unique_ptr<AudioDecoder> OpenFile(const std::filesystem::path& file, std::string& error);

    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // Container duration (ms, and output frames at 48 kHz); -1 when the
    // container does not say.
    int64_t DurationMs() const;
    int64_t DurationFrames() const;

    // Writes up to `frames` interleaved stereo frames; fewer only at the end.
    size_t Read(float* out, size_t frames);
    // Next frame Read returns (output frames from the start).
    int64_t Position() const;
    bool AtEnd() const;

    bool SeekFrames(int64_t frame);
    bool SeekMs(int64_t ms) { return SeekFrames(MsToFrames(ms)); }

    // Reads to the end, counting frames; leaves the decoder at the end.
    int64_t DecodeToEnd();

    // Empty when `decodedFrames` (a complete decode) is a whole file; else why
    // not: no samples at all, or fewer than the container's duration minus two
    // AAC frames of slack (a truncated file).
    std::string CheckDecodedLength(int64_t decodedFrames) const;

    // Number of packets the decoder rejected, and whether reading stopped on a
    // demuxer error rather than a clean end of file.
    int DecodeErrors() const;
    bool ReadError() const;

    struct Impl;

private:
    explicit AudioDecoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

}  // namespace Vell::Engine
