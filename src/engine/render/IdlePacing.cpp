/*
 * Adds up quiet seconds frame by frame and picks the frame rate from the total; NoteInput marks
 * activity that the next NoteFrame consumes.
 */
#include "engine/render/IdlePacing.h"

namespace Vell::Engine {

void IdlePacing::NoteInput(const InputEvent& event) {
    _inputThisFrame = true;
    if (event.type == InputEventType::PointerDown) ++_pointersHeld;
    // The guard keeps an unmatched release from taking the count below zero.
    if (event.type == InputEventType::PointerUp && _pointersHeld > 0) --_pointersHeld;
    // The window lost: a release there never comes back to us.
    if (event.type == InputEventType::ApplicationPause) _pointersHeld = 0;
}

void IdlePacing::NoteFrame(double seconds, double changedFraction, bool soundPlaying) {
    const bool busy = _inputThisFrame || _pointersHeld > 0 || soundPlaying || _workRunning ||
                      changedFraction > _settings.smallChangeFraction;
    _inputThisFrame = false;
    // One busy frame restarts the count; negative times add nothing.
    _quietFor = busy ? 0 : _quietFor + (seconds > 0 ? seconds : 0);
}

double IdlePacing::FramesPerSecond() const {
    return Idle() ? _settings.idleFramesPerSecond : _settings.activeFramesPerSecond;
}

}  // namespace Vell::Engine
