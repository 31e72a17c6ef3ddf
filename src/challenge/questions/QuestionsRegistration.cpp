/*
 * Ties the names used in scene data to the members and methods of TOEICQuestionView. The strings
 * are the contract with the scenes: changing one here means changing it there, while a C++ member
 * can be renamed freely.
 */
#include "challenge/questions/QuestionsRegistration.h"

#include "challenge/questions/TOEICQuestionView.h"
#include "effects/ProgressBars.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/text/RichTextLabel.h"

namespace Vell::ChallengeUtility {

// The view declares this function a friend, which is what allows pointers to its private fields.
// _answerExplanationPanelEase and _showJP are not registered because the view sets them itself, by
// a lookup on the panel and by the translate callback.
void RegisterQuestionComponents() {
    using ChallengeControllers::TOEICQuestionView;
    Engine::ComponentRegistry::Instance()
        .Register<TOEICQuestionView>("TOEICQuestionView")
        .Field("toeicQuestionImage", &TOEICQuestionView::_toeicQuestionImage)
        .Field("toeicQuestionImageJP", &TOEICQuestionView::_toeicQuestionImageJP)
        .Field("toeicQuestionTextObject", &TOEICQuestionView::_toeicQuestionTextObject)
        .Field("toeicQuestionTextJPObject", &TOEICQuestionView::_toeicQuestionTextJPObject)
        .Field("answerExplanationPanel", &TOEICQuestionView::_answerExplanationPanel)
        .Field("answerExplanationText", &TOEICQuestionView::_answerExplanationText)
        .Field("answerExplanationPanelOKButton", &TOEICQuestionView::_answerExplanationPanelOKButton)
        .Field("answerContainer", &TOEICQuestionView::_answerContainer)
        .Method("TranslateTOEICQuestionButtonCallback", &TOEICQuestionView::TranslateTOEICQuestionButtonCallback)
        .Method("ShowExplanationPanel", &TOEICQuestionView::ShowExplanationPanel)
        .Method("HideExplanationPanel", &TOEICQuestionView::HideExplanationPanel);
}

}  // namespace Vell::ChallengeUtility
