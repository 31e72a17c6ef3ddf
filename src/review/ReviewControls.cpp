/*
 * Drives the review screen's two lower buttons and its popup. A tap flips a flag in
 * LowerButtonPanel and publishes the new value. The play label is set directly from its flag,
 * while the translate label waits for the event to come back through OnTranslate. ModalPopup is
 * driven by events alone, and both classes subscribe in Awake and do without any label or object
 * that is not set.
 */
#include "review/ReviewControls.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/text/RichTextLabel.h"
#include "services/events/EventController.h"
#include "services/events/ReviewScreenEvents.h"

namespace Vell::UI {

using namespace ReviewScreenEvents;

// ---------------------------------------------------------------- LowerButtonPanel

void LowerButtonPanel::Awake() {
    if (auto* bus = Events::EventController::Instance(GetWorld())) {
        bus->SubscribeScoped(Events::EventDelegate<TranslateEvent>(this, &LowerButtonPanel::OnTranslate))
            .AddTo(Disposables());
    }
    // Puts the play label in step with _playing from the start. The translate label keeps its
    // scene text until the first TranslateEvent.
    ShowPlayLabel();
}

void LowerButtonPanel::TranslateAction() {
    _showEng = !_showEng;
    if (auto* bus = Events::EventController::Instance(GetWorld())) bus->Publish(TranslateEvent(_showEng));
}

void LowerButtonPanel::OnTranslate(TranslateEvent& e) {
    if (_translateButtonText) _translateButtonText->SetText(e.showEnglish() ? ShowJapaneseLabel : ShowEnglishLabel);
}

void LowerButtonPanel::PlayPauseAction() {
    // Flipped first, so label and event both carry the new state: the first tap makes it true,
    // shows _pauseText and publishes true.
    _playing = !_playing;
    ShowPlayLabel();
    if (auto* bus = Events::EventController::Instance(GetWorld())) bus->Publish(PlayPauseEvent(_playing));
}

// Publishes nothing, so PlayPauseEvent stands for taps only and the end of a reading does not set
// off another one.
void LowerButtonPanel::ReadThroughEnded() {
    _playing = false;
    ShowPlayLabel();
}

void LowerButtonPanel::ShowPlayLabel() {
    if (_playButtonText) _playButtonText->SetText(_playing ? _pauseText : _playText);
}

// ---------------------------------------------------------------- ModalPopup

void ModalPopup::Awake() {
    if (auto* bus = Events::EventController::Instance(GetWorld())) {
        bus->SubscribeScoped(Events::EventDelegate<ShowModalPopupEvent>(this, &ModalPopup::OnShow)).AddTo(Disposables());
        bus->SubscribeScoped(Events::EventDelegate<HideModalPopupEvent>(this, &ModalPopup::OnHide)).AddTo(Disposables());
    }
}

void ModalPopup::OnShow(ShowModalPopupEvent& e) {
    if (_popUpText) {
        _popUpText->SetText(e.popupText());
        // 17.9 becomes 17. Anything below 1 becomes 0 or less and leaves the label's present size.
        const float size = std::trunc(e.fontSize());
        if (size > 0) _popUpText->SetFontSize(size);
    }
    if (!_popUp) return;
    if (_popUpText) {
        // The popup wraps its text: as wide as the text, up to _maxTextWidth.
        const Engine::Vector2 text = _popUpText->PreferredSize(_maxTextWidth);
        _popUp->Rect().sizeDelta = {text.x + 2 * _padding.x, text.y + 2 * _padding.y};
    }
    // Written on each show, so the place does not depend on values left in the scene or by other
    // code.
    _popUp->Rect().anchorMin = {0, 0};
    _popUp->Rect().anchorMax = {0, 0};
    _popUp->Rect().pivot = {0.5f, 1};
    _popUp->Rect().anchoredPosition = {e.popupPosition().x, e.popupPosition().y};
    _popUp->SetAsLastSibling();
    // Comes last, so the popup appears with its text, size and place already set.
    _popUp->SetActive(true);
}

void ModalPopup::OnHide(HideModalPopupEvent&) {
    if (_popUp) _popUp->SetActive(false);
}

}  // namespace Vell::UI
