#pragma once
// The dialogue button bar: shows the one set of buttons that fits the moment
// of the challenge and turns taps into events. It listens from its creation
// to its destruction:
//
//   event                 talk reset play pause continue translate
//   ShowTalkBtnEvent       on   off  off  off    off      on
//   ShowPlayBtnEvent       off  on   on   off    off      on
//   ShowPauseBtnEvent      off  on   off  on     off      on
//   ShowContinueBtnEvent   off  on   off  off    on       on
//   HideAllBtnsEvent       off  off  off  off    off      off
//   ToggleTranslateBtnEvent(v)                            = v
//
// Button handlers (bind them in the scene): PlaySpeakerReferenceAudio,
// PauseSpeakerReferenceAudio, ResetSpeakerReferenceAudio, ContinueToTalkBtn
// publish PlayViaConvStructEvent, PauseViaConvStructEvent,
// ResetViaConvStructEvent, ContinueToTalkEvent; play and pause also swap the
// two buttons. ShowDialogueTranslation / HideDialogueTranslation swap the
// line box and its translation box. Unset buttons are skipped.
#include "engine/core/Component.h"

namespace Vell::Events {
class GameEvent;
class ShowTalkBtnEvent;
class ShowPlayBtnEvent;
class ShowPauseBtnEvent;
class ShowContinueBtnEvent;
class HideAllBtnsEvent;
class ToggleTranslateBtnEvent;
}  // namespace Vell::Events

namespace Vell::UI {

class DialoguePanel : public Engine::Component {
public:
    void PlaySpeakerReferenceAudio();
    void PauseSpeakerReferenceAudio();
    void ResetSpeakerReferenceAudio();
    void ContinueToTalkBtn();
    void ShowDialogueTranslation();
    void HideDialogueTranslation();
    void TogglePauseBtn(bool isVisible);

    void OnShowTalkBtn(Events::ShowTalkBtnEvent& e);
    void OnShowPlayBtn(Events::ShowPlayBtnEvent& e);
    void OnShowPauseBtn(Events::ShowPauseBtnEvent& e);
    void OnShowContinueBtn(Events::ShowContinueBtnEvent& e);
    void OnHideAllBtns(Events::HideAllBtnsEvent& e);
    void OnToggleTranslateBtn(Events::ToggleTranslateBtnEvent& e);

protected:
    void Awake() override;

private:
    void Publish(Events::GameEvent&& e) const;
    friend void RegisterReviewComponents();
    enum Shown : int { Talk = 1, Reset = 2, Play = 4, Pause = 8, Continue = 16, Translate = 32 };
    void ShowOnly(int shown);
    static void Show(Engine::GameObject* object, bool shown);

    Engine::GameObject* _dialogueTextBox = nullptr;
    Engine::GameObject* _dialogueTextBoxTranslation = nullptr;
    Engine::GameObject* _talkButton = nullptr;
    Engine::GameObject* _resetButton = nullptr;
    Engine::GameObject* _playButton = nullptr;
    Engine::GameObject* _pauseButton = nullptr;
    Engine::GameObject* _translateButton = nullptr;
    Engine::GameObject* _continueButton = nullptr;
};

}  // namespace Vell::UI
