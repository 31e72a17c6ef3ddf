/*
 * Creates, moves and draws the particles of a burst, all held in one list. Play appends particles
 * with randomly varied life, direction and speed; Update passes the frame time to Simulate, which
 * moves them and erases the expired; Populate turns those left into quads or images around the
 * pivot. Awake has to seed the generator before the first burst for the results to be repeatable.
 */
#include "engine/anim/ParticleBurst.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace Vell::Engine {

// Seeded once, so later bursts continue the sequence. Awake comes before OnEnable, which may
// already play.
void ParticleBurst::Awake() { _random.seed(static_cast<std::mt19937::result_type>(_seed)); }

void ParticleBurst::OnEnable() {
    if (_playOnEnable) Restart();
}

void ParticleBurst::SetLifetime(float seconds, float variance) {
    _lifetime = std::max(0.0f, seconds);
    _lifetimeVariance = std::max(0.0f, variance);
}

// An empty range returns low without using up a number from the generator. Otherwise unit is at
// least 0 and below 1: a raw value of 2^31 gives 0.5, the middle of the range.
float ParticleBurst::Random(float low, float high) {
    if (!(high > low)) return low;
    // Own mapping from the generator's bits, so bursts are the same with any standard library.
    double unit = static_cast<double>(_random()) / (static_cast<double>(std::mt19937::max()) + 1.0);
    return static_cast<float>(low + (high - low) * unit);
}

void ParticleBurst::Play() {
    int count = _count;
    if (count > kMaxParticles) {
        Log::Warning("Particle burst on '" + Owner().Path() + "': count " + std::to_string(count) + " cut to " +
                     std::to_string(kMaxParticles));
        count = kMaxParticles;
    }
    // With 9990 alive and a count of 20, the sum 10010 passes the limit, so the old ones go and 20
    // remain. The max keeps a negative count from becoming a huge size_t.
    if (_particles.size() + size_t(std::max(0, count)) > size_t(kMaxParticles)) _particles.clear();
    for (int i = 0; i < count; ++i) {
        Particle p;
        // The floor of 0.01 keeps the later divisions by lifetime away from zero. The order of
        // these draws decides which particle gets which number.
        p.lifetime = std::max(0.01f, _lifetime + Random(-_lifetimeVariance, _lifetimeVariance));
        float angle = _direction + Random(-_spread / 2, _spread / 2);
        float speed = Random(std::min(_speed.x, _speed.y), std::max(_speed.x, _speed.y));
        // An angle of 90 at speed 100 gives a velocity of about (0, -100), which is up.
        double radians = angle * std::numbers::pi / 180.0;
        // Counter-clockwise from the right on a screen whose y grows downward.
        p.velocity = {static_cast<float>(std::cos(radians) * speed), static_cast<float>(-std::sin(radians) * speed)};
        p.color = _startColor;
        _particles.push_back(p);
    }
}

void ParticleBurst::Restart() {
    Clear();
    Play();
}

void ParticleBurst::Simulate(double dt) {
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(dt > 0)) return;
    float step = static_cast<float>(dt);
    for (Particle& p : _particles) {
        p.age += step;
        p.velocity = p.velocity + _gravity * step;
        p.offset = p.offset + p.velocity * step;
    }
    // Within a small tolerance, so that frame times adding up to the lifetime only up to rounding end it.
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime - 1e-4f; });
}

void ParticleBurst::Update() {
    GameClock& clock = GetWorld().Clock();
    Simulate(_unscaledTime ? clock.UnscaledDeltaTime() : clock.DeltaTime());
}

Color ParticleBurst::ParticleColor(const Particle& p) const {
    Color c = p.color;
    // At age 0.25 of a lifetime of 1, three quarters of the alpha is left.
    if (_fade) c.a *= std::clamp(1 - p.age / p.lifetime, 0.0f, 1.0f);
    return c;
}

void ParticleBurst::Populate(DrawList& list, const Rect& rect, float alpha) {
    const GraphicPlacement& placement = Placement();
    Vector2 origin{rect.x + rect.width * placement.pivot.x, rect.y + rect.height * placement.pivot.y};
    for (const Particle& p : _particles) {
        Color c = ParticleColor(p);
        c = Tinted(Color{c.r * _color.r, c.g * _color.g, c.b * _color.b, c.a * _color.a}, alpha);
        if (c.a <= 0) continue;
        float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        // Linear over the life: an end scale of 3 gives 2 at half life.
        float scale = 1 + (_endScale - 1) * t;
        float w = _size.x * scale * placement.scale.x, h = _size.y * scale * placement.scale.y;
        Rect r{origin.x + p.offset.x * placement.scale.x - w / 2, origin.y + p.offset.y * placement.scale.y - h / 2, w, h};
        if (_sprite.Empty()) list.Add(DrawQuad{r, c, std::min(w, h) / 2});
        else list.Add(DrawImage{_sprite.path, r, c});
    }
}

}  // namespace Vell::Engine
