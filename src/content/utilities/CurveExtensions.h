#pragma once
// Measures of animation curves.
#include "engine/tween/AnimationCurve.h"

namespace Vell::ChallengeUtility::Extensions {

// The time of the curve's last key (0 for a curve without keys).
float Duration(const Engine::AnimationCurve& curve);
// The value at time 0.
float StartValue(const Engine::AnimationCurve& curve);
// The value at Duration(curve).
float EndValue(const Engine::AnimationCurve& curve);

}  // namespace Vell::ChallengeUtility::Extensions
