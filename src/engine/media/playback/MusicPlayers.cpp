/*
 * Plays long files by streaming them from a decoder while the mixer runs. LoadFile registers a
 * player and queues a job; the loader thread decodes the file once as a check, rewinds it and
 * hands the decoder to the player under the player's mutex. Play then puts the player into the
 * mixer, whose thread reads from the decoder until it runs short and posts the completion. Three
 * threads share a player, so its mutex covers the changing state, and it is not held while the
 * mixer is called, because the mixer takes its own lock first.
 */
#include "engine/media/playback/MusicPlayers.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/MessageQueue.h"
#include "engine/log/Log.h"
#include "engine/media/playback/AudioDecoder.h"
#include "engine/media/playback/Mixer.h"

namespace Vell::Engine {
// One file as a mixer voice. The map, a load job and the mixer may each hold a reference, so a
// player can outlive its Release; the released flag tells the late users. It must be owned by a
// shared_ptr, because Finished calls shared_from_this.
struct MusicPlayers::Player : Voice, std::enable_shared_from_this<MusicPlayers::Player> {
    enum class State { Loading, Ready, Failed };

    int id = 0;
    std::filesystem::path file;
    MessageQueue* mainThread = nullptr;
    std::weak_ptr<bool> alive;

    std::mutex mutex;  // guards everything below
    std::condition_variable loaded;
    State state = State::Loading;
    std::unique_ptr<AudioDecoder> decoder;
    int64_t durationMs = -1;
    bool playing = false;
    bool atEnd = false;
    bool released = false;
    CompletionCallback onCompletion;
    std::optional<std::chrono::steady_clock::time_point> firstMixed;
    std::vector<float> scratch;

    bool MixInto(float* out, size_t frames) override {
        std::lock_guard lock(mutex);
        // Returning true keeps the voice in the mixer; false would count as reaching the end.
        if (!playing || !decoder) return true;
        // The buffer grows to the largest block seen and is kept, so that later blocks need no
        // allocation on the mixer's thread.
        if (scratch.size() < frames * kMixChannels) scratch.resize(frames * kMixChannels);
        const size_t got = decoder->Read(scratch.data(), frames);
        for (size_t i = 0; i < got * kMixChannels; ++i) out[i] += scratch[i];
        if (got > 0 && !firstMixed) firstMixed = std::chrono::steady_clock::now();
        // A short read marks the end: with 512 frames asked and 200 read, those 200 are mixed and
        // the voice is done. A file that ends exactly on a block boundary reads 0 frames in the
        // next block and ends there.
        if (got < frames) {
            playing = false;
            atEnd = true;
            return false;
        }
        return true;
    }

    // Mixer thread: hand the completion to the main thread.
    void Finished() override {
        CompletionCallback callback;
        {
            std::lock_guard lock(mutex);
            // Play or Seek may take the player's mutex between MixInto and this call and clear
            // atEnd. The player has then been moved on, and the old end is not reported.
            if (!atEnd) return;
            callback = onCompletion;
        }
        if (!callback) return;
        // A weak reference, so that a queued message does not keep a released player in memory.
        std::weak_ptr<Player> self = shared_from_this();
        mainThread->Post([alive = alive, self, callback, playerId = id] {
            if (alive.expired()) return;
            auto player = self.lock();
            if (!player) return;
            {
                // The lock ends before the callback runs, because the callback may call Play or
                // Release on this same player and the mutex is not recursive.
                std::lock_guard lock(player->mutex);
                if (player->released) return;
            }
            callback(playerId);
        });
    }

    void WaitLoaded(std::unique_lock<std::mutex>& lock) {
        loaded.wait(lock, [this] { return state != State::Loading; });
    }
};

// A single worker thread that runs jobs in the order they were pushed. The mutex guards the queue
// and both flags; wake tells the worker of work or of the stop, idle tells WaitIdle that a job has
// ended.
struct MusicPlayers::Loader {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> jobs;
    bool busy = false;
    bool stop = false;
    std::thread thread;

    // The thread is the last member, so the mutex, conditions, queue and flags it uses are built
    // before it starts.
    Loader() : thread([this] { Run(); }) {}
    ~Loader() {
        {
            std::lock_guard lock(mutex);
            stop = true;
            // Jobs not yet begun are dropped; join then waits for the one that may be running.
            jobs.clear();
        }
        wake.notify_all();
        thread.join();
    }

    void Push(std::function<void()> job) {
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
        }
        wake.notify_one();
    }

    void WaitIdle() {
        std::unique_lock lock(mutex);
        // An empty queue is not enough: the worker takes a job off the queue before running it,
        // and busy covers that time.
        idle.wait(lock, [this] { return jobs.empty() && !busy; });
    }

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stop || !jobs.empty(); });
            if (stop) return;
            auto job = std::move(jobs.front());
            jobs.pop_front();
            busy = true;
            // The job runs unlocked, so that Push on the main thread does not wait for a whole
            // file to decode.
            lock.unlock();
            job();
            lock.lock();
            busy = false;
            idle.notify_all();
        }
    }
};

namespace {

// Loader thread: opens and checks one file completely.
std::unique_ptr<AudioDecoder> OpenChecked(const std::filesystem::path& file, std::string& error, int64_t& decodedFrames) {
    // An empty error string means success. Decoding to the end leaves the decoder there, so it is
    // rewound before it is handed out. Damaged packets alone do not fail the load; they are logged
    // as a warning.
    auto decoder = AudioDecoder::OpenFile(file, error);
    if (!decoder) return nullptr;
    decodedFrames = decoder->DecodeToEnd();
    error = decoder->CheckDecodedLength(decodedFrames);
    if (error.empty() && !decoder->SeekFrames(0)) error = "cannot rewind";
    if (!error.empty()) return nullptr;
    if (decoder->DecodeErrors() > 0) {
        Log::Warning("Audio file " + file.string() + ": " + std::to_string(decoder->DecodeErrors()) +
                     " damaged packets skipped");
    }
    return decoder;
}

}  // namespace

MusicPlayers::MusicPlayers(Mixer& mixer, MessageQueue& mainThread)
    : _mixer(mixer), _mainThread(mainThread), _loader(std::make_unique<Loader>()), _alive(std::make_shared<bool>(true)) {}

MusicPlayers::~MusicPlayers() {
    // Expiring the token first turns messages already queued into no-ops. Resetting the loader
    // then joins its thread, so a running job, which uses this object, ends while the members it
    // needs still exist.
    _alive.reset();
    _loader.reset();
    for (auto& [id, player] : _players) _mixer.Remove(player);
}

int MusicPlayers::Load(std::string_view relativePath, AudioLocation location, LoadedCallback loaded) {
    auto file = ResolveAudioPath(relativePath, location);
    if (!file) return 0;
    return LoadFile(*file, std::move(loaded));
}

int MusicPlayers::LoadFile(const std::filesystem::path& file, LoadedCallback loaded) {
    auto player = std::make_shared<Player>();
    player->id = _nextId++;
    player->file = file;
    player->mainThread = &_mainThread;
    player->alive = _alive;
    // The player is registered before its job is pushed, so the returned id is known to the other
    // methods while the file is still loading.
    _players.emplace(player->id, player);

    _loader->Push([this, player, loaded = std::move(loaded), alive = std::weak_ptr<bool>(_alive)] {
        std::string error;
        int64_t decodedFrames = 0;
        auto decoder = OpenChecked(player->file, error, decodedFrames);
        const bool ok = decoder != nullptr;
        if (!ok) Log::Error("Audio load failed: " + player->file.string() + " (" + error + ")");
        // The loaded message is queued before the state changes, so whoever
        // waited for the load finds it queued.
        if (loaded) {
            _mainThread.Post([this, alive, loaded, id = player->id, ok] {
                // A player released before this message is delivered is no longer in the map, so
                // its loaded callback is skipped.
                if (alive.expired() || !_players.count(id)) return;
                loaded(id, ok);
            });
        }
        {
            std::lock_guard lock(player->mutex);
            // Release does not wait for a load. If it came first, the decoder is not stored and is
            // closed when this job ends, but the state is still set so that the load counts as
            // finished.
            if (ok && !player->released) {
                // If the decoder reports no duration, the frames counted by the check give it:
                // 72000 frames make 1500 ms.
                player->durationMs = decoder->DurationMs() >= 0 ? decoder->DurationMs() : FramesToMs(decodedFrames);
                player->decoder = std::move(decoder);
            }
            player->state = ok ? Player::State::Ready : Player::State::Failed;
        }
        player->loaded.notify_all();
    });
    return player->id;
}

std::shared_ptr<MusicPlayers::Player> MusicPlayers::Find(int id) const {
    auto it = _players.find(id);
    return it == _players.end() ? nullptr : it->second;
}

// Blocks until the load has ended, which includes the jobs queued before it. A player returned
// here has a decoder: Ready is set together with it, and Release, which drops it, also takes the
// id out of the map.
std::shared_ptr<MusicPlayers::Player> MusicPlayers::FindReady(int id) {
    auto player = Find(id);
    if (!player) return nullptr;
    std::unique_lock lock(player->mutex);
    player->WaitLoaded(lock);
    return player->state == Player::State::Ready ? player : nullptr;
}

bool MusicPlayers::Play(int id, CompletionCallback onCompletion) {
    auto player = FindReady(id);
    if (!player) return false;
    {
        std::lock_guard lock(player->mutex);
        player->onCompletion = std::move(onCompletion);
        // The decoder stands at its end after a finished run, so it is rewound here. After a pause
        // or a Seek atEnd is false, and playback goes on from the decoder's position.
        if (player->atEnd) {
            player->decoder->SeekFrames(0);
            player->atEnd = false;
        }
        // Play on a player that is already playing replaces the callback but keeps the time of its
        // first mixed samples.
        if (!player->playing) player->firstMixed.reset();
        player->playing = true;
    }
    // Called after the player's mutex is released: Mix locks the mixer and then the player, so the
    // opposite order here could deadlock.
    _mixer.Add(player);
    return true;
}

bool MusicPlayers::Pause(int id) {
    auto player = FindReady(id);
    if (!player) return false;
    // Remove waits for a block being mixed, so after it the mixer no longer reads this player.
    _mixer.Remove(player);
    std::lock_guard lock(player->mutex);
    player->playing = false;
    return true;
}

bool MusicPlayers::Seek(int id, int64_t ms) {
    auto player = FindReady(id);
    if (!player) return false;
    std::lock_guard lock(player->mutex);
    // Clearing atEnd keeps the next Play from rewinding: after a finished run, Seek to 5000 and
    // Play start from the new place, not from 0.
    player->atEnd = false;
    return player->decoder->SeekMs(ms);
}

int64_t MusicPlayers::Duration(int id) {
    auto player = FindReady(id);
    if (!player) return -1;
    std::lock_guard lock(player->mutex);
    return player->durationMs;
}

int64_t MusicPlayers::Position(int id) {
    auto player = FindReady(id);
    if (!player) return -1;
    std::lock_guard lock(player->mutex);
    return FramesToMs(player->decoder->Position());
}

// Uses Find and so does not wait; a player that is still loading answers false.
bool MusicPlayers::IsPlaying(int id) const {
    auto player = Find(id);
    if (!player) return false;
    std::lock_guard lock(player->mutex);
    return player->playing;
}

bool MusicPlayers::IsLoaded(int id) { return FindReady(id) != nullptr; }

void MusicPlayers::Release(int id) {
    auto player = Find(id);
    if (!player) return;
    // Taken out of the mixer first, before the player's own mutex is locked, which keeps the lock
    // order. The flag set below stops a completion that is already queued and tells a running load
    // to discard its decoder.
    _mixer.Remove(player);
    {
        std::lock_guard lock(player->mutex);
        player->released = true;
        player->playing = false;
        player->decoder.reset();
        player->onCompletion = nullptr;
    }
    _players.erase(id);
}

// The loads are done on return, but their loaded callbacks still wait in the main-thread queue
// until it is delivered.
void MusicPlayers::WaitForLoads() { _loader->WaitIdle(); }

std::optional<std::chrono::steady_clock::time_point> MusicPlayers::FirstMixedAt(int id) const {
    auto player = Find(id);
    if (!player) return std::nullopt;
    std::lock_guard lock(player->mutex);
    return player->firstMixed;
}

}  // namespace Vell::Engine
