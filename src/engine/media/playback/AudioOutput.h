#pragma once
// Where the mixer's sound goes. The frame loop owns one output and calls
// Advance(frameSeconds) once per frame on the main thread: the virtual output
// mixes exactly that much audio there (so completions follow game time); a
// device output mixes on its own thread and ignores Advance.
#include <memory>
#include <string>

namespace Vell::Engine {

class Mixer;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual void Advance(double seconds) = 0;
    virtual std::string Name() const = 0;
};

// The virtual output for headless runs, else the SDL device output (which
// falls back to SDL's dummy driver on its own).
std::unique_ptr<AudioOutput> MakeAudioOutput(Mixer& mixer, bool headless);

}  // namespace Vell::Engine
