/*
 * Turns the clip name stored in an event into the path the audio service works with, each time it
 * is read. The events share one rule and differ only in the folders they accept and the one they
 * add.
 */
#include "services/events/AudioEvents.h"

namespace Vell::Events {

namespace {
constexpr std::string_view Dialogue = "Audio/Dialogue/";
constexpr std::string_view Dlc = "Audio/DLC/";
constexpr std::string_view Sfx = "Audio/SFX/";
constexpr std::string_view Bgm = "Audio/BGM/";
}  // namespace

// With Dialogue as fallback, "a1" becomes "Audio/Dialogue/a1", while "Audio/SFX/a1" stays as it is
// if Sfx is in keep. Only the start of the name counts, and case matters.
std::string ApplyAudioPathRule(std::string_view name, std::initializer_list<std::string_view> keep,
                               std::string_view fallback) {
    for (std::string_view prefix : keep) {
        if (name.starts_with(prefix)) return std::string(name);
    }
    std::string result(fallback);
    result += name;
    return result;
}

std::string PlayAudioEvent::AudioClipName() const {
    return ApplyAudioPathRule(_audioClipName, {Dialogue, Dlc, Sfx}, Dialogue);
}

std::string PreloadAudioEvent::AudioClipName() const {
    return ApplyAudioPathRule(_audioClipName, {Dialogue, Bgm, Dlc, Sfx}, Dialogue);
}

std::string StopAudioEvent::AudioClipName() const {
    return ApplyAudioPathRule(_audioClipName, {Bgm, Dlc}, Bgm);
}

std::string PauseAudioEvent::AudioClipName() const {
    return ApplyAudioPathRule(_audioClipName, {Dialogue, Dlc, Bgm}, Dialogue);
}

std::string ResumeAudioEvent::AudioClipName() const {
    return ApplyAudioPathRule(_audioClipName, {Dialogue, Dlc, Bgm}, Dialogue);
}

}  // namespace Vell::Events
