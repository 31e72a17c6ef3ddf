#pragma once
// The challenges' sliders.
//
//   MoodSlider           holds a slider that shows the mood; no behaviour of its own.
//   AutoFillProgressBar  counts a time limit down: each frame the slider's value
//                        drops by the frame time; at 0 the slider is hidden and
//                        onSliderReachedZero(0) is raised, once. Reset() refills
//                        it to its maximum and hides it (showing it starts the count).
//   AudioProgressBar     follows the voice-mail audio: each frame, unless
//                        disabled, the value grows by the frame time (the maximum
//                        is the audio length). Dragging disables it; the end of a
//                        drag publishes JumpToTimeEvent with the value and enables
//                        it again unless the voice mail is paused.
#include "engine/core/Component.h"
#include "engine/core/EditorEvent.h"
#include "engine/ui/Slider.h"

namespace Vell::UI {

class MoodSlider : public Engine::Component {
public:
    Engine::Slider* Slider() const { return _moodSlider; }

private:
    friend void RegisterEffectsComponents();
    Engine::Slider* _moodSlider = nullptr;
};

class AutoFillProgressBar : public Engine::Component {
public:
    void Reset();
    Engine::EditorEvent<int>& OnSliderReachedZero() { return _onSliderReachedZero; }
    Engine::Slider* Slider() const { return _slider; }

protected:
    void Update() override;

private:
    friend void RegisterEffectsComponents();
    Engine::Slider* _slider = nullptr;
    Engine::EditorEvent<int> _onSliderReachedZero;
};

class AudioProgressBar : public Engine::Component {
public:
    void setMaxValue(float seconds);
    bool DisableSlider() const { return _disabled; }
    void SetDisableSlider(bool disabled) { _disabled = disabled; }
    // Set by the voice-mail challenge while its audio is paused.
    void SetPlaybackPaused(bool paused) { _playbackPaused = paused; }
    void onDragBegin();
    void onDragEnd();
    Engine::Slider* Slider() const { return _slider; }

protected:
    void Update() override;

private:
    friend void RegisterEffectsComponents();
    Engine::Slider* _slider = nullptr;
    bool _disabled = false;
    bool _playbackPaused = false;
};

}  // namespace Vell::UI
