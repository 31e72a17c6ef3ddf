/*
 * Runs a screen's timed entry as one coroutine, in which each delay counts from the step before
 * it. SlideIn and Play pass over a missing panel, slider or bus without ending the task, so later
 * steps keep their times.
 */
#include "menus/WinScreenAnimator.h"

#include "content/utilities/EaseMenu.h"
#include "engine/core/GameObject.h"
#include "services/events/AudioEvents.h"
#include "services/events/EventController.h"

namespace Vell::UI {

void WinScreenAnimator::Awake() { StartTask(slideBG(), "slideBG"); }

void WinScreenAnimator::SlideIn(Engine::GameObject* panel, bool onlyWhenActive) {
    if (!panel || (onlyWhenActive && !panel->ActiveInHierarchy())) return;
    if (auto* ease = panel->GetComponent<EaseMenu>()) ease->StartEase();
}

void WinScreenAnimator::Play(const char* clip) {
    if (auto* bus = Events::EventController::Instance(GetWorld())) {
        Events::PlayAudioEvent event(clip);
        bus->Publish(event);
    }
}

Engine::Task WinScreenAnimator::slideBG() {
    co_await Engine::WaitForSeconds{0.25};
    SlideIn(bg);
    co_await Engine::WaitForSeconds{0.5};
    Play(SkillsSound);
    co_await Engine::WaitForSeconds{0.5};
    SlideIn(skillsTitle, true);
    SlideIn(skills, true);
    // Reached at 0.25 + 0.5 + 0.5 = 1.25 s, and set even when both skill panels were passed over,
    // so whatever waits for the flag is not held up.
    skillScreenIn = true;
    co_await Engine::WaitForSeconds{0.5};
    SlideIn(vocabTitle);
    SlideIn(vocab);
    co_await Engine::WaitForSeconds{0.75};
    Play(VocabSound);
    co_await Engine::WaitForSeconds{0.75};
    SlideIn(nextButton);
}

}  // namespace Vell::UI
