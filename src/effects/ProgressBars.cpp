/*
 * Moves sliders by the frame time, one down as a countdown and one up beside playing audio. The
 * slider's own value is the only counter, so setting it from elsewhere moves the time.
 */
#include "effects/ProgressBars.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "services/events/Events.h"

namespace Vell::UI {

void AutoFillProgressBar::Update() {
    // Counts only while the slider shows, so that reaching 0 is reported once.
    if (!_slider || !_slider->Owner().ActiveInHierarchy()) return;
    _slider->SetValue(_slider->Value() - static_cast<float>(GetWorld().Clock().DeltaTime()));
    if (_slider->Value() > 0) return;
    // Hidden before the event is raised, so a listener that refills and shows the slider again is
    // not overruled.
    _slider->Owner().SetActive(false);
    _onSliderReachedZero.Invoke(0);
}

void AutoFillProgressBar::Reset() {
    if (!_slider) {
        Engine::Log::Warning("AutoFillProgressBar '" + Owner().Name() + "': no slider to reset");
        return;
    }
    _slider->SetValue(_slider->MaxValue());
    _slider->Owner().SetActive(false);
}

void AudioProgressBar::Update() {
    if (_disabled || !_slider) return;
    _slider->SetValue(_slider->Value() + static_cast<float>(GetWorld().Clock().DeltaTime()));
}

void AudioProgressBar::setMaxValue(float seconds) {
    if (_slider) _slider->SetMaxValue(seconds);
}

// Stops Update from moving the value while the user holds the handle.
void AudioProgressBar::onDragBegin() { _disabled = true; }

void AudioProgressBar::onDragEnd() {
    if (_slider) {
        if (auto* bus = Events::EventController::Instance(GetWorld())) bus->Publish(Events::JumpToTimeEvent(_slider->Value()));
    }
    // SetPlaybackPaused does not touch _disabled, so after a drag during a pause the bar stays
    // still until SetDisableSlider(false) or the end of a later drag.
    if (!_playbackPaused) _disabled = false;
}

}  // namespace Vell::UI
