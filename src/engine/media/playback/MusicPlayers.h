#pragma once
// Players for long files (dialogue lines, voice mails), one player per file,
// each addressed by an id > 0.
//
// Contract:
//  - Load returns at once; the file is read, opened and fully checked (decoded
//    once) on a loader thread. The loaded callback (id, ok) is delivered through
//    the main-thread queue. A missing, empty, truncated or non-audio file fails
//    its load with a log line.
//  - Play, Pause, Seek, Duration on a player that is still loading first wait
//    for that load to finish (one small file), so their answers are definite.
//  - Play with a completion callback: the callback (receiving the id) is posted
//    to the main-thread queue when the player reaches its end; a released
//    player's completion is dropped. Play on a finished player starts it again
//    from the beginning; Play on a paused player continues where it was.
//  - All methods are for the main thread. The mixer's thread only mixes.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/media/playback/AudioFile.h"

namespace Vell::Engine {

class Mixer;
class MessageQueue;

class MusicPlayers {
public:
    using LoadedCallback = std::function<void(int id, bool ok)>;
    using CompletionCallback = std::function<void(int id)>;

    MusicPlayers(Mixer& mixer, MessageQueue& mainThread);
    ~MusicPlayers();  // stops the loader, takes every player out of the mixer
    MusicPlayers(const MusicPlayers&) = delete;
    MusicPlayers& operator=(const MusicPlayers&) = delete;

    // A file inside the packaged resources or the persistent folder; 0 when the
    // path is refused (leaves its folder).
    int Load(std::string_view relativePath, AudioLocation location, LoadedCallback loaded = {});
    int LoadFile(const std::filesystem::path& file, LoadedCallback loaded = {});

    // False when the id is unknown or its load failed.
    bool Play(int id, CompletionCallback onCompletion = {});
    bool Pause(int id);
    bool Seek(int id, int64_t ms);
    int64_t Duration(int id);  // ms; -1 unknown or failed
    int64_t Position(int id);  // ms; -1 unknown or failed
    bool IsPlaying(int id) const;
    bool IsLoaded(int id);     // waits for a pending load; true when it succeeded
    void Release(int id);

    // Blocks until every load requested so far has finished.
    void WaitForLoads();
    size_t Count() const { return _players.size(); }
    // When the mixer first took samples from the player since its last Play.
    std::optional<std::chrono::steady_clock::time_point> FirstMixedAt(int id) const;

    struct Player;
    struct Loader;

private:
    std::shared_ptr<Player> Find(int id) const;
    std::shared_ptr<Player> FindReady(int id);

    Mixer& _mixer;
    MessageQueue& _mainThread;
    int _nextId = 1;
    std::map<int, std::shared_ptr<Player>> _players;
    std::unique_ptr<Loader> _loader;
    std::shared_ptr<bool> _alive;  // posted callbacks check it before running
};

}  // namespace Vell::Engine
