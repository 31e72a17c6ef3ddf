/*
 * Moves captured samples from SDL's audio thread to a reader through a locked queue. Start empties
 * the queue, opens the device if needed and unpauses it; Callback then appends blocks while
 * _running is set, and Read takes them from the front. Stop pauses the device but keeps the queue,
 * so the reader can drain it until Exhausted reports true.
 */
#include "engine/media/capture/MicrophoneInput.h"

#include <SDL.h>

#include <algorithm>

#include "engine/log/Log.h"

namespace Vell::Engine::Media {
namespace {
// One minute of sound: 16000 * 60 = 960000 samples.
constexpr std::size_t MaxBufferedSamples = static_cast<std::size_t>(CaptureSampleRate) * 60;
}

MicrophoneInput::MicrophoneInput(std::string deviceName) : _deviceName(std::move(deviceName)) {
    // SDL's subsystem start and stop keep unguarded counts shared with the
    // window and the audio output: they stay on the owner's (main) thread.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        _sdlAudioStarted = true;
    } else {
        _initError = SDL_GetError();
    }
}

MicrophoneInput::~MicrophoneInput() {
    // Closed before the members are destroyed, because Callback uses the mutex and buffer through
    // this.
    if (_device != 0) SDL_CloseAudioDevice(_device);
    if (_sdlAudioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string MicrophoneInput::Describe() const {
    return _deviceName.empty() ? std::string("microphone") : "microphone " + _deviceName;
}

bool MicrophoneInput::Open() {
    // A failed open leaves _device at 0, so the next Start tries again.
    if (_device != 0) return true;
    if (!_sdlAudioStarted) {
        Log::Error("Microphone: audio system unavailable: " + _initError);
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = CaptureSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &MicrophoneInput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts whatever the device delivers.
    _device = SDL_OpenAudioDevice(_deviceName.empty() ? nullptr : _deviceName.c_str(), 1, &want, &have, 0);
    if (_device == 0) {
        Log::Error("Microphone: cannot open capture device " + Describe() + ": " + SDL_GetError());
        return false;
    }
    Log::Info("Microphone: capture device opened (" + Describe() + ")");
    return true;
}

bool MicrophoneInput::Start() {
    {
        std::lock_guard lock(_mutex);
        _buffer.clear();
        // Cleared before Open, so that a failed start reads as exhausted and offers no samples
        // from the previous period.
        _running = false;
    }
    if (!Open()) return false;
    {
        std::lock_guard lock(_mutex);
        // Set before the device is unpaused, or Callback could drop the first block.
        _running = true;
    }
    SDL_PauseAudioDevice(_device, 0);
    return true;
}

void MicrophoneInput::Stop() {
    // Paused before _mutex is taken: SDL locks the device both here and around Callback, which
    // itself waits for _mutex, so holding it here could deadlock.
    if (_device != 0) SDL_PauseAudioDevice(_device, 1);
    std::lock_guard lock(_mutex);
    _running = false;
}

std::size_t MicrophoneInput::Read(std::span<int16_t> out) {
    std::lock_guard lock(_mutex);
    const std::size_t n = std::min(out.size(), _buffer.size());
    std::copy_n(_buffer.begin(), n, out.begin());
    _buffer.erase(_buffer.begin(), _buffer.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

bool MicrophoneInput::Exhausted() const {
    std::lock_guard lock(_mutex);
    return !_running && _buffer.empty();
}

void MicrophoneInput::Callback(void* self, uint8_t* stream, int length) {
    auto* input = static_cast<MicrophoneInput*>(self);
    const auto* samples = reinterpret_cast<const int16_t*>(stream);
    // length counts bytes: 2048 bytes are 1024 samples.
    const auto count = static_cast<std::size_t>(length) / sizeof(int16_t);
    std::lock_guard lock(input->_mutex);
    if (!input->_running) return;
    input->_buffer.insert(input->_buffer.end(), samples, samples + count);
    if (input->_buffer.size() > MaxBufferedSamples) {
        // With 960000 samples held, a block of 1024 pushes out the 1024 oldest.
        input->_buffer.erase(input->_buffer.begin(),
                             input->_buffer.begin() + static_cast<std::ptrdiff_t>(input->_buffer.size() - MaxBufferedSamples));
    }
}

}  // namespace Vell::Engine::Media
