#pragma once
// The TOEIC question panel: a question picture and text in English and in
// Japanese (the translate toggle shows exactly one pair), the answers (in
// AnswerContainer, filled by the challenge that opens the view) and an
// explanation panel that slides in and out with its EaseMenu (found on the
// panel when the view starts; without one the panel is only shown / hidden).
//
// Scene fields: toeicQuestionImage, toeicQuestionImageJP (Images),
// toeicQuestionTextObject, toeicQuestionTextJPObject, answerExplanationText
// (Text labels), answerExplanationPanel, answerExplanationPanelOKButton,
// answerContainer (objects).
#include <string>

#include "challenge/questions/QuestionsRegistration.h"
#include "engine/core/Component.h"

namespace Vell::Engine {
class Image;
class RichTextLabel;
}  // namespace Vell::Engine
namespace Vell::UI {
class EaseMenu;
}

namespace Vell::ChallengeControllers {

class TOEICQuestionView : public Engine::Component {
public:
    // A picture by resource path ("Images/EP1/..."); the Japanese one when isJP.
    void SetQuestionImage(const std::string& image, bool isJP);
    void SetQuestionText(const std::string& text, bool isJP);
    void SetExplanationText(const std::string& text);
    // The Japanese text and picture show exactly when showJP, the English ones exactly when not.
    void TranslateTOEICQuestionButtonCallback(bool showJP);
    void ShowExplanationPanel();
    void HideExplanationPanel();

    Engine::GameObject* AnswerContainer() const { return _answerContainer; }
    Engine::RichTextLabel* QuestionTextObject() const { return _toeicQuestionTextObject; }
    bool ShowsJapanese() const { return _showJP; }

protected:
    void Start() override;

private:
    friend void ChallengeUtility::RegisterQuestionComponents();
    void FindEase();
    void SetShown(Engine::Component* c, bool shown);

    Engine::Image* _toeicQuestionImage = nullptr;
    Engine::Image* _toeicQuestionImageJP = nullptr;
    Engine::RichTextLabel* _toeicQuestionTextObject = nullptr;
    Engine::RichTextLabel* _toeicQuestionTextJPObject = nullptr;
    Engine::GameObject* _answerExplanationPanel = nullptr;
    Engine::RichTextLabel* _answerExplanationText = nullptr;
    Engine::GameObject* _answerExplanationPanelOKButton = nullptr;
    Engine::GameObject* _answerContainer = nullptr;
    UI::EaseMenu* _answerExplanationPanelEase = nullptr;
    bool _showJP = false;
};

}  // namespace Vell::ChallengeControllers
