#pragma once
// Several inputs as one: every period starts and stops them all, and reading
// takes what the first input with samples has (queued recordings before the
// microphone, so a script's recording is heard even with a microphone open).
#include <vector>

#include "engine/media/capture/AudioInput.h"

namespace Vell::Engine::Media {

class MergedAudioInput : public IAudioInput {
public:
    // The inputs must outlive this one.
    explicit MergedAudioInput(std::vector<IAudioInput*> inputs) : _inputs(std::move(inputs)) {}

    // True when at least one input could start.
    bool Start() override;
    std::size_t Read(std::span<int16_t> out) override;
    void Stop() override;
    bool Exhausted() const override;
    std::string Describe() const override;

private:
    std::vector<IAudioInput*> _inputs;
};

}  // namespace Vell::Engine::Media
