#pragma once
// The window loop's frame rate: the full rate while the learner is doing
// something or the screen is moving, a lower one once all is quiet. Quiet
// means, for a while: no input, nothing held down (a held talk button is
// activity however still the pointer is), no frame that changed more than
// a small part of the screen (a fade, a slide or a camera pan keeps the
// full rate; a glowing monitor or a blinking caret does not), no sound
// playing (words lit as a line is spoken keep step with it) and no work
// running that moves on once a frame.
// Fed once per frame; it keeps no clock of its own.
#include "engine/core/InputEvent.h"

namespace Vell::Engine {

struct IdlePacingSettings {
    double activeFramesPerSecond = 60;
    double idleFramesPerSecond = 20;
    double quietSeconds = 1.0;         // how long all must be quiet before the rate drops
    double smallChangeFraction = 0.1;  // of the screen's pixels painted in one frame
};

class IdlePacing {
public:
    explicit IdlePacing(IdlePacingSettings settings = {}) : _settings(settings) {}

    // Every input event of the frame, before NoteFrame.
    void NoteInput(const InputEvent& event);
    // The frame just shown: the seconds it stood for, the part of the
    // screen it changed (0 for a frame left as it was, 1 when unknown) and
    // whether any sound is playing.
    void NoteFrame(double seconds, double changedFraction, bool soundPlaying = false);

    // Work that moves on once a frame (a content update fetching file after
    // file) keeps the full rate while it runs, however little it shows.
    void SetWorkRunning(bool running) { _workRunning = running; }

    // The rate for the frames to come.
    double FramesPerSecond() const;
    bool Idle() const { return _quietFor >= _settings.quietSeconds; }

private:
    IdlePacingSettings _settings;
    bool _inputThisFrame = false;
    bool _workRunning = false;
    int _pointersHeld = 0;
    double _quietFor = 0;
};

}  // namespace Vell::Engine
