#pragma once
// Until the challenge menus exist, the first scene offers the built-in sample
// challenge: it opens it by itself at the first start of a run (the way the
// challenge list will, through CreateLoadChallengeAction, so progress is
// recorded under its catalogue id) and a button calls Play to open it again.
//
// Scene fields: challengeId (catalogue id), openOnFirstStart, progressLabel
// (a Text showing the challenge's name and progress). Method: Play.
#include "engine/core/Component.h"
#include "engine/ui/text/RichTextLabel.h"

namespace Vell::GameControllers {

class SampleChallengeLauncher : public Engine::Component {
public:
    void Play();

    int _challengeId = 1;
    bool _openOnFirstStart = true;
    Engine::RichTextLabel* _progressLabel = nullptr;

protected:
    void Start() override;
};

}  // namespace Vell::GameControllers
