#pragma once
// Word buttons of the older review's cards.
//
// WordButtonViewModel is the abstract button. PopulateView stores the texts
// and size, calls SetInteractability(isTouchable), then stores highlightDelay
// and isSpeaker. While touch is enabled, pressing the button publishes
// ShowModalPopupEvent (the gloss, the font size, and a point popupOffset
// canvas units above the middle of the button's top edge, y growing
// downward) and releasing it publishes HideModalPopupEvent; the press and
// the release are heard from the button's onPress / onRelease.
//
// TMWordButton: the label shows the word in black, or for the learner's own
// line in grey and italic; a touchable word is underlined. Its highlight
// action lights the label's words one after another through the label's
// TMWordHighlighter, p seconds apart (p = 1 for the no-argument form).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/core/Types.h"

namespace Vell::Engine {
class Button;
class RichTextLabel;
}  // namespace Vell::Engine

namespace Vell::UI {

class TMWordHighlighter;

class WordButtonViewModel : public Engine::Component {
public:
    virtual void PopulateView(const std::string& engText, const std::string& jpText, float fontSize,
                              bool isTouchable, bool isSpeaker, float highlightDelay);
    virtual void SetInteractability(bool isTouchable);
    virtual Engine::Task PerformHighlightAction();
    virtual Engine::Task PerformHighlightAction(float p);
    virtual int PerformHighlightAction2(int) { return 0; }
    virtual void OnButtonPressed();
    virtual void OnButtonReleased();

    const std::string& EngText() const { return _engText; }
    const std::string& JpText() const { return _jpText; }
    float FontSize() const { return _fontSize; }
    bool IsSpeaker() const { return _isSpeaker; }
    bool IsTouchEventEnabled() const { return _isTouchEventEnabled; }
    Engine::Button* WordButton() const { return _wordButton; }
    Engine::RichTextLabel* Label() const { return _label; }

protected:
    void Awake() override;

public:
    // Scene fields.
    Engine::Button* _wordButton = nullptr;
    Engine::RichTextLabel* _label = nullptr;
    float _popupOffset = 50;

protected:
    std::string _engText;
    std::string _jpText;
    float _fontSize = 0;
    bool _isSpeaker = false;
    float _highlightDelay = 0;
    bool _isTouchEventEnabled = false;
};

class TMWordButton : public WordButtonViewModel {
public:
    static constexpr const char* SpeakerColor = "#8C8C8C";
    static constexpr const char* OtherColor = "#000000";

    void PopulateView(const std::string& engText, const std::string& jpText, float fontSize, bool isTouchable,
                      bool isSpeaker, float highlightDelay) override;
    void SetInteractability(bool isTouchable) override;
    Engine::Task PerformHighlightAction() override;
    Engine::Task PerformHighlightAction(float p) override;

    // The label's marked-up text for a word.
    static std::string LabelText(const std::string& word, bool isSpeaker, bool underlined);

private:
    friend void RegisterReviewComponents();
    TMWordHighlighter* _tmWordHighlighter = nullptr;
};

}  // namespace Vell::UI
