/*
 * Binds the names used in data to the fields and methods of Animator and ParticleBurst. Each
 * string is a lookup key, so renaming a C++ member is harmless while changing a string breaks the
 * data that uses it.
 */
#include "engine/anim/AnimRegistration.h"

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleBurst.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/EditorEvent.h"

namespace Vell::Engine {

void RegisterAnimComponents() {
    auto& registry = ComponentRegistry::Instance();
    // Play is bound through PlayNamed because Animator::Play has overloads for a name and for a
    // hash, and its bare address would be ambiguous.
    registry.Register<Animator>("Animator")
        .Field("controller", &Animator::_controllerPath)
        .Field("unscaledTime", &Animator::_unscaledTime)
        .Field("speed", &Animator::_speed)
        .Field("onClipEnd", &Animator::_onClipEnd)
        .Method("Play", &Animator::PlayNamed)
        .Method("SetTrigger", &Animator::SetTriggerNamed)
        .Method("ResetTrigger", &Animator::ResetTriggerNamed);
    // DescribeGraphicFields takes the new registration first and returns it for the chain, which
    // therefore lists only the burst's own fields and not color.
    Graphic::DescribeGraphicFields(registry.Register<ParticleBurst>("ParticleBurst"))
        .Field("sprite", &ParticleBurst::_sprite)
        .Field("count", &ParticleBurst::_count)
        .Field("startColor", &ParticleBurst::_startColor)
        .Field("lifetime", &ParticleBurst::_lifetime)
        .Field("lifetimeVariance", &ParticleBurst::_lifetimeVariance)
        .Field("speed", &ParticleBurst::_speed)
        .Field("direction", &ParticleBurst::_direction)
        .Field("spread", &ParticleBurst::_spread)
        .Field("gravity", &ParticleBurst::_gravity)
        .Field("size", &ParticleBurst::_size)
        .Field("endScale", &ParticleBurst::_endScale)
        .Field("fade", &ParticleBurst::_fade)
        .Field("playOnEnable", &ParticleBurst::_playOnEnable)
        .Field("seed", &ParticleBurst::_seed)
        .Field("unscaledTime", &ParticleBurst::_unscaledTime)
        .Method("Play", &ParticleBurst::Play)
        .Method("Restart", &ParticleBurst::Restart)
        .Method("Clear", &ParticleBurst::Clear);
}

}  // namespace Vell::Engine
