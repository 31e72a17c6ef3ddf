#pragma once
// Two small scene helpers.
//
// StudyGuidePanel: the open and close buttons of the sliding study guide;
// the panel's slider (EaseMenu) is the one on the same object, found when it
// starts (logged when missing; the buttons then do nothing).
//
// LifecycleEvents: raises _onAwake when created, _onStart when it starts,
// _onUpdate every frame and _onEnable whenever Enable() is called.
#include "engine/core/Component.h"
#include "engine/core/EditorEvent.h"

namespace Vell::UI {

class EaseMenu;

class StudyGuidePanel : public Engine::Component {
public:
    void OpenStudyGuideButtonCallback();
    void CloseStudyGuideButtonCallback();
    EaseMenu* Slider() const { return _studyGuidePanelEase; }

protected:
    void Start() override;

private:
    EaseMenu* _studyGuidePanelEase = nullptr;
};

class LifecycleEvents : public Engine::Component {
public:
    void Enable() { _onEnable.Invoke(); }

    // Scene fields.
    Engine::EditorEvent<> _onAwake;
    Engine::EditorEvent<> _onStart;
    Engine::EditorEvent<> _onEnable;
    Engine::EditorEvent<> _onUpdate;

protected:
    void Awake() override { _onAwake.Invoke(); }
    void Start() override { _onStart.Invoke(); }
    void Update() override { _onUpdate.Invoke(); }
};

}  // namespace Vell::UI
