#pragma once
// Registers the challenge engine's scene components (type names, their
// scene fields in lower camel case, and the methods scene events may call).
namespace Vell::ChallengeUtility {

void RegisterChallengeComponents();

}  // namespace Vell::ChallengeUtility
