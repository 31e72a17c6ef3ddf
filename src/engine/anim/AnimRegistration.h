#pragma once
// Registers the animation components with the component registry. Safe to
// call more than once.
//
//   Animator       controller (resource "Animations/..."), unscaledTime, speed, onClipEnd;
//                  methods Play(text), SetTrigger(text), ResetTrigger(text)
//   ParticleBurst  color, sprite, count, startColor, lifetime, lifetimeVariance,
//                  speed [min, max], direction, spread, gravity [x, y], size [w, h],
//                  endScale, fade, playOnEnable, seed, unscaledTime;
//                  methods Play, Restart, Clear
namespace Vell::Engine {

void RegisterAnimComponents();

}  // namespace Vell::Engine
