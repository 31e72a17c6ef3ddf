/*
 * Switches the dialogue buttons as events arrive and sends events out when buttons are tapped.
 * Awake subscribes the OnShow and OnHide handlers, most of which hand ShowOnly a bit mask for the
 * whole bar. Taps go the other way, through Publish and PublishIn to the bus of the panel's world.
 * The panel keeps no mode of its own: the active flags of the button objects are the only record
 * of what is shown.
 */
#include "review/DialoguePanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "services/events/Events.h"

namespace Vell::UI {

namespace {

// Looks up the bus at each call, so a tap can get through even if there was no bus when Awake ran.
void PublishIn(Engine::World& world, Events::GameEvent& e) {
    if (auto* bus = Events::EventController::Instance(world)) {
        bus->Publish(e);
    } else {
        Engine::Log::Warning("DialoguePanel: no event bus; a button tap was lost");
    }
}

}  // namespace

void DialoguePanel::Awake() {
    auto* bus = Events::EventController::Instance(GetWorld());
    if (!bus) {
        Engine::Log::Warning("DialoguePanel: no event bus; the buttons will not follow the challenge");
        // Awake does not try again, so the bus must exist before this panel wakes for the bar to
        // follow the events.
        return;
    }
    using Events::EventDelegate;
    using Self = DialoguePanel;
    // Each delegate holds this, so the subscription must not outlive the panel. Adding it to
    // Disposables ties it to the component; a new subscription needs the same.
    bus->SubscribeScoped(EventDelegate<Events::ShowTalkBtnEvent>(this, &Self::OnShowTalkBtn)).AddTo(Disposables());
    bus->SubscribeScoped(EventDelegate<Events::ShowPlayBtnEvent>(this, &Self::OnShowPlayBtn)).AddTo(Disposables());
    bus->SubscribeScoped(EventDelegate<Events::ShowPauseBtnEvent>(this, &Self::OnShowPauseBtn)).AddTo(Disposables());
    bus->SubscribeScoped(EventDelegate<Events::ShowContinueBtnEvent>(this, &Self::OnShowContinueBtn)).AddTo(Disposables());
    bus->SubscribeScoped(EventDelegate<Events::HideAllBtnsEvent>(this, &Self::OnHideAllBtns)).AddTo(Disposables());
    bus->SubscribeScoped(EventDelegate<Events::ToggleTranslateBtnEvent>(this, &Self::OnToggleTranslateBtn))
        .AddTo(Disposables());
}

void DialoguePanel::Show(Engine::GameObject* object, bool shown) {
    // Every object pointer passes through here, so a scene may leave any of them unset.
    if (object) object->SetActive(shown);
}

// Sets all six buttons each time, so nothing remains from the previous set. Reset | Play |
// Translate is 38: 38 & 4 is nonzero and shows play, 38 & 8 is 0 and hides pause. A new button
// needs its own bit and a line here.
void DialoguePanel::ShowOnly(int shown) {
    Show(_talkButton, shown & Talk);
    Show(_resetButton, shown & Reset);
    Show(_playButton, shown & Play);
    Show(_pauseButton, shown & Pause);
    Show(_continueButton, shown & Continue);
    Show(_translateButton, shown & Translate);
}

void DialoguePanel::OnShowTalkBtn(Events::ShowTalkBtnEvent&) { ShowOnly(Talk | Translate); }
void DialoguePanel::OnShowPlayBtn(Events::ShowPlayBtnEvent&) { ShowOnly(Reset | Play | Translate); }
void DialoguePanel::OnShowPauseBtn(Events::ShowPauseBtnEvent&) { ShowOnly(Reset | Pause | Translate); }
void DialoguePanel::OnShowContinueBtn(Events::ShowContinueBtnEvent&) { ShowOnly(Reset | Continue | Translate); }
void DialoguePanel::OnHideAllBtns(Events::HideAllBtnsEvent&) { ShowOnly(0); }
// Touches one button only, and its effect lasts until the next ShowOnly sets that button again.
void DialoguePanel::OnToggleTranslateBtn(Events::ToggleTranslateBtnEvent& e) { Show(_translateButton, e.IsVisible()); }

void DialoguePanel::PlaySpeakerReferenceAudio() {
    Publish(Events::PlayViaConvStructEvent());
    // Publish returns no result, so the buttons swap whether or not a bus took the event.
    TogglePauseBtn(true);
}

void DialoguePanel::PauseSpeakerReferenceAudio() {
    Publish(Events::PauseViaConvStructEvent());
    TogglePauseBtn(false);
}

void DialoguePanel::ResetSpeakerReferenceAudio() { Publish(Events::ResetViaConvStructEvent()); }

void DialoguePanel::ContinueToTalkBtn() { Publish(Events::ContinueToTalkEvent()); }

void DialoguePanel::ShowDialogueTranslation() {
    Show(_dialogueTextBox, false);
    Show(_dialogueTextBoxTranslation, true);
}

void DialoguePanel::HideDialogueTranslation() {
    Show(_dialogueTextBoxTranslation, false);
    Show(_dialogueTextBox, true);
}

// Sets the pair to opposite states and leaves the other four buttons alone.
void DialoguePanel::TogglePauseBtn(bool isVisible) {
    Show(_pauseButton, isVisible);
    Show(_playButton, !isVisible);
}

// Callers pass temporaries; the named parameter e is an lvalue, which lets it bind to PublishIn's
// plain reference. The event dies when the calling statement ends, so a receiver must not keep a
// reference to it.
void DialoguePanel::Publish(Events::GameEvent&& e) const { PublishIn(GetWorld(), e); }

}  // namespace Vell::UI
