/*
 * Fills the question panel and switches its language and its explanation. The setters write to
 * either language's widgets whichever one is showing, so both can be filled before the learner
 * toggles. Scene references may be left unset; the step that needs one is then skipped.
 */
#include "challenge/questions/TOEICQuestionView.h"

#include "content/utilities/EaseMenu.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/text/RichTextLabel.h"

namespace Vell::ChallengeControllers {

void TOEICQuestionView::Start() { FindEase(); }

// Looks the ease up once and keeps it. Showing and hiding call this too, so they also work before
// Start has run.
void TOEICQuestionView::FindEase() {
    if (!_answerExplanationPanelEase && _answerExplanationPanel) {
        _answerExplanationPanelEase = _answerExplanationPanel->GetComponent<UI::EaseMenu>();
    }
}

void TOEICQuestionView::SetQuestionImage(const std::string& image, bool isJP) {
    if (Engine::Image* target = isJP ? _toeicQuestionImageJP : _toeicQuestionImage) {
        target->SetSprite(Engine::ResourcePath{image});
    }
}

void TOEICQuestionView::SetQuestionText(const std::string& text, bool isJP) {
    if (Engine::RichTextLabel* target = isJP ? _toeicQuestionTextJPObject : _toeicQuestionTextObject) {
        target->SetText(text);
    }
}

void TOEICQuestionView::SetExplanationText(const std::string& text) {
    if (_answerExplanationText) _answerExplanationText->SetText(text);
}

void TOEICQuestionView::SetShown(Engine::Component* c, bool shown) {
    if (c) c->Owner().SetActive(shown);
}

void TOEICQuestionView::TranslateTOEICQuestionButtonCallback(bool showJP) {
    _showJP = showJP;
    SetShown(_toeicQuestionImageJP, showJP);
    SetShown(_toeicQuestionTextJPObject, showJP);
    SetShown(_toeicQuestionImage, !showJP);
    SetShown(_toeicQuestionTextObject, !showJP);
}

void TOEICQuestionView::ShowExplanationPanel() {
    if (!_answerExplanationPanel) return;
    FindEase();
    // Activated before the ease starts, so that the movement is seen.
    _answerExplanationPanel->SetActive(true);
    if (_answerExplanationPanelEase) _answerExplanationPanelEase->StartEase();
}

void TOEICQuestionView::HideExplanationPanel() {
    if (!_answerExplanationPanel) return;
    FindEase();
    // Only a panel that its ease reports as on screen slides out; otherwise it is deactivated at
    // once. On the sliding path this method does not deactivate the panel itself.
    if (_answerExplanationPanelEase && _answerExplanationPanelEase->OnScreen()) {
        _answerExplanationPanelEase->ReverseEase();
    } else {
        _answerExplanationPanel->SetActive(false);
    }
}

}  // namespace Vell::ChallengeControllers
