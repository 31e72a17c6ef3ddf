/*
 * Plays dialogue lines through a small set of loaded players, effects through a sound pool and
 * silences as timed waits. Preload queues a line in audioFiles and LoadDialogue turns it into a
 * player id in preloadedFiles. Play looks the path up there, and PlaybackFinishedCallback
 * publishes AudioFinishedPlayingEvent, frees an older player and loads the next line. Initialise
 * must come before effects are preloaded, because it makes the pool, and a line must be loaded
 * before it can play. Words in the path (Dialogue, Silence, FX, BGM, DLC) decide how it is
 * handled.
 */
#include "services/audio/AudioEngineNative.h"

#include <cmath>
#include <filesystem>

#include "engine/log/Log.h"
#include "engine/media/playback/AudioSystem.h"
#include "engine/media/playback/SoundPool.h"
#include "engine/storage/Resources.h"
#include "services/audio/AudioText.h"
#include "services/events/AudioEvents.h"
#include "services/events/EventController.h"

namespace Vell::Controllers {

using Engine::AudioLocation;
using Engine::Log;

namespace {
// No extension here: Preload adds fileExt for the load, and fxFiles keeps the bare path, which is
// what Play compares with.
const char* const kPreloadedEffects[] = {"Audio/SFX/AudioFX_ID1", "Audio/SFX/AudioFX_ID2", "Audio/SFX/AudioFX_ID3",
                                         "Audio/SFX/AudioFX_ID4", "Audio/SFX/AudioFX_ID5", "Audio/SFX/AudioFX_ID6"};
}  // namespace

AudioEngineNative::AudioEngineNative(Events::EventController& bus, Engine::AudioSystem& audio)
    : _bus(bus), _audio(audio) {}

AudioEngineNative::~AudioEngineNative() {
    // Players must not outlive the callbacks that point at this engine.
    if (_initialised) Shutdown();
}

void AudioEngineNative::OnDestroy() {
    // Shutdown clears _initialised, so the destructor that runs later does not shut the engine
    // down a second time.
    if (!_initialised) return;
    Log::Info("AudioEngineNative: application quit, shutting down");
    Shutdown();
}

void AudioEngineNative::Initialise() {
    Log::Info("AudioEngineNative Initialise()");
    audioFiles.clear();
    preloadedFiles.clear();
    fxFiles.clear();
    _soundPool = std::make_unique<Engine::SoundPool>(_audio.GetMixer(), kSoundPoolStreams);
    _initialised = true;
    // Needs the pool made above: without it Preload returns before loading an effect.
    for (const char* effect : kPreloadedEffects) Preload(effect);
}

// Clip paths come from content (also downloaded content): one that would
// leave its folder is refused before anything else looks at it.
bool AudioEngineNative::Refused(const std::string& path) {
    if (Engine::Resources::IsSafeRelativePath(path)) return false;
    Log::Error("Refused audio path that leaves its folder: " + path);
    return true;
}

// An effect is loaded at once, a dialogue line joins the queue. Id 0 belongs to no player, so
// after a preload the current-dialogue calls do nothing until the next Play. With dialoguesPlayed
// back at 0, the next new line to finish releases no player.
void AudioEngineNative::Preload(const std::string& path) {
    currentDialogueID = 0;
    dialoguesPlayed = 0;
    if (Refused(path)) return;
    // A silence path such as "Audio/Dialogue/Silence_2seconds" also contains "Dialogue"; the
    // second test keeps it out of the queue, and having no "FX" it leaves at the next check.
    if (!Contains(path, "Dialogue") || Contains(path, "Silence")) {
        // Music and silences are never loaded.
        if (Contains(path, "BGM") || !Contains(path, "FX")) return;
        if (!_soundPool) return;
        const int id = _soundPool->Load(path + fileExt, AudioLocation::Packaged);
        // An id below 1 is a failed load. It is not recorded, so a later Play of this effect finds
        // no match and stays silent.
        if (id < 1) return;
        fxFiles[id] = path;
        Log::Info("Preloaded FX: " + path + ", fileID " + std::to_string(id));
        return;
    }
    audioFiles.push_back(path);
    if (static_cast<int>(preloadedFiles.size()) >= MAX_PLAYER_COUNT) return;  // waits in the queue
    // Loads the oldest waiting line, which need not be the one just added, so lines are loaded in
    // the order they were preloaded.
    std::string next = audioFiles.front();
    audioFiles.pop_front();
    LoadDialogue(next);
    LogPreloadedFiles("Initial preloadedFiles dict contents: ");
}

// Makes a player for one line and records its id. A missing file is only logged and takes no slot;
// the failure shows later, when Play cannot find the path. playersLoaded counts the load calls
// made, successfullyLoadedFiles the loads that reported ok.
void AudioEngineNative::LoadDialogue(const std::string& path) {
    int id = 0;
    Engine::MusicPlayers& players = _audio.Players();
    auto loaded = [this](int, bool ok) {
        if (ok) ++successfullyLoadedFiles;
    };
    if (Contains(path, "DLC")) {
        const size_t at = path.find("DLC/");
        // The persistent folder is addressed without the part up to "DLC/":
        // "Audio/DLC/Dialogue/a1" has it at 6, so the text from 10 on gives "Dialogue/a1.m4a".
        const std::string relative = (at == std::string::npos ? std::string() : path.substr(at + 4)) + fileExt;
        if (auto file = Engine::ResolveAudioPath(relative, AudioLocation::Persistent)) {
            // With an error_code the file check does not throw; a path that cannot be examined
            // counts as missing.
            std::error_code error;
            if (!std::filesystem::is_regular_file(*file, error)) {
                Log::Warning("(DLC) File does not exist. Load failed: " + file->string());
            } else {
                id = players.Load(relative, AudioLocation::Persistent, loaded);
                ++playersLoaded;
            }
        }
    } else if (auto file = Engine::ResolveAudioPath(path + fileExt, AudioLocation::Packaged)) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(*file, error)) {
            Log::Warning("File does not exist. Load failed: " + path + fileExt);
        } else {
            id = players.Load(path + fileExt, AudioLocation::Packaged, loaded);
            ++playersLoaded;
        }
    }
    // Only positive ids are stored, which lets FindDialogue use 0 for "not loaded".
    if (id > 0) preloadedFiles[id] = path;
    Log::Info("Load dialogue: " + path + ", fileID " + std::to_string(id));
}

// Searches loaded lines only; one still waiting in audioFiles gives 0. If a path was loaded twice,
// the lowest id wins, as the map is ordered by id.
int AudioEngineNative::FindDialogue(const std::string& path) const {
    for (const auto& [id, loadedPath] : preloadedFiles) {
        if (loadedPath == path) return id;
    }
    return 0;
}

void AudioEngineNative::StartPlayer(int id) {
    // The player may report after this component is gone. The weak reference is tested first, so
    // that the callback does not touch a destroyed engine.
    Engine::Weak<Engine::Component> self(this);
    _audio.Players().Play(id, [this, self](int fileID) {
        if (self) PlaybackFinishedCallback(fileID);
    });
}

bool AudioEngineNative::Play(const std::string& path) {
    if (Refused(path)) return true;
    if (Contains(path, "Dialogue")) {
        if (Contains(path, "Silence")) {
            auto seconds = ParseSilenceSeconds(path);
            if (!seconds) Log::Warning("Could not parse input string");
            // An unreadable length becomes a wait of 0 seconds, so the finished event still comes
            // and the conversation goes on.
            StartTask(Silence(seconds.value_or(0.0)), "Silence");
            return false;
        }
        const int id = FindDialogue(path);
        if (id == 0) {
            Log::Warning("Play error: could not find file " + path + " in dictionary");
            return true;
        }
        if (!_audio.Players().IsLoaded(id)) {
            // The file was there but did not decode (damaged, truncated, not audio).
            Log::Warning("Play error: file " + path + " could not be loaded, fileID " + std::to_string(id));
            return true;
        }
        // Set only after the checks above, so a failed Play leaves the earlier line current.
        currentDialogueID = id;
        Log::Info("Play dialogue: " + path + ", fileID " + std::to_string(id));
        StartPlayer(id);
        return false;
    }
    if (Contains(path, "FX")) {
        for (const auto& [id, effect] : fxFiles) {
            if (effect == path) {
                // fxFiles has entries only while the pool exists, as Preload needs the pool to add
                // one and Shutdown drops both. That is why the pointer is not tested here.
                _soundPool->Play(id, 1.0f, -1.0f, 1, 0, 1.0f);
                break;
            }
        }
        return false;  // an effect that was not preloaded plays nothing
    }
    return false;  // background music and anything else
}

Engine::Task AudioEngineNative::Silence(double seconds) {
    co_await Engine::WaitForSeconds{seconds};
    _bus.Publish(Events::AudioFinishedPlayingEvent());
}

// Keeps the line that just finished loaded and frees the one that finished before it. With players
// 1, 2, 3 loaded and a fourth line queued: when 1 ends, dialoguesPlayed becomes 1 and nothing is
// freed; when 2 ends, it becomes 2, player 1 is released and the queued line is loaded.
void AudioEngineNative::PlaybackFinishedCallback(int fileID) {
    Log::Info("PlaybackFinishedCallback: fileID " + std::to_string(fileID) +
              "lastFileIDPlayed: " + std::to_string(lastFileIDPlayed));
    _bus.Publish(Events::AudioFinishedPlayingEvent());
    // A line that is played again and ends twice in a row does not count as a new one, so its
    // player is not released.
    if (fileID != lastFileIDPlayed) {
        ++dialoguesPlayed;
        auto last = preloadedFiles.find(lastFileIDPlayed);
        if (dialoguesPlayed > 1 && last != preloadedFiles.end()) {
            // Copied first, because erase makes the iterator invalid and the log line below still
            // needs both values.
            const std::string path = last->second;
            const int id = last->first;
            _audio.Players().Release(id);
            preloadedFiles.erase(last);
            Log::Info("Released player: " + path + " ID " + std::to_string(id));
            ++playersReleased;
            if (!audioFiles.empty()) {
                std::string next = audioFiles.front();
                audioFiles.pop_front();
                LoadDialogue(next);
            }
            LogPreloadedFiles("preloaded dict contents after remove old, load next: ");
        }
    }
    lastFileIDPlayed = fileID;
    Log::Info("playersLoaded: " + std::to_string(playersLoaded) + " playersReleased: " + std::to_string(playersReleased));
}

void AudioEngineNative::Stop(const std::string& path) {
    Log::Info("Stop: " + path);
    const int id = FindDialogue(path);
    if (id == 0) {
        Log::Warning("Stop error: could not find file " + path + " in dictionary");
        return;
    }
    // The player is rewound and paused but not released, so the line can be played again without a
    // new preload.
    _audio.Players().Seek(id, 0);
    _audio.Players().Pause(id);
}

void AudioEngineNative::Pause(const std::string& path) {
    const int id = FindDialogue(path);
    if (id == 0) {
        Log::Warning("Pause error: could not find file " + path + " in dictionary");
        return;
    }
    Log::Info("Pause: fileID " + std::to_string(id));
    _audio.Players().Pause(id);
}

// Goes through Play, so a dialogue line becomes the current one again, while a silence path starts
// a new full wait.
void AudioEngineNative::Resume(const std::string& path) { Play(path); }

void AudioEngineNative::PlayCurrentDialogue() {
    // Not found before the first Play and after a preload or an unload; the call then does
    // nothing.
    auto current = preloadedFiles.find(currentDialogueID);
    if (current == preloadedFiles.end() || current->second.empty()) return;
    Log::Info("PlayCurrentDialogue, path: " + current->second);
    StartPlayer(current->first);
}

void AudioEngineNative::PauseCurrentDialogue() {
    auto current = preloadedFiles.find(currentDialogueID);
    if (current == preloadedFiles.end() || current->second.empty()) return;
    Log::Info("PauseCurrentDialogue, path: " + current->second);
    _audio.Players().Pause(current->first);
}

void AudioEngineNative::JumpTo(float seconds) {
    Log::Info("JumpTo: " + FormatSeconds(seconds) + " secs");
    auto current = preloadedFiles.find(currentDialogueID);
    if (current == preloadedFiles.end() || current->second.empty()) return;
    // Whole seconds only: 2.7 s goes to 2000 ms.
    const double whole = std::isfinite(seconds) ? std::trunc(static_cast<double>(seconds)) : 0.0;
    _audio.Players().Seek(current->first, static_cast<int64_t>(whole) * 1000);
}

float AudioEngineNative::GetAudioFileLength(const std::string& path) {
    if (Contains(path, "FX") || Contains(path, "Silence")) return 0.0f;
    const int id = FindDialogue(path);
    if (id == 0) {
        Log::Warning("GetAudioFileLength error: could not find file " + path + " in dictionary");
        return 0.0f;
    }
    const int64_t ms = _audio.Players().Duration(id);
    // A negative duration is reported as 0; 3990 ms becomes 3.99.
    return ms < 0 ? 0.0f : static_cast<float>(static_cast<double>(ms) / 1000.0);
}

// Frees the loaded lines and forgets the queued ones; effects stay in the pool. The players are
// released before the map is cleared, since it holds their only ids here.
void AudioEngineNative::UnloadDialogueAudio() {
    Log::Info("UnloadDialogueAudio");
    for (const auto& [id, path] : preloadedFiles) {
        _audio.Players().Release(id);
        Log::Info("Released player: " + path);
        ++playersReleased;
    }
    audioFiles.clear();
    preloadedFiles.clear();
    LogPreloadedFiles("After unload, preloadedFiles dict contents: ");
    // -1 matches no player, so the first line to finish after this has no predecessor to release.
    lastFileIDPlayed = -1;
    dialoguesPlayed = 0;
    Log::Info("Unload complete");
    Log::Info("playersLoaded: " + std::to_string(playersLoaded) + " playersReleased: " + std::to_string(playersReleased));
}

void AudioEngineNative::Shutdown() {
    Log::Info("AudioEngineNative Shutdown()");
    UnloadDialogueAudio();
    if (_soundPool) {
        // The effects are unloaded while the pool still exists; after the reset there is nothing
        // to call.
        for (const auto& [id, path] : fxFiles) {
            _soundPool->Unload(id);
            Log::Info("Released FX: " + path);
        }
        _soundPool->Release();
        _soundPool.reset();
    }
    fxFiles.clear();
    _initialised = false;
}

void AudioEngineNative::SetAudioFileLengths(const std::string& path) { Log::Info("Debug: SetAudioFileLengths " + path); }

void AudioEngineNative::DebugEngine() {
    Log::Info("Debug: " + std::to_string(preloadedFiles.size()) + " dialogue players, " +
              std::to_string(audioFiles.size()) + " queued, " + std::to_string(fxFiles.size()) + " effects, " +
              std::to_string(successfullyLoadedFiles) + " files loaded");
}

void AudioEngineNative::LogPreloadedFiles(const std::string& heading) const {
    Log::Info(heading);
    for (const auto& [id, path] : preloadedFiles) Log::Info("Key: " + std::to_string(id) + " Value: " + path);
}

}  // namespace Vell::Controllers
