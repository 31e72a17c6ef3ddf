#pragma once
// On the "Game Controller" object, after the installer: when the run has no
// backend client, the learner is logged in locally (ForceLoginAction) as the
// first scene opens, so the menu's wait for the log-in ends at once. Logs
// "No backend client: the learner is logged in locally". Nothing happens
// when a backend client is bound, when already logged in, or when the
// start-up options turn it off.
#include "engine/core/Component.h"

namespace Vell::GameControllers {

class LocalLogin : public Engine::Component {
protected:
    void Awake() override;
};

// The game-over view's "Try again": the selected challenge is loaded again
// through the load-challenge thunk (its difficulty from its progress).
class ChallengeRetry : public Engine::Component {
public:
    void Play();
};

}  // namespace Vell::GameControllers
