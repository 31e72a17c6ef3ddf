/*
 * Keeps a target mood that each score moves by one whole step, with the meter told to follow. The
 * low-mood event comes either from a step, when the meter reports failure, or from a task that
 * checks the target every frame. The current mood is a separate value behind the change and colour
 * events; scoring leaves it alone.
 */
#include "challenge/MoodController.h"

#include <algorithm>
#include <sstream>

#include "challenge/presentation/PresentationInterfaces.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

namespace Vell::ChallengeUtility {
namespace {

Engine::Color Lerp(Engine::Color a, Engine::Color b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The percentage as the platform prints a float: shortest form ("37.5", "0").
std::string FormatPercentage(float value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

}  // namespace

void MoodController::Start() {
    _targetMood = 0;
    SetCurrentMood(0);
    StartTask(WatchMood(), "WatchMood");
}

Engine::Task MoodController::WatchMood() {
    while (!_isFinished) {
        if (_targetMood == _minMood) {
            // The flag is set before the event, so listeners already see the mood as finished, and
            // the task ends after raising it once.
            _isFinished = true;
            _onLowMood.Invoke();
            co_return;
        }
        co_await Engine::NextFrame{};
    }
}

IMoodMeter* MoodController::Meter() const { return _moodMeter ? _moodMeter->GetComponent<IMoodMeter>() : nullptr; }

void MoodController::UpdateMood(float percentage) {
    IMoodMeter* meter = Meter();
    if (!meter) {
        if (!_meterMissingReported) Engine::Log::Error("MoodController: no mood meter set on _moodMeter");
        _meterMissingReported = true;
        return;
    }
    // A score of exactly 50 steps up; at the meter's maximum the target stays and only the
    // positive effect runs.
    if (percentage >= 50.0f) {
        if (_targetMood == static_cast<float>(meter->MaxValue())) {
            meter->PositiveEffect();
            return;
        }
        _targetMood += 1;
        meter->UpdateMood(true);
        return;
    }
    if (_targetMood == static_cast<float>(meter->MinValue())) return;
    Engine::Log::Info("++Mood Decreased : " + FormatPercentage(percentage));
    _targetMood -= 1;
    meter->UpdateMood(false);
    if (meter->checkIfChallengeFailed()) _onLowMood.Invoke();
}

void MoodController::AddToMood() {
    IMoodMeter* meter = Meter();
    if (meter && _targetMood == static_cast<float>(meter->MaxValue())) return;
    _targetMood += 1;
}

void MoodController::SetCurrentMood(float value) {
    _currentMood = value;
    _onValueChanged.Invoke(value);
    // With limits -3 and 3, a mood of 0 normalises to 0.5 and gives exactly the middle colour; 1.5
    // gives 0.75, halfway between middle and high.
    const float normalised = (value - _minMood) / (_maxMood - _minMood);
    _onValueChangedNormalised.Invoke(normalised);
    _onColorChanged.Invoke(MoodColor(normalised));
}

Engine::Color MoodController::MoodColor(float normalised) const {
    if (normalised > 0.5f) return Lerp(_midColor, _highColor, (normalised - 0.5f) * 2.0f);
    return Lerp(_lowColor, _midColor, normalised * 2.0f);
}

}  // namespace Vell::ChallengeUtility
