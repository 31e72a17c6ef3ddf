#pragma once
// The learner's microphone through SDL2 capture, converted by SDL to 16 kHz
// mono 16-bit. The device opens on the first Start() and is paused between
// periods; a device that cannot be opened is logged and the period is silent.
// Construction and destruction belong to the main thread (they start and stop
// SDL's audio subsystem); Start, Stop, Read and Exhausted may then be called
// from one other thread, the recogniser's worker.
#include <deque>
#include <mutex>
#include <string>

#include "engine/media/capture/AudioInput.h"

namespace Vell::Engine::Media {

class MicrophoneInput : public IAudioInput {
public:
    // deviceName empty: the system's default capture device.
    explicit MicrophoneInput(std::string deviceName = {});
    ~MicrophoneInput() override;
    MicrophoneInput(const MicrophoneInput&) = delete;
    MicrophoneInput& operator=(const MicrophoneInput&) = delete;

    bool Start() override;
    std::size_t Read(std::span<int16_t> out) override;
    void Stop() override;
    bool Exhausted() const override;
    std::string Describe() const override;

private:
    static void Callback(void* self, uint8_t* stream, int length);
    bool Open();

    std::string _deviceName;
    bool _sdlAudioStarted = false;
    std::string _initError;  // when the subsystem did not start
    uint32_t _device = 0;  // SDL_AudioDeviceID
    mutable std::mutex _mutex;
    bool _running = false;
    std::deque<int16_t> _buffer;  // bounded: oldest samples are dropped past a minute
};

}  // namespace Vell::Engine::Media
