/*
 * Pulls audio on demand through a chain of FFmpeg objects: MemoryReader feeds the demuxer, its
 * packets go to the codec, and decoded frames pass through the resampler into the pending buffer.
 * Read drains that buffer and calls DecodeMore whenever it runs empty. Open builds the whole chain
 * before it hands out a decoder. SeekFrames moves the demuxer, resets everything downstream of it
 * and leaves a drop mark, which HandleFrame uses to discard samples up to the target. Positions
 * are counted in output frames for callers but in source samples while decoding.
 */
#include "engine/media/playback/AudioDecoder.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "engine/log/Log.h"

namespace Vell::Engine {
namespace {

// The source sample rates the decoder takes (Hz).
constexpr int kMinSourceRate = 1000;
constexpr int kMaxSourceRate = 768000;

// Source samples decoded before a seek target so the codec's overlap state is
// rebuilt (AAC needs one 1024-sample frame; three leave margin).
constexpr int64_t kSeekPrerollSamples = 3 * 1024;
constexpr int kIoBufferSize = 32 * 1024;
constexpr int64_t kTruncationToleranceFrames = 2048;

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// FFmpeg's own error messages go to our log, one line each; its chatter below
// errors is dropped (our load failures say what went wrong).
void ForwardFfmpegLog(void* context, int level, const char* format, va_list args) {
    // FFmpeg's levels grow as messages get less important.
    if (level > AV_LOG_ERROR) return;
    // FFmpeg may deliver one line in several calls. The pieces are collected per thread, so
    // decoders running on different threads cannot mix their text.
    thread_local std::string partial;
    thread_local int printPrefix = 1;
    char line[1024];
    av_log_format_line2(context, level, format, args, line, sizeof line, &printPrefix);
    partial += line;
    if (!partial.empty() && partial.back() == '\n') {
        partial.pop_back();
        Log::Warning("FFmpeg: " + partial);
        partial.clear();
    }
}

// The callback is global to the process, so it is installed once, however many decoders are
// opened.
void RouteFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(&ForwardFfmpegLog); });
}

// Read position over the shared file bytes. It holds a reference to them, and its address is
// registered with the I/O context, so it must stay in place while that context lives; being a
// member of the heap-allocated Impl ensures this.
struct MemoryReader {
    AudioBytes bytes;
    int64_t position = 0;

    static int ReadPacket(void* opaque, uint8_t* buffer, int size) {
        auto* self = static_cast<MemoryReader*>(opaque);
        const int64_t total = static_cast<int64_t>(self->bytes->size());
        const int64_t count = std::min<int64_t>(size, total - self->position);
        // A custom read callback reports the end with this code; FFmpeg does not accept 0 as end
        // of file.
        if (count <= 0) return AVERROR_EOF;
        std::memcpy(buffer, self->bytes->data() + self->position, static_cast<size_t>(count));
        self->position += count;
        return static_cast<int>(count);
    }

    static int64_t Seek(void* opaque, int64_t offset, int whence) {
        auto* self = static_cast<MemoryReader*>(opaque);
        const int64_t total = static_cast<int64_t>(self->bytes->size());
        int64_t target = 0;
        // AVSEEK_FORCE is a hint bit that may be combined with the mode and has no meaning for
        // memory. AVSEEK_SIZE is a query and leaves the position alone.
        switch (whence & ~AVSEEK_FORCE) {
            case AVSEEK_SIZE: return total;
            case SEEK_SET: target = offset; break;
            case SEEK_CUR: target = self->position + offset; break;
            case SEEK_END: target = total + offset; break;
            default: return AVERROR(EINVAL);
        }
        // A target equal to the size is valid; the next read then reports the end.
        if (target < 0 || target > total) return AVERROR(EINVAL);
        self->position = target;
        return target;
    }
};

}  // namespace

// Owns the FFmpeg objects and the decoding state. Members start out null and the free functions
// accept null, so Open can return at any step and leave the cleanup to the destructor.
struct AudioDecoder::Impl {
    MemoryReader reader;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int streamIndex = -1;
    AVRational timeBase{1, 1};
    int64_t startTime = 0;  // stream time base
    int sourceRate = 0;

    int64_t durationFrames = -1;  // output frames; -1: unknown
    int64_t position = 0;         // output frames delivered
    int64_t nextSourceSample = 0; // for frames without a timestamp
    int64_t dropBeforeSource = 0; // source samples before this are dropped (seek)
    bool draining = false;        // decoder has been sent the end of stream
    bool end = false;             // decoder and resampler fully drained
    bool readError = false;
    int decodeErrors = 0;

    std::vector<float> pending;   // converted frames not yet read (capacity reused)
    std::vector<const uint8_t*> planes;  // input pointers for the resampler (reused)
    size_t pendingOffset = 0;     // in floats

    ~Impl() {
        swr_free(&resampler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        // The demuxer is closed first because it reads through this context, and it does not free
        // a caller-supplied one. The buffer is freed through io->buffer since FFmpeg may have
        // replaced the one allocated in Open.
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
    }

    size_t PendingFrames() const { return (pending.size() - pendingOffset) / kMixChannels; }

    // Builds a fresh resampler from the opened codec's layout, sample format and rate. SeekFrames
    // calls it again to discard the samples and filter history held from the old position.
    bool InitResampler(std::string& error) {
        swr_free(&resampler);
        AVChannelLayout in{};
        // Some streams give only a channel count; the default layout for that count stands in,
        // with mono if even the count is missing.
        if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || codec->ch_layout.nb_channels <= 0) {
            av_channel_layout_default(&in, std::max(1, codec->ch_layout.nb_channels));
        } else {
            av_channel_layout_copy(&in, &codec->ch_layout);
        }
        AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
        int result = swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_FLT, kMixSampleRate, &in,
                                         codec->sample_fmt, codec->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        if (result < 0 || (result = swr_init(resampler)) < 0) {
            error = "cannot set up resampler: " + AvError(result);
            return false;
        }
        return true;
    }

    // Appends the converted output of `count` samples of `source`, from `skip` on.
    void Convert(const AVFrame* source, int skip, int count) {
        const auto sampleFormat = static_cast<AVSampleFormat>(source->format);
        const ptrdiff_t bytesPerSample = av_get_bytes_per_sample(sampleFormat);
        const int channels = source->ch_layout.nb_channels;
        planes.clear();
        // Planar audio has one pointer per channel, interleaved audio a single one, so the skip
        // differs: 100 samples of 16-bit stereo are 200 bytes in each plane but 400 in the
        // interleaved buffer.
        if (av_sample_fmt_is_planar(sampleFormat)) {
            for (int c = 0; c < channels; ++c) planes.push_back(source->extended_data[c] + skip * bytesPerSample);
        } else {
            planes.push_back(source->extended_data[0] + skip * bytesPerSample * channels);
        }
        AppendResampled(planes.data(), count);
    }

    // Runs the resampler on `count` input samples (nullptr input: flush).
    void AppendResampled(const uint8_t** input, int count) {
        // An upper bound that includes samples the resampler still holds. The buffer grows to this
        // size and is cut back to what was really produced.
        const int capacity = swr_get_out_samples(resampler, count);
        if (capacity <= 0) return;
        // Compact the pending buffer before growing it.
        if (pendingOffset > 0) {
            // DecodeMore works only while no frame is pending, so this erases floats that were
            // already read and has nothing to move; the capacity stays for reuse.
            pending.erase(pending.begin(), pending.begin() + static_cast<ptrdiff_t>(pendingOffset));
            pendingOffset = 0;
        }
        const size_t old = pending.size();
        pending.resize(old + static_cast<size_t>(capacity) * kMixChannels);
        uint8_t* out = reinterpret_cast<uint8_t*>(pending.data() + old);
        const int produced = swr_convert(resampler, &out, capacity, input, count);
        pending.resize(old + static_cast<size_t>(std::max(0, produced)) * kMixChannels);
    }

    // Places the frame on the source time line, by its timestamp if it has one and otherwise right
    // after the previous frame, then converts the part past the drop mark. With a mark of 44100, a
    // 1024-sample frame at 43008 is dropped whole, and the next one, at 44032, loses 68 samples
    // and yields 956. The mark starts at 0, so samples placed before time zero are dropped without
    // a seek too.
    void HandleFrame() {
        int64_t sourcePosition = nextSourceSample;
        const int64_t timestamp = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
        if (timestamp != AV_NOPTS_VALUE) {
            sourcePosition = av_rescale_q(timestamp - startTime, timeBase, AVRational{1, sourceRate});
        }
        const int samples = frame->nb_samples;
        // Updated before the early return, so that dropped frames also advance the count for a
        // following frame without a timestamp.
        nextSourceSample = sourcePosition + samples;
        int64_t skip = 0;
        if (dropBeforeSource > sourcePosition) skip = std::min<int64_t>(samples, dropBeforeSource - sourcePosition);
        if (skip >= samples) return;
        Convert(frame, static_cast<int>(skip), samples - static_cast<int>(skip));
    }

    // Decodes until some output is pending or the stream has ended.
    void DecodeMore() {
        // The codec is asked for a frame first and gets a new packet only when it answers EAGAIN.
        // A frame may leave nothing pending, because it was dropped or the resampler kept its
        // samples, so the loop goes on until there is output or the end.
        while (!end && PendingFrames() == 0) {
            int result = avcodec_receive_frame(codec, frame);
            if (result == 0) {
                HandleFrame();
                av_frame_unref(frame);
                continue;
            }
            if (result == AVERROR_EOF) {
                // The resampler still holds a short tail after the last frame; without this flush
                // the sound would end early.
                AppendResampled(nullptr, 0);
                end = true;
                break;
            }
            // A failure of the codec itself ends the stream, whereas a rejected packet below is
            // only counted.
            if (result != AVERROR(EAGAIN)) {
                ++decodeErrors;
                end = true;
                break;
            }
            if (draining) {  // EAGAIN after draining: nothing more will come
                end = true;
                break;
            }
            result = av_read_frame(format, packet);
            if (result < 0) {
                if (result != AVERROR_EOF) readError = true;
                // The null packet puts the codec into draining, so frames it holds back still come
                // out. A read error takes the same path and keeps the audio decoded so far, with
                // readError telling it from a clean end.
                avcodec_send_packet(codec, nullptr);
                draining = true;
                continue;
            }
            if (packet->stream_index == streamIndex) {
                if (packet->flags & AV_PKT_FLAG_CORRUPT) {
                    ++decodeErrors;
                } else if (avcodec_send_packet(codec, packet) < 0) {
                    ++decodeErrors;  // a bad packet is skipped; the stream goes on
                }
            }
            // Needed for packets of other streams too, since av_read_frame hands over a reference
            // each time.
            av_packet_unref(packet);
        }
    }
};

AudioDecoder::AudioDecoder(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
AudioDecoder::~AudioDecoder() = default;

std::unique_ptr<AudioDecoder> AudioDecoder::OpenFile(const std::filesystem::path& file, std::string& error) {
    AudioBytes bytes = ReadAudioBytes(file, error);
    if (!bytes) return nullptr;
    return Open(std::move(bytes), error);
}

std::unique_ptr<AudioDecoder> AudioDecoder::Open(AudioBytes bytes, std::string& error) {
    if (!bytes || bytes->empty()) {
        error = "empty file";
        return nullptr;
    }
    RouteFfmpegLog();
    auto impl = std::make_unique<Impl>();
    impl->reader.bytes = std::move(bytes);
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    impl->io = avio_alloc_context(buffer, kIoBufferSize, 0, &impl->reader, &MemoryReader::ReadPacket, nullptr,
                                  &MemoryReader::Seek);
    if (!impl->io) {
        // Without a context the destructor has no way to reach this buffer, so it is freed here.
        av_free(buffer);
        error = "out of memory";
        return nullptr;
    }
    impl->format = avformat_alloc_context();
    // Set before opening, so that the demuxer reads from memory; the call below therefore passes
    // no file name.
    impl->format->pb = impl->io;
    impl->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    int result = avformat_open_input(&impl->format, nullptr, nullptr, nullptr);
    if (result < 0) {  // avformat_open_input frees the context on failure
        error = "not a readable audio file: " + AvError(result);
        return nullptr;
    }
    if ((result = avformat_find_stream_info(impl->format, nullptr)) < 0) {
        error = "cannot read stream info: " + AvError(result);
        return nullptr;
    }
    const AVCodec* decoder = nullptr;
    impl->streamIndex = av_find_best_stream(impl->format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (impl->streamIndex < 0 || !decoder) {
        error = "no decodable audio stream";
        return nullptr;
    }
    AVStream* stream = impl->format->streams[impl->streamIndex];
    impl->codec = avcodec_alloc_context3(decoder);
    if (!impl->codec || avcodec_parameters_to_context(impl->codec, stream->codecpar) < 0) {
        error = "cannot set up decoder";
        return nullptr;
    }
    // The decoder needs the unit of the packet timestamps to produce usable frame timestamps.
    impl->codec->pkt_timebase = stream->time_base;
    if ((result = avcodec_open2(impl->codec, decoder, nullptr)) < 0) {
        error = "cannot open decoder: " + AvError(result);
        return nullptr;
    }
    if (impl->codec->sample_rate <= 0) {
        error = "audio stream has no sample rate";
        return nullptr;
    }
    // Real audio lies well inside this; a damaged header outside it once made
    // the resampler spend most of a minute on a 200-byte file.
    if (impl->codec->sample_rate < kMinSourceRate || impl->codec->sample_rate > kMaxSourceRate) {
        error = "unsupported sample rate " + std::to_string(impl->codec->sample_rate) + " Hz";
        return nullptr;
    }
    impl->timeBase = stream->time_base;
    // Subtracted from timestamps in HandleFrame and added back in SeekFrames, so that position 0
    // is the stream's first sample even if its clock starts elsewhere.
    impl->startTime = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    impl->sourceRate = impl->codec->sample_rate;
    // The stream's own duration is preferred. The container's is in microseconds: 2500000 becomes
    // 120000 output frames. With neither, the duration stays -1 and Read goes on until the data
    // ends.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        impl->durationFrames = av_rescale_q(stream->duration, stream->time_base, AVRational{1, kMixSampleRate});
    } else if (impl->format->duration != AV_NOPTS_VALUE && impl->format->duration > 0) {
        impl->durationFrames = av_rescale(impl->format->duration, kMixSampleRate, AV_TIME_BASE);
    }
    if (!impl->InitResampler(error)) return nullptr;
    impl->packet = av_packet_alloc();
    impl->frame = av_frame_alloc();
    if (!impl->packet || !impl->frame) {
        error = "out of memory";
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot call it.
    return std::unique_ptr<AudioDecoder>(new AudioDecoder(std::move(impl)));
}

int64_t AudioDecoder::DurationFrames() const { return _impl->durationFrames; }
int64_t AudioDecoder::DurationMs() const {
    // Rounds to the nearest millisecond: 72 frames are 1.5 ms and give 2.
    return _impl->durationFrames < 0 ? -1 : (_impl->durationFrames * 1000 + kMixSampleRate / 2) / kMixSampleRate;
}
int64_t AudioDecoder::Position() const { return _impl->position; }
int AudioDecoder::DecodeErrors() const { return _impl->decodeErrors; }
bool AudioDecoder::ReadError() const { return _impl->readError; }

bool AudioDecoder::AtEnd() const {
    Impl& d = *_impl;
    // Reaching the duration counts as the end even if decoded padding is still pending, in step
    // with the limit in Read.
    if (d.durationFrames >= 0 && d.position >= d.durationFrames) return true;
    return d.end && d.PendingFrames() == 0;
}

size_t AudioDecoder::Read(float* out, size_t frames) {
    Impl& d = *_impl;
    if (d.durationFrames >= 0) {
        // Caps the request at the container's duration: with 48000 frames in total and 47900
        // delivered, a request for 4096 becomes 100. Past the end it becomes 0.
        frames = static_cast<size_t>(std::clamp<int64_t>(d.durationFrames - d.position, 0, static_cast<int64_t>(frames)));
    }
    size_t written = 0;
    while (written < frames) {
        if (d.PendingFrames() == 0) {
            d.DecodeMore();
            // DecodeMore returns without output only when the stream has ended, so the short count
            // is final.
            if (d.PendingFrames() == 0) break;
        }
        const size_t count = std::min(frames - written, d.PendingFrames());
        std::memcpy(out + written * kMixChannels, d.pending.data() + d.pendingOffset, count * kMixChannels * sizeof(float));
        d.pendingOffset += count * kMixChannels;
        written += count;
    }
    if (d.pendingOffset == d.pending.size()) {
        d.pending.clear();
        d.pendingOffset = 0;
    }
    d.position += static_cast<int64_t>(written);
    return written;
}

// Jumps to a target in output frames, clamped to the known range. Returns false if the demuxer
// cannot seek or the resampler cannot be rebuilt.
bool AudioDecoder::SeekFrames(int64_t target) {
    Impl& d = *_impl;
    target = std::max<int64_t>(0, target);
    if (d.durationFrames >= 0) target = std::min(target, d.durationFrames);
    // The seek and the drop mark work at the source rate: at 44100 Hz, target 96000 is source
    // sample 88200, and the demuxer is asked for sample 85128.
    const int64_t sourceTarget = av_rescale(target, d.sourceRate, kMixSampleRate);
    // May be before the start: near the start the seek must land on the
    // encoder's priming packet, which rebuilds the decoder state for sample 0.
    const int64_t seekSample = sourceTarget - kSeekPrerollSamples;
    const int64_t timestamp = av_rescale_q(seekSample, AVRational{1, d.sourceRate}, d.timeBase) + d.startTime;
    int result = av_seek_frame(d.format, d.streamIndex, timestamp, AVSEEK_FLAG_BACKWARD);
    if (result < 0) {
        // Fall back to the start; the samples before the target are dropped anyway.
        result = av_seek_frame(d.format, d.streamIndex, d.startTime, AVSEEK_FLAG_BACKWARD);
    }
    if (result < 0) return false;
    // The codec may hold frames from the old position or be in the drained state, in which it
    // takes no more packets; flushing clears both.
    avcodec_flush_buffers(d.codec);
    std::string error;
    if (!d.InitResampler(error)) {
        d.end = true;
        return false;
    }
    d.pending.clear();
    d.pendingOffset = 0;
    d.draining = false;
    d.end = false;
    // This flag describes the current pass, whereas decodeErrors keeps adding up across seeks.
    d.readError = false;
    // Serves only if the first frame after the seek has no timestamp; otherwise HandleFrame
    // replaces it.
    d.nextSourceSample = std::max<int64_t>(0, seekSample);
    d.dropBeforeSource = sourceTarget;
    // Already the target, although decoding resumes earlier: the lead-in samples are dropped
    // before they reach Read and are never counted.
    d.position = target;
    return true;
}

std::string AudioDecoder::CheckDecodedLength(int64_t decodedFrames) const {
    if (decodedFrames <= 0) return "no audio samples";
    // With a duration of 48000 frames, 45952 decoded frames still pass and 45951 count as
    // truncated. Without a known duration, any positive count passes.
    if (_impl->durationFrames >= 0 && decodedFrames + kTruncationToleranceFrames < _impl->durationFrames) {
        return "truncated: only " + std::to_string(FramesToMs(decodedFrames)) + " ms of " +
               std::to_string(DurationMs()) + " ms decode";
    }
    return {};
}

// Counts from the current position, so a total meant for CheckDecodedLength has to start at frame
// 0. Going through Read applies the duration limit here as well.
int64_t AudioDecoder::DecodeToEnd() {
    std::vector<float> scratch(4096 * kMixChannels);
    int64_t total = 0;
    while (size_t got = Read(scratch.data(), 4096)) total += static_cast<int64_t>(got);
    return total;
}

}  // namespace Vell::Engine
