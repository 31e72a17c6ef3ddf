/*
 * Delivers queued clips one capture period at a time, using two queues under one mutex: _next
 * collects clips between periods, and Start moves them to _current, which Read drains.
 */
#include "engine/media/capture/QueuedAudioInput.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/media/capture/WavFile.h"

namespace Vell::Engine::Media {

void QueuedAudioInput::Enqueue(std::vector<int16_t> samples) {
    std::lock_guard lock(_mutex);
    // A clip added while running is heard in the current period; otherwise it waits for the next
    // Start.
    if (_running) {
        _current.insert(_current.end(), samples.begin(), samples.end());
    } else {
        _next.insert(_next.end(), samples.begin(), samples.end());
    }
}

bool QueuedAudioInput::EnqueueWavFile(const std::string& path) {
    WavDecodeResult wav = ReadWavFile(path);
    if (!wav.ok) {
        Log::Error("Audio input: cannot use recording: " + wav.error);
        return false;
    }
    // The file is read before Enqueue takes the lock, so a reader isn't held up by file access.
    Enqueue(std::move(wav.samples));
    return true;
}

bool QueuedAudioInput::Start() {
    std::lock_guard lock(_mutex);
    _running = true;
    // Whatever the previous period left unread belonged to it, not to this one.
    _current.assign(_next.begin(), _next.end());
    _next.clear();
    return true;
}

std::size_t QueuedAudioInput::Read(std::span<int16_t> out) {
    std::lock_guard lock(_mutex);
    const std::size_t n = std::min(out.size(), _current.size());
    std::copy_n(_current.begin(), n, out.begin());
    _current.erase(_current.begin(), _current.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

void QueuedAudioInput::Stop() {
    std::lock_guard lock(_mutex);
    _running = false;
}

bool QueuedAudioInput::Exhausted() const {
    std::lock_guard lock(_mutex);
    // An empty queue isn't the end while running, since Enqueue may still add to it.
    return !_running && _current.empty();
}

std::size_t QueuedAudioInput::PendingSamples() const {
    std::lock_guard lock(_mutex);
    // Excludes what Start has already moved to _current.
    return _next.size();
}

}  // namespace Vell::Engine::Media
