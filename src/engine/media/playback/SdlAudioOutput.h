#pragma once
// Plays the mixer through an SDL2 audio device (48 kHz stereo float; SDL
// converts if the device wants something else). When no device opens, it logs
// why and falls back to SDL's dummy driver, which consumes audio in real time
// without a sound card. The device thread calls Mixer::Mix.
//
// Idle suspension: once the mixer has held no voice for idleSeconds of frame
// time (counted by Advance), the device is closed, so that its thread stops
// waking the process; SDL's own pause would keep that thread running. The
// device had been playing silence for that long, so closing it makes no
// click. The next voice added to the mixer opens it again at once, inside
// Mixer::Add, before any of the voice is mixed, so no start of a sound is
// lost. Start, Stop, Advance and the reopening run on the main thread.
#include <cstdint>
#include <string>

#include "engine/media/playback/AudioOutput.h"
#include "engine/rx/Subscription.h"

namespace Vell::Engine {

class SdlAudioOutput : public AudioOutput {
public:
    static constexpr double kDefaultIdleSeconds = 2.0;

    explicit SdlAudioOutput(Mixer& mixer, int bufferFrames = 512, double idleSeconds = kDefaultIdleSeconds);
    ~SdlAudioOutput() override;

    bool Start() override;
    void Stop() override;
    // Counts the time the mixer has been silent; suspends the device when idle.
    void Advance(double seconds) override;
    std::string Name() const override { return _driver; }
    bool UsingDummyDriver() const { return _driver == "dummy"; }
    int BufferFrames() const { return _bufferFrames; }
    // Started, and its device closed for want of anything to play.
    bool Suspended() const { return _started && _device == 0; }

private:
    bool Open();
    bool OpenWithFallback();
    void Resume();
    void ReleaseSubsystems();
    static void Callback(void* self, uint8_t* stream, int length);

    Mixer& _mixer;
    int _bufferFrames;
    double _idleSeconds;
    double _silentFor = 0;
    bool _started = false;  // between a successful Start and Stop
    uint32_t _device = 0;
    bool _ownsSubsystem = false;  // SDL_InitSubSystem succeeded
    bool _ownsDummyDriver = false;  // SDL_AudioInit("dummy") was called directly
    std::string _driver;
    Rx::Subscription _voiceAdded;
};

}  // namespace Vell::Engine
