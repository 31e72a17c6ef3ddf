/*
 * Plays the particles, sound and movement for a mood step. Growth and wobble are separate frame
 * tasks, each with its own handle and stored resting value, so one can run while the other
 * restarts. The resting value is held from the first effect until its animation finishes.
 */
#include "effects/MoodMeterEffect.h"

#include "engine/anim/ParticleBurst.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/tween/Tween.h"
#include "services/events/Events.h"

namespace Vell::UI {

void MoodMeterEffect::Awake() {
    if (!_particles) _particles = Owner().GetComponentInChildren<Engine::ParticleBurst>(true);
}

void MoodMeterEffect::Publish(const char* sound) {
    if (auto* bus = Events::EventController::Instance(GetWorld())) {
        bus->Publish(Events::PlayAudioEvent(sound));
    } else {
        Engine::Log::Warning(std::string("MoodMeterEffect: no event bus; sound ") + sound + " not played");
    }
}

void MoodMeterEffect::StartParticles(Engine::Color color) {
    if (!_particles) return;
    // The colour is set before the restart so that the new burst begins with it.
    _particles->SetStartColor(color);
    _particles->Restart();
}

void MoodMeterEffect::PositiveEffect() {
    StartParticles({135 / 255.0f, 1, 176 / 255.0f, 1});
    auto& rect = Owner().Rect();
    if (_positive.IsRunning()) _positive.Stop();
    // Read only when no value is held: after an interrupted animation the current scale may be
    // half grown, while the held one is still the true resting scale.
    if (!_restScale) _restScale = rect.localScale;
    rect.localScale = *_restScale;
    _positive = StartTask(PositiveAnimation(*_restScale), "PositiveAnimation");
    // If the task did not stay running, no animation will clear the held value later, so it is
    // dropped and the next effect reads the scale afresh.
    if (!_positive.IsRunning()) _restScale.reset();
    Publish(PositiveSound);
}

Engine::Task MoodMeterEffect::PositiveAnimation(Engine::Vector2 rest) {
    struct Leg {
        float from, to;
        Engine::EaseType ease;
    };
    const Leg legs[] = {{1, GrowFactor, Engine::EaseType::BackOut}, {GrowFactor, 1, Engine::EaseType::BackIn}};
    for (const Leg& leg : legs) {
        Engine::Tween tween(leg.from, leg.to, GrowSeconds, leg.ease);
        while (tween.IsRunning()) {
            co_await Engine::NextFrame{};
            const float f = tween.Advance(GetWorld().Clock().DeltaTime());
            // The factor multiplies the resting scale, not the current one, so frames do not
            // compound: a rest of 2 peaks near 2.5 apart from the ease's overshoot.
            Owner().Rect().localScale = rest * f;
        }
    }
    Owner().Rect().localScale = rest;
    _restScale.reset();
}

void MoodMeterEffect::NegativeEffect() {
    StartParticles({1, 135 / 255.0f, 135 / 255.0f, 1});
    auto& rect = Owner().Rect();
    if (_negative.IsRunning()) _negative.Stop();
    // Held over a restart for the same reason as the scale; otherwise a wobble cut short would
    // leave its tilt as the new rest.
    if (!_restRotation) _restRotation = rect.localRotation;
    rect.localRotation = *_restRotation;
    _negative = StartTask(NegativeAnimation(*_restRotation), "NegativeAnimation");
    if (!_negative.IsRunning()) _restRotation.reset();
    Publish(NegativeSound);
}

Engine::Task MoodMeterEffect::NegativeAnimation(float rest) {
    static constexpr float arcs[][2] = {{10, 50}, {-10, -50}, {5, 25}, {-5, -25}, {2, 10}, {-2, -10}, {0, 2}};
    for (const auto& arc : arcs) co_await Arc(rest, arc[0], arc[1]);
    co_await Engine::WaitForSeconds{0.1};
    // Writes the exact rest, since the last arc ends with a small offset still in _rotation.
    Owner().Rect().localRotation = rest;
    _restRotation.reset();
}

// Moves the offset toward the target by a share of the remaining distance, ending soon after the
// cutoff is passed, well short of the target. For cutoff 10, target 50 and frames of 0.02 s, the
// share is 0.12: from 0 the offset goes to 6, 11.28 and 15.93, then the arc ends.
Engine::Task MoodMeterEffect::Arc(float rest, float cutoff, float target) {
    co_await Engine::WaitForSeconds{0.1};
    while (true) {
        // Tested before the move, so the frame that finds the cutoff passed still makes one last
        // move. The sign of the target picks the direction of the test.
        const bool before = target > 0 ? _rotation < cutoff : _rotation > cutoff;
        const float dt = static_cast<float>(GetWorld().Clock().DeltaTime());
        _rotation += (target - _rotation) * 6 * dt;
        Owner().Rect().localRotation = rest + _rotation;
        if (!before) co_return;
        co_await Engine::NextFrame{};
    }
}

}  // namespace Vell::UI
