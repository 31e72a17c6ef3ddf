#pragma once
// The other party's mood: the pass/fail gauge of a speaking challenge. Each
// scored item moves TargetMood one step up (score >= 50) or down (below 50),
// never beyond the mood meter's MinValue / MaxValue; the meter turns its
// needle. LowMood is raised when the needle reaches its unhappy end during a
// step, and once by the per-frame watch when TargetMood equals _minMood
// (whichever comes first; the listeners' fail routine runs each time).
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/EditorEvent.h"
#include "engine/core/Types.h"

namespace Vell::ChallengeUtility {

class IMoodMeter;

class MoodController : public Engine::Component {
public:
    // One step from one scored item (percentage of words said right).
    void UpdateMood(float percentage);
    // TargetMood + 1 unless it already equals the meter's MaxValue.
    void AddToMood();

    float TargetMood() const { return _targetMood; }
    void SetTargetMood(float value) { _targetMood = value; }
    float CurrentMood() const { return _currentMood; }
    // Stores the value and raises ValueChanged, the normalised ValueChanged and ColorChanged.
    void SetCurrentMood(float value);
    float CurrentMoodNormalised() const { return (_currentMood - _minMood) / (_maxMood - _minMood); }
    float MinMood() const { return _minMood; }
    void SetMinMood(float value) { _minMood = value; }
    float MaxMood() const { return _maxMood; }
    void SetMaxMood(float value) { _maxMood = value; }
    bool IsFinished() const { return _isFinished; }

    // The mood colour of a normalised mood n: middle -> high above 0.5, low -> middle below.
    Engine::Color MoodColor(float normalised) const;

    Engine::EditorEvent<>& OnLowMood() { return _onLowMood; }
    Engine::EditorEvent<>& OnFinishedPlaying() { return _onLowMood; }
    Engine::EditorEvent<float>& OnValueChanged() { return _onValueChanged; }
    Engine::EditorEvent<float>& OnValueChangedNormalised() { return _onValueChangedNormalised; }
    Engine::EditorEvent<Engine::Color>& OnColorChanged() { return _onColorChanged; }

    // The mood meter on _moodMeter, or null.
    IMoodMeter* Meter() const;

protected:
    void Start() override;

private:
    friend void RegisterChallengeComponents();
    Engine::Task WatchMood();

    Engine::GameObject* _moodMeter = nullptr;
    float _minMood = -3;
    float _maxMood = 3;
    Engine::Color _highColor{0, 1, 0, 1};
    Engine::Color _midColor{1, 1, 0, 1};
    Engine::Color _lowColor{1, 0, 0, 1};
    float _targetMood = 0;
    float _currentMood = 0;
    bool _isFinished = false;
    bool _meterMissingReported = false;

    Engine::EditorEvent<> _onLowMood;
    Engine::EditorEvent<float> _onValueChanged;
    Engine::EditorEvent<float> _onValueChangedNormalised;
    Engine::EditorEvent<Engine::Color> _onColorChanged;
};

}  // namespace Vell::ChallengeUtility
