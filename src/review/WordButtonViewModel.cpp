/*
 * Feeds a word and its gloss into a button, and turns presses into popup events on the world's
 * event bus. PopulateView ends up in the virtual SetInteractability, so in TMWordButton the base
 * class's populate step also rewrites the label. The stored texts and flags are what the press
 * handler and the label markup read later, so they have to be in place before that call.
 */
#include "review/WordButtonViewModel.h"

#include "effects/WordHighlighters.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/text/RichTextLabel.h"
#include "services/events/EventController.h"
#include "services/events/ReviewScreenEvents.h"

namespace Vell::UI {

using ReviewScreenEvents::HideModalPopupEvent;
using ReviewScreenEvents::ShowModalPopupEvent;

// References already set are kept; only missing ones are looked up on the object and its children.
// The listeners are handed to Disposables(), which ties them to this component because they
// capture this.
void WordButtonViewModel::Awake() {
    if (!_wordButton) _wordButton = Owner().GetComponent<Engine::Button>();
    if (!_label) _label = Owner().GetComponentInChildren<Engine::RichTextLabel>(true);
    if (_wordButton) {
        _wordButton->OnPress().AddListener([this] { OnButtonPressed(); }).AddTo(Disposables());
        _wordButton->OnRelease().AddListener([this] { OnButtonReleased(); }).AddTo(Disposables());
    }
}

void WordButtonViewModel::PopulateView(const std::string& engText, const std::string& jpText, float fontSize,
                                       bool isTouchable, bool isSpeaker, float highlightDelay) {
    _engText = engText;
    _jpText = jpText;
    _fontSize = fontSize;
    // A virtual call: an override runs here, before _isSpeaker and _highlightDelay are stored
    // below.
    SetInteractability(isTouchable);
    _highlightDelay = highlightDelay;
    _isSpeaker = isSpeaker;
}

void WordButtonViewModel::SetInteractability(bool isTouchable) {
    _isTouchEventEnabled = isTouchable;
    if (_wordButton) _wordButton->SetInteractable(isTouchable);
}

Engine::Task WordButtonViewModel::PerformHighlightAction() { co_await Engine::NextFrame{}; }

Engine::Task WordButtonViewModel::PerformHighlightAction(float) { co_await Engine::NextFrame{}; }

void WordButtonViewModel::OnButtonPressed() {
    if (!_isTouchEventEnabled) return;
    auto* bus = Events::EventController::Instance(GetWorld());
    if (!bus) return;
    const Engine::Rect bounds = Engine::ResolvePlacement(Owner()).CanvasBounds();
    // With bounds at x 100, y 300, width 80 and an offset of 50, the point is (140, 250).
    const Events::Vector3 position{bounds.x + bounds.width / 2, bounds.y - _popupOffset, 0};
    bus->Publish(ShowModalPopupEvent(position, _jpText, _fontSize));
}

void WordButtonViewModel::OnButtonReleased() {
    if (!_isTouchEventEnabled) return;
    if (auto* bus = Events::EventController::Instance(GetWorld())) bus->Publish(HideModalPopupEvent());
}

// ---------------------------------------------------------------- TMWordButton

std::string TMWordButton::LabelText(const std::string& word, bool isSpeaker, bool underlined) {
    // Italic goes inside underline: "cat" with both flags gives "<u><i>cat</i></u>".
    std::string text = isSpeaker ? "<i>" + word + "</i>" : word;
    return underlined ? "<u>" + text + "</u>" : text;
}

void TMWordButton::PopulateView(const std::string& engText, const std::string& jpText, float fontSize,
                                bool isTouchable, bool isSpeaker, float highlightDelay) {
    if (_label) {
        _label->SetColor(Engine::Color::FromHex(isSpeaker ? SpeakerColor : OtherColor).value_or(Engine::Color::Black()));
        // A size of 0 keeps the label's own font size.
        if (fontSize != 0) _label->SetFontSize(fontSize);
    }
    // Stored ahead of the base call, which reaches SetInteractability before it stores the flag
    // itself; otherwise the label would be marked up with the previous speaker flag.
    _isSpeaker = isSpeaker;
    _engText = engText;
    if (_label) _label->SetText(LabelText(engText, isSpeaker, false));
    WordButtonViewModel::PopulateView(engText, jpText, fontSize, isTouchable, isSpeaker, highlightDelay);
}

void TMWordButton::SetInteractability(bool isTouchable) {
    WordButtonViewModel::SetInteractability(isTouchable);
    // Rebuilds the label from the stored word, so underlining follows the touch state whenever it
    // changes.
    if (_label) _label->SetText(LabelText(_engText, _isSpeaker, isTouchable));
}

Engine::Task TMWordButton::PerformHighlightAction() { co_await PerformHighlightAction(1.0f); }

Engine::Task TMWordButton::PerformHighlightAction(float p) {
    const int count = _label ? _label->WordCount() : 0;
    for (int k = 0; k < count; ++k) {
        if (_tmWordHighlighter) _tmWordHighlighter->HighlightWord(k);
        // Also waits after the last word, so three words at p = 0.5 take about 1.5 seconds. The
        // pacing is the same without a highlighter.
        co_await Engine::WaitForSeconds{p};
    }
    if (count == 0) co_await Engine::NextFrame{};
}

}  // namespace Vell::UI
