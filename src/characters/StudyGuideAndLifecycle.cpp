/*
 * Connects the study guide's buttons to the slider, opening with StartEase and closing with
 * ReverseEase.
 */
#include "characters/StudyGuideAndLifecycle.h"

#include "content/utilities/EaseMenu.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

namespace Vell::UI {

void StudyGuidePanel::Start() {
    _studyGuidePanelEase = Owner().GetComponent<EaseMenu>();
    if (!_studyGuidePanelEase) Engine::Log::Error("StudyGuidePanel: no EaseMenu on '" + Owner().Name() + "'");
}

void StudyGuidePanel::OpenStudyGuideButtonCallback() {
    // The pointer is null until Start has run, so an earlier press does nothing.
    if (_studyGuidePanelEase) _studyGuidePanelEase->StartEase();
}

void StudyGuidePanel::CloseStudyGuideButtonCallback() {
    if (_studyGuidePanelEase) _studyGuidePanelEase->ReverseEase();
}

}  // namespace Vell::UI
