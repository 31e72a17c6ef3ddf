#pragma once
// A burst of tinted sprites thrown out from the object's pivot: each lives
// for lifetime seconds (varied by lifetimeVariance), starts with startColor
// (times the graphic's colour), flies at a speed between speed.x and
// speed.y in a direction within spread degrees around direction (degrees
// counter-clockwise from the right, so 90 is up), falls with gravity
// (canvas units per second squared, y downward), changes its size towards
// endScale and, with fade, fades out over its life. Particles move in canvas
// units relative to the emitter; they follow the game clock (or the
// unscaled clock). The random choices come from a generator seeded with
// seed, so a burst is the same every time.
//
// Play() adds a burst of count particles; Restart() clears the live ones
// first (the mood meter's effect sets the start colour, then restarts).
// At most kMaxParticles live at once: a larger count is cut (logged).
#include <random>
#include <vector>

#include "engine/core/FieldCodec.h"
#include "engine/ui/Graphic.h"

namespace Vell::Engine {

class ParticleBurst : public Graphic {
public:
    struct Particle {
        Vector2 offset;    // from the emitter, canvas units
        Vector2 velocity;  // canvas units per second
        float age = 0;
        float lifetime = 1;
        Color color;
    };

    // At most this many particles live at once (a burst past it starts afresh).
    static constexpr int kMaxParticles = 10000;

    ParticleBurst() { _raycastTarget = false; }

    void Play();
    void Restart();
    void Clear() { _particles.clear(); }
    void SetStartColor(const Color& color) { _startColor = color; }
    const Color& StartColor() const { return _startColor; }
    void SetCount(int count) { _count = count < 0 ? 0 : count; }
    void SetLifetime(float seconds, float variance = 0);
    void SetSpeed(float minimum, float maximum) { _speed = {minimum, maximum}; }
    void SetGravity(Vector2 gravity) { _gravity = gravity; }
    void SetDirection(float degrees, float spread) {
        _direction = degrees;
        _spread = spread;
    }

    size_t AliveCount() const { return _particles.size(); }
    const std::vector<Particle>& Particles() const { return _particles; }
    // The colour a particle is drawn with (start colour, faded by age), before tint and group alpha.
    Color ParticleColor(const Particle& particle) const;
    // Moves every particle on by dt seconds and drops those past their lifetime.
    void Simulate(double dt);

    void Populate(DrawList& list, const Rect& rect, float alpha) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    friend void RegisterAnimComponents();
    float Random(float low, float high);

    ResourcePath _sprite;
    int _count = 20;
    Color _startColor = Color::White();
    float _lifetime = 1;
    float _lifetimeVariance = 0;
    Vector2 _speed{100, 200};
    float _direction = 90;
    float _spread = 360;
    Vector2 _gravity{0, 0};
    Vector2 _size{24, 24};
    float _endScale = 1;
    bool _fade = true;
    bool _playOnEnable = false;
    int _seed = 1;
    bool _unscaledTime = false;

    std::vector<Particle> _particles;
    std::mt19937 _random;
};

}  // namespace Vell::Engine
