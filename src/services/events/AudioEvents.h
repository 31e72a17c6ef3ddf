#pragma once
// Audio requests to the audio service and its finished notice.
//
// AudioClipName() applies the event's path rule when read: a name that starts
// with one of the event's known folders is used unchanged, any other name is
// prefixed with the event's default folder. The stored name is not changed
// (StoredClipName). A bare name means a dialogue clip everywhere except in
// StopAudioEvent, where it means background music.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "services/events/GameEvent.h"

namespace Vell::Events {

// The name unchanged when it starts with one of the prefixes, else prefixed with fallback.
std::string ApplyAudioPathRule(std::string_view name, std::initializer_list<std::string_view> keep,
                               std::string_view fallback);

class AudioClipEvent : public GameEvent {
public:
    const std::string& StoredClipName() const { return _audioClipName; }

protected:
    explicit AudioClipEvent(std::string audioClipName) : _audioClipName(std::move(audioClipName)) {}
    std::string _audioClipName;
};

// The handler writes the clip's length (seconds) into AudioLength before playing.
class PlayAudioEvent : public AudioClipEvent {
public:
    explicit PlayAudioEvent(std::string audioClipName, float audioLength = 0)
        : AudioClipEvent(std::move(audioClipName)), _audioLength(audioLength) {}
    std::string AudioClipName() const;
    float AudioLength() const { return _audioLength; }
    void SetAudioLength(float seconds) { _audioLength = seconds; }

private:
    float _audioLength;
};

class PreloadAudioEvent : public AudioClipEvent {
public:
    explicit PreloadAudioEvent(std::string audioClipName) : AudioClipEvent(std::move(audioClipName)) {}
    std::string AudioClipName() const;
};

class StopAudioEvent : public AudioClipEvent {
public:
    explicit StopAudioEvent(std::string audioClipName) : AudioClipEvent(std::move(audioClipName)) {}
    std::string AudioClipName() const;
};

class PauseAudioEvent : public AudioClipEvent {
public:
    explicit PauseAudioEvent(std::string audioClipName) : AudioClipEvent(std::move(audioClipName)) {}
    std::string AudioClipName() const;
};

class ResumeAudioEvent : public AudioClipEvent {
public:
    explicit ResumeAudioEvent(std::string audioClipName) : AudioClipEvent(std::move(audioClipName)) {}
    std::string AudioClipName() const;
};

class PauseCurrentDialogueEvent : public GameEvent {};
class PlayCurrentDialogueEvent : public GameEvent {};
class UnloadDialogueAudioEvent : public GameEvent {};
class AudioFinishedPlayingEvent : public GameEvent {};

// Move the current dialogue line's playback to JumpTime seconds.
class JumpToTimeEvent : public GameEvent {
public:
    explicit JumpToTimeEvent(float time) : _jumpTime(time) {}
    float JumpTime() const { return _jumpTime; }

private:
    float _jumpTime;
};

}  // namespace Vell::Events
