#pragma once
// Plays the mixer through an SDL2 audio device (48 kHz stereo float; SDL
// converts if the device wants something else). When no device opens, it logs
// why and falls back to SDL's dummy driver, which consumes audio in real time
// without a sound card. The device thread calls Mixer::Mix.
#include <cstdint>
#include <string>

#include "engine/media/playback/AudioOutput.h"

namespace Vell::Engine {

class SdlAudioOutput : public AudioOutput {
public:
    explicit SdlAudioOutput(Mixer& mixer, int bufferFrames = 512);
    ~SdlAudioOutput() override;

    bool Start() override;
    void Stop() override;
    void Advance(double) override {}
    std::string Name() const override { return _driver; }
    bool UsingDummyDriver() const { return _driver == "dummy"; }
    int BufferFrames() const { return _bufferFrames; }

private:
    bool Open();
    static void Callback(void* self, uint8_t* stream, int length);

    Mixer& _mixer;
    int _bufferFrames;
    uint32_t _device = 0;
    bool _ownsSubsystem = false;  // SDL_InitSubSystem succeeded
    bool _ownsDummyDriver = false;  // SDL_AudioInit("dummy") was called directly
    std::string _driver;
};

}  // namespace Vell::Engine
