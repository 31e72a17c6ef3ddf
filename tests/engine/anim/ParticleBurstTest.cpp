/*
 * Spawns particle bursts on a canvas and checks them twice: in the component's own particle list
 * and as the quads the canvas draws for them. The fixture fixes count, lifetime, speed and
 * direction, so positions can be worked out by hand, with y growing downward. Time moves only when
 * a test steps the world or simulates the burst directly. The tests go through movement and
 * fading, gravity and restarting, then repeatable random values and fading by a group.
 */
#include <gtest/gtest.h>

#include <variant>

#include "engine/anim/AnimRegistration.h"
#include "engine/anim/ParticleBurst.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

using namespace Vell::Engine;

namespace {

constexpr double kFrame = 1.0 / 60;

class Particles : public ::testing::Test {
protected:
    // Equal speed limits and a spread of 0 take the chance out of the movement: each particle
    // starts at (0, -100), straight up at 100 per second.
    Particles() {
        GameObject& canvas = world.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        GameObject& object = world.CreateObject("Effect", &canvas);
        object.Rect().sizeDelta = {100, 100};  // centred on the canvas: pivot at (375, 667)
        burst = &object.AddComponent<ParticleBurst>();
        burst->SetCount(10);
        burst->SetLifetime(1);
        burst->SetSpeed(100, 100);
        burst->SetDirection(90, 0);  // straight up
    }
    // Builds a whole frame and keeps only the quad commands. They are copied out because the draw
    // list ends with this call.
    std::vector<DrawQuad> Quads() {
        DrawList list;
        Canvas::BuildFrame(world, list);
        std::vector<DrawQuad> quads;
        for (auto& c : list.Commands()) {
            if (auto* q = std::get_if<DrawQuad>(&c)) quads.push_back(*q);
        }
        return quads;
    }
    World world;
    ParticleBurst* burst = nullptr;
};

TEST_F(Particles, ABurstSpawnsMovesFadesAndIsGoneAfterItsLifetime) {
    burst->SetStartColor(Color{1, 0.5f, 0.5f, 1});
    burst->Play();
    ASSERT_EQ(burst->AliveCount(), 10u);
    EXPECT_EQ(Quads().size(), 10u);

    for (int i = 0; i < 30; ++i) world.Step(kFrame);
    const auto& p = burst->Particles().front();
    EXPECT_NEAR(p.offset.y, -50, 1e-2);  // half a second upward at 100 per second
    EXPECT_NEAR(p.offset.x, 0, 1e-3);
    // Alpha falls in step with age: 0.5 s of a 1 s lifetime leaves half of the starting 1.
    EXPECT_NEAR(burst->ParticleColor(p).a, 0.5f, 1e-3);
    auto quads = Quads();
    ASSERT_EQ(quads.size(), 10u);
    // The quad's top edge plus half its height is its centre, whatever the particle's size: the
    // pivot's 667 less the 50 travelled.
    EXPECT_NEAR(quads[0].rect.y + quads[0].rect.height / 2, 667 - 50, 1e-2);
    EXPECT_NEAR(quads[0].color.a, 0.5f, 1e-3);
    // Only alpha fades; green keeps its starting 0.5.
    EXPECT_FLOAT_EQ(quads[0].color.g, 0.5f);

    for (int i = 0; i < 30; ++i) world.Step(kFrame);
    EXPECT_EQ(burst->AliveCount(), 0u);
    EXPECT_TRUE(Quads().empty());
}

TEST_F(Particles, GravityBendsThePathAndRestartReplacesTheBurst) {
    // Positive y points down, so this gravity slows the upward start.
    burst->SetGravity({0, 200});
    burst->Play();
    burst->Simulate(0.5);
    // v = -100 + 200 * 0.5 = 0 after one step of 0.5 s; offset from the new velocity.
    EXPECT_NEAR(burst->Particles().front().velocity.y, 0, 1e-3);
    // Play adds to the particles still alive, 10 + 10, while Restart below drops them and leaves
    // 10 new ones.
    burst->Play();
    EXPECT_EQ(burst->AliveCount(), 20u);
    burst->SetStartColor(Color{0.5f, 1, 0.7f, 1});
    burst->Restart();
    EXPECT_EQ(burst->AliveCount(), 10u);
    for (auto& particle : burst->Particles()) EXPECT_EQ(particle.color, (Color{0.5f, 1, 0.7f, 1}));

    // An absurd count from a scene is cut to the limit (logged), not allocated.
    burst->SetCount(50'000'000);
    Log::SetStderrEnabled(false);
    burst->Restart();
    Log::SetStderrEnabled(true);
    EXPECT_EQ(burst->AliveCount(), size_t(ParticleBurst::kMaxParticles));
}

TEST_F(Particles, TheSameSeedGivesTheSameBurstAndGroupsFadeIt) {
    burst->SetSpeed(50, 300);
    burst->SetDirection(90, 120);
    burst->SetLifetime(1, 0.3f);
    GameObject& other = world.CreateObject("Other", burst->Owner().Parent());
    ParticleBurst& twin = other.AddComponent<ParticleBurst>();
    // The twin repeats every setting but no seed is set on either, so both draw the same random
    // values and can be compared exactly.
    twin.SetCount(10);
    twin.SetSpeed(50, 300);
    twin.SetDirection(90, 120);
    twin.SetLifetime(1, 0.3f);
    burst->Play();
    twin.Play();
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(burst->Particles()[i].velocity, twin.Particles()[i].velocity);
        EXPECT_EQ(burst->Particles()[i].lifetime, twin.Particles()[i].lifetime);
    }
    // Spread keeps every particle within 60 degrees of straight up.
    for (auto& particle : burst->Particles()) EXPECT_LT(particle.velocity.y, 0);

    // Hides the twin, so that the quads counted next come from the first burst alone.
    other.SetActive(false);
    burst->Owner().AddComponent<CanvasGroup>().SetAlpha(0.5f);
    auto quads = Quads();
    ASSERT_EQ(quads.size(), 10u);
    // No time has passed since Play, so age has taken nothing from alpha: the half comes from the
    // group.
    EXPECT_FLOAT_EQ(quads[0].color.a, 0.5f);
}

}  // namespace
