/*
 * Plays short sounds that are decoded whole into memory, so one sound can run in several streams
 * at once. Play picks a slot, sets up a stream and adds it to the mixer, which from then on
 * advances its position on its own thread. The main thread and the mixer's thread meet in two
 * atomic flags, stopped and done; streams marked by either stay in the list until Prune removes
 * them, which happens when streams are counted or started.
 */
#include "engine/media/playback/SoundPool.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/media/playback/AudioDecoder.h"
#include "engine/media/playback/Mixer.h"

namespace Vell::Engine {

// One playing instance of a sound. The fields before position are filled in before the stream
// enters the mixer; from then on loopsLeft is changed by the mixer's thread.
struct SoundPool::Stream : Voice {
    int id = 0;
    int priority = 0;
    int64_t order = 0;
    std::shared_ptr<const std::vector<float>> samples;  // interleaved stereo
    float left = 1.0f;
    float right = 1.0f;
    double rate = 1.0;
    int loopsLeft = 0;  // -1: forever
    // Mixer thread only.
    double position = 0.0;
    // Set by the main thread (Stop) or the mixer thread (end).
    std::atomic<bool> stopped{false};
    std::atomic<bool> done{false};

    bool MixInto(float* out, size_t frames) override {
        if (stopped) return false;
        const auto& data = *samples;
        const size_t total = data.size() / kMixChannels;
        for (size_t i = 0; i < frames; ++i) {
            if (position >= static_cast<double>(total)) {
                if (loopsLeft == 0) return false;
                // A loop count of 2 plays the sound three times; -1 is not counted down and
                // repeats until stopped.
                if (loopsLeft > 0) --loopsLeft;
                // Subtracting the length, rather than setting 0, keeps the fraction: with 100
                // frames at rate 1.5, position 100.5 becomes 0.5.
                position -= static_cast<double>(total);
            }
            const size_t index = static_cast<size_t>(position);
            const float fraction = static_cast<float>(position - static_cast<double>(index));
            // Samples between frames are interpolated: position 10.25 takes three quarters of
            // frame 10 and one quarter of frame 11. The last frame has no successor and uses
            // itself.
            const size_t next = index + 1 < total ? index + 1 : index;
            const float l = data[index * 2] + (data[next * 2] - data[index * 2]) * fraction;
            const float r = data[index * 2 + 1] + (data[next * 2 + 1] - data[index * 2 + 1]) * fraction;
            out[i * 2] += l * left;
            out[i * 2 + 1] += r * right;
            position += rate;
        }
        return true;
    }

    void Finished() override { done = true; }
};

// At least one stream is allowed, so a full pool has a stream to replace when Play looks for one.
SoundPool::SoundPool(Mixer& mixer, int maxStreams) : _mixer(mixer), _maxStreams(std::max(1, maxStreams)) {}

SoundPool::~SoundPool() { Release(); }

int SoundPool::Load(std::string_view relativePath, AudioLocation location) {
    auto file = ResolveAudioPath(relativePath, location);
    if (!file) return 0;
    return LoadFile(*file);
}

int SoundPool::LoadFile(const std::filesystem::path& file) {
    std::string error;
    auto decoder = AudioDecoder::OpenFile(file, error);
    auto samples = std::make_shared<std::vector<float>>();
    if (decoder) {
        std::vector<float> block(4096 * kMixChannels);
        // Reads blocks of 4096 frames until the decoder returns 0; the total is then checked
        // against the length the decoder expects.
        while (size_t got = decoder->Read(block.data(), 4096)) {
            samples->insert(samples->end(), block.begin(), block.begin() + static_cast<ptrdiff_t>(got * kMixChannels));
        }
        error = decoder->CheckDecodedLength(static_cast<int64_t>(samples->size() / kMixChannels));
    }
    if (!error.empty()) {
        Log::Error("Sound load failed: " + file.string() + " (" + error + ")");
        return 0;
    }
    const int id = _nextSoundId++;
    _sounds.emplace(id, std::move(samples));
    return id;
}

void SoundPool::Prune() {
    _streams.erase(std::remove_if(_streams.begin(), _streams.end(), [](const auto& s) { return s->done || s->stopped; }),
                   _streams.end());
}

int SoundPool::ActiveStreams() {
    Prune();
    return static_cast<int>(_streams.size());
}

int SoundPool::Play(int soundId, float leftVolume, float rightVolume, int priority, int loop, float rate) {
    auto sound = _sounds.find(soundId);
    if (sound == _sounds.end()) return 0;
    Prune();
    if (static_cast<int>(_streams.size()) >= _maxStreams) {
        // The stream to replace has the lowest priority and, among equals, is the oldest. With
        // priorities 1 and 1, a new sound of priority 1 replaces the older, while one of priority
        // 0 is refused.
        auto victim = std::min_element(_streams.begin(), _streams.end(), [](const auto& a, const auto& b) {
            return a->priority != b->priority ? a->priority < b->priority : a->order < b->order;
        });
        if ((*victim)->priority > priority) return 0;
        Stop((*victim)->id);
        // Stop marks the stream but leaves it in the list; this frees the slot.
        Prune();
    }
    auto stream = std::make_shared<Stream>();
    stream->id = _nextStreamId++;
    stream->priority = priority;
    stream->order = _playOrder++;
    stream->samples = sound->second;
    stream->left = std::clamp(leftVolume, 0.0f, 1.0f);
    // A right volume of -1 means the same as the left, after clamping.
    stream->right = rightVolume == -1.0f ? stream->left : std::clamp(rightVolume, 0.0f, 1.0f);
    stream->rate = std::clamp(static_cast<double>(rate), 0.5, 2.0);
    stream->loopsLeft = loop < 0 ? -1 : loop;
    _streams.push_back(stream);
    _mixer.Add(stream);
    return stream->id;
}

void SoundPool::Stop(int streamId) {
    for (const auto& stream : _streams) {
        if (stream->id == streamId) {
            // Set before Remove, which may have to wait for a block being mixed; if that block has
            // not reached the stream yet, it skips it.
            stream->stopped = true;
            _mixer.Remove(stream);
        }
    }
}

// Streams already playing share ownership of the samples and carry on to their end.
bool SoundPool::Unload(int soundId) { return _sounds.erase(soundId) > 0; }

void SoundPool::Release() {
    for (const auto& stream : _streams) {
        stream->stopped = true;
        _mixer.Remove(stream);
    }
    _streams.clear();
    _sounds.clear();
}

int64_t SoundPool::SoundFrames(int soundId) const {
    auto sound = _sounds.find(soundId);
    return sound == _sounds.end() ? -1 : static_cast<int64_t>(sound->second->size() / kMixChannels);
}

}  // namespace Vell::Engine
