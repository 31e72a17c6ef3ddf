#pragma once
// The entry sequence of the review layer, on its scene object "Canvas".
// When it wakes it starts slideBG (a frame task on the game clock):
//   0.25 s, bg slides in; 0.5 s, "Audio/SFX/AudioFX_ID2" is played;
//   0.5 s, skillsTitle and skills slide in (each only when active in the
//   scene) and skillScreenIn is set (the skill cells wait for it);
//   0.5 s, vocabTitle and vocab slide in; 0.75 s, "Audio/SFX/AudioFX_ID3";
//   0.75 s, nextButton slides in: 3.25 s after the screen opens.
// A panel without a slider (EaseMenu) is passed over.
//
// Scene fields: "bg", "skillsTitle", "skills", "vocabTitle", "vocab",
// "nextButton" (objects with an EaseMenu).
#include "engine/core/Component.h"
#include "engine/core/Task.h"

namespace Vell::UI {

class WinScreenAnimator : public Engine::Component {
public:
    static constexpr const char* SkillsSound = "Audio/SFX/AudioFX_ID2";
    static constexpr const char* VocabSound = "Audio/SFX/AudioFX_ID3";

    Engine::GameObject* bg = nullptr;
    Engine::GameObject* skillsTitle = nullptr;
    Engine::GameObject* skills = nullptr;
    Engine::GameObject* vocabTitle = nullptr;
    Engine::GameObject* vocab = nullptr;
    Engine::GameObject* nextButton = nullptr;
    bool skillScreenIn = false;

protected:
    void Awake() override;

private:
    Engine::Task slideBG();
    void SlideIn(Engine::GameObject* panel, bool onlyWhenActive = false);
    void Play(const char* clip);
};

}  // namespace Vell::UI
