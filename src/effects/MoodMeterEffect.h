#pragma once
// The mood meter's reaction to a mood step, with its sound.
//
//   PositiveEffect  green particles; the effect grows to 1.25 times its size
//                   (back ease-out, 0.75 s) and returns (back ease-in, 0.75 s);
//                   sound "Audio/SFX/AudioFX_ID5".
//   NegativeEffect  red particles; the effect wobbles through the arcs
//                   (10, 50) (-10, -50) (5, 25) (-5, -25) (2, 10) (-2, -10) (0, 2)
//                   and returns to its rotation; sound "Audio/SFX/AudioFX_ID6".
// A new effect of the same kind while one runs starts again from the
// resting scale or rotation, so repeated steps never leave the meter grown
// or turned. The wobble's offset is kept between effects.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/core/Types.h"

namespace Vell::Engine {
class ParticleBurst;
}

namespace Vell::UI {

class MoodMeterEffect : public Engine::Component {
public:
    static constexpr const char* PositiveSound = "Audio/SFX/AudioFX_ID5";
    static constexpr const char* NegativeSound = "Audio/SFX/AudioFX_ID6";
    static constexpr float GrowFactor = 1.25f;
    static constexpr float GrowSeconds = 0.75f;

    void PositiveEffect();
    void NegativeEffect();

    bool IsGrowing() const { return _positive.IsRunning(); }
    bool IsWobbling() const { return _negative.IsRunning(); }
    float Rotation() const { return _rotation; }
    Engine::ParticleBurst* Particles() const { return _particles; }

protected:
    void Awake() override;

private:
    friend void RegisterEffectsComponents();
    void Publish(const char* sound);
    void StartParticles(Engine::Color color);
    Engine::Task PositiveAnimation(Engine::Vector2 rest);
    Engine::Task NegativeAnimation(float rest);
    Engine::Task Arc(float rest, float cutoff, float target);

    Engine::ParticleBurst* _particles = nullptr;
    std::optional<Engine::Vector2> _restScale;   // startScale while growing
    std::optional<float> _restRotation;          // startRotV3 while wobbling
    float _rotation = 0;                         // the wobble's offset in degrees
    Engine::TaskHandle _positive;
    Engine::TaskHandle _negative;
};

}  // namespace Vell::UI
