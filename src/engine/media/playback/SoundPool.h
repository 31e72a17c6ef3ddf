#pragma once
// A pool for short sounds: each sound is decoded completely when loaded and
// played on one of a fixed number of streams.
//
// Contract:
//  - Load decodes on the calling thread (effects are small) and answers a sound
//    id > 0, or 0 with a log line when the file is refused, missing or bad.
//  - Play answers a stream id > 0, or 0 when nothing plays. When every stream
//    is busy, the busy stream with the lowest priority (the oldest among
//    equals) is stopped for the new one, unless all busy streams have a higher
//    priority than the new one.
//  - Loop count: 0 plays once, n plays n + 1 times, -1 loops until stopped.
//    Rate 0.5 .. 2.0 (clamped) changes speed and pitch.
//  - Unload forgets a sound; streams already playing it finish.
//  - Main thread only.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/media/playback/AudioFile.h"

namespace Vell::Engine {

class Mixer;

class SoundPool {
public:
    SoundPool(Mixer& mixer, int maxStreams);
    ~SoundPool();  // releases the pool
    SoundPool(const SoundPool&) = delete;
    SoundPool& operator=(const SoundPool&) = delete;

    int Load(std::string_view relativePath, AudioLocation location);
    int LoadFile(const std::filesystem::path& file);
    // A right volume of -1 means the same as the left volume.
    int Play(int soundId, float leftVolume, float rightVolume, int priority, int loop, float rate);
    void Stop(int streamId);
    bool Unload(int soundId);
    // Stops every stream and unloads every sound.
    void Release();

    int MaxStreams() const { return _maxStreams; }
    int ActiveStreams();
    size_t SoundCount() const { return _sounds.size(); }
    // Frames the sound plays once (at rate 1); -1 when unknown.
    int64_t SoundFrames(int soundId) const;

    struct Stream;

private:
    void Prune();

    Mixer& _mixer;
    int _maxStreams;
    int _nextSoundId = 1;
    int _nextStreamId = 1;
    int64_t _playOrder = 0;
    std::map<int, std::shared_ptr<const std::vector<float>>> _sounds;
    std::vector<std::shared_ptr<Stream>> _streams;
};

}  // namespace Vell::Engine
