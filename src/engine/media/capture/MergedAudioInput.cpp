/*
 * Forwards calls to an ordered list of inputs, whose order sets the reading priority; samples are
 * not mixed.
 */
#include "engine/media/capture/MergedAudioInput.h"

namespace Vell::Engine::Media {

bool MergedAudioInput::Start() {
    bool any = false;
    // Start() stands left of ||, so that an earlier success doesn't skip the remaining inputs.
    for (IAudioInput* input : _inputs) any = input->Start() || any;
    return any;
}

std::size_t MergedAudioInput::Read(std::span<int16_t> out) {
    for (IAudioInput* input : _inputs) {
        // One input serves a read, so it may return fewer samples than fit even if a later input
        // has more.
        if (const std::size_t n = input->Read(out); n > 0) return n;
    }
    return 0;
}

void MergedAudioInput::Stop() {
    for (IAudioInput* input : _inputs) input->Stop();
}

bool MergedAudioInput::Exhausted() const {
    for (const IAudioInput* input : _inputs) {
        if (!input->Exhausted()) return false;
    }
    return true;
}

std::string MergedAudioInput::Describe() const {
    std::string text;
    for (const IAudioInput* input : _inputs) text += (text.empty() ? "" : " + ") + input->Describe();
    return text;
}

}  // namespace Vell::Engine::Media
