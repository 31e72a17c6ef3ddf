/*
 * Feeds the mixer to an SDL device and chooses which driver that device uses. Start tries the
 * normal audio subsystem, then the dummy driver, and subscribes to added voices; Advance closes
 * the device after a silent stretch, and Resume, run by that subscription, opens it again. A
 * device id of 0 means closed, which together with _started tells suspended from stopped. Two
 * ownership flags record how SDL audio was initialised, so that Stop undoes it the same way.
 */
#include "engine/media/playback/SdlAudioOutput.h"

#include <SDL.h>

#include "engine/log/Log.h"
#include "engine/media/playback/Mixer.h"
#include "engine/media/playback/VirtualAudioOutput.h"

namespace Vell::Engine {

std::unique_ptr<AudioOutput> MakeAudioOutput(Mixer& mixer, bool headless) {
    if (headless) return std::make_unique<VirtualAudioOutput>(mixer);
    return std::make_unique<SdlAudioOutput>(mixer);
}

SdlAudioOutput::SdlAudioOutput(Mixer& mixer, int bufferFrames, double idleSeconds)
    : _mixer(mixer), _bufferFrames(bufferFrames), _idleSeconds(idleSeconds) {}

SdlAudioOutput::~SdlAudioOutput() { Stop(); }

void SdlAudioOutput::Callback(void* self, uint8_t* stream, int length) {
    auto* output = static_cast<SdlAudioOutput*>(self);
    // SDL gives the length in bytes: 4096 bytes are 512 frames of two 4-byte floats.
    output->_mixer.Mix(reinterpret_cast<float*>(stream),
                       static_cast<size_t>(length) / (sizeof(float) * kMixChannels));
}

bool SdlAudioOutput::Open() {
    SDL_AudioSpec want{};
    want.freq = kMixSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kMixChannels;
    want.samples = static_cast<Uint16>(_bufferFrames);
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The final 0 allows no change of format, so SDL converts and the callback can rely on the
    // mixer's own format.
    _device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    return _device != 0;
}

bool SdlAudioOutput::Start() {
    if (_started) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        _ownsSubsystem = true;
        if (Open()) {
            _driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "unknown";
        } else {
            Log::Warning(std::string("Audio device could not be opened (") + SDL_GetError() +
                         "); using SDL's dummy audio driver");
            // Shuts down the driver that gave no device, so that the dummy driver can be
            // initialised in its place.
            SDL_AudioQuit();
        }
    } else {
        Log::Warning(std::string("Audio could not be initialised (") + SDL_GetError() +
                     "); using SDL's dummy audio driver");
    }
    if (_device == 0) {
        if (SDL_AudioInit("dummy") != 0 || !Open()) {
            Log::Error(std::string("Dummy audio driver failed: ") + SDL_GetError() + "; audio is off");
            // The dummy driver may have been initialised before Open failed. When the subsystem is
            // owned, ReleaseSubsystems shuts it down instead.
            if (!_ownsSubsystem) SDL_AudioQuit();
            ReleaseSubsystems();
            return false;
        }
        // One of the two flags is set, not both: quitting an owned subsystem already closes the
        // audio driver, whichever one is current.
        _ownsDummyDriver = !_ownsSubsystem;
        _driver = "dummy";
    }
    Log::Info("Audio output: SDL driver " + _driver + ", " + std::to_string(kMixSampleRate) + " Hz, buffer " +
              std::to_string(_bufferFrames) + " frames");
    // SDL opens devices paused; this starts the callbacks.
    SDL_PauseAudioDevice(_device, 0);
    _started = true;
    _silentFor = 0;
    _voiceAdded = _mixer.AddVoiceAddedListener([this] { Resume(); });
    return true;
}

// The driver chosen by Start is still initialised; a device that has gone
// meanwhile is replaced by the dummy driver, as at the start.
void SdlAudioOutput::Resume() {
    _silentFor = 0;
    // With the device still open, a new voice just restarts the silence count.
    if (!_started || _device != 0) return;
    if (!Open() && _driver != "dummy") {
        Log::Warning(std::string("Audio device could not be opened again (") + SDL_GetError() +
                     "); using SDL's dummy audio driver");
        SDL_AudioQuit();
        if (SDL_AudioInit("dummy") == 0 && Open()) {
            _ownsDummyDriver = !_ownsSubsystem;
            _driver = "dummy";
        }
    }
    if (_device == 0) {
        Log::Error(std::string("Audio device could not be opened again: ") + SDL_GetError() + "; audio is off");
        Stop();
        return;
    }
    SDL_PauseAudioDevice(_device, 0);
}

void SdlAudioOutput::Advance(double seconds) {
    if (_device == 0) return;
    if (_mixer.VoiceCount() > 0) {
        _silentFor = 0;
        return;
    }
    // With an idle time of 2 seconds and frames of 0.016 seconds, the device closes after about
    // 125 silent frames in a row.
    _silentFor += seconds;
    if (_silentFor < _idleSeconds) return;
    SDL_CloseAudioDevice(_device);
    _device = 0;
}

void SdlAudioOutput::ReleaseSubsystems() {
    if (_ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (_ownsDummyDriver) SDL_AudioQuit();
    _ownsSubsystem = _ownsDummyDriver = false;
}

void SdlAudioOutput::Stop() {
    // Unsubscribed first, so that a voice added later cannot reopen the device. Closing the device
    // ends its callbacks before this object goes away.
    _voiceAdded.Dispose();
    _started = false;
    if (_device != 0) {
        SDL_CloseAudioDevice(_device);
        _device = 0;
    }
    ReleaseSubsystems();
}

}  // namespace Vell::Engine
