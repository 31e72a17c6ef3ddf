/*
 * Measures a curve from its last key and by evaluating its ends.
 */
#include "content/utilities/CurveExtensions.h"

namespace Vell::ChallengeUtility::Extensions {

float Duration(const Engine::AnimationCurve& curve) {
    // back() is undefined on an empty list; without keys, EndValue evaluates at 0 just as
    // StartValue does.
    return curve.Keys().empty() ? 0.0f : curve.Keys().back().time;
}

float StartValue(const Engine::AnimationCurve& curve) { return curve.Evaluate(0.0f); }

float EndValue(const Engine::AnimationCurve& curve) { return curve.Evaluate(Duration(curve)); }

}  // namespace Vell::ChallengeUtility::Extensions
