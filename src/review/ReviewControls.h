#pragma once
// The review screens' bottom buttons and the gloss popup.
//
// LowerButtonPanel: TranslateAction flips _showEng (true at first) and
// publishes TranslateEvent(_showEng); on every TranslateEvent the translate
// label reads "日本語" while English is shown and "英語" while Japanese is
// (the language the next tap switches to). PlayPauseAction flips its own
// playing flag and publishes PlayPauseEvent with it; ReadThroughEnded (bind
// it to the list's onReadThroughEnded) sets the flag back. The play label
// reads _playText or _pauseText for the tap it offers. Both listen from
// creation to destruction.
//
// ModalPopup: ShowModalPopupEvent sets popUpText (text, size truncated to a
// whole number), moves popUp so that the middle of its bottom edge is at the
// event's point (canvas units under a parent at the canvas origin), brings it
// in front of its siblings and shows it, sized to its text (at most
// maxTextWidth wide) plus padding; HideModalPopupEvent hides it.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Types.h"

namespace Vell::Engine {
class GameObject;
class RichTextLabel;
}  // namespace Vell::Engine
namespace Vell::ReviewScreenEvents {
class TranslateEvent;
class PlayPauseEvent;
class ShowModalPopupEvent;
class HideModalPopupEvent;
}  // namespace Vell::ReviewScreenEvents

namespace Vell::UI {

class LowerButtonPanel : public Engine::Component {
public:
    static constexpr const char* ShowJapaneseLabel = "日本語";
    static constexpr const char* ShowEnglishLabel = "英語";

    void TranslateAction();
    void PlayPauseAction();
    void ReadThroughEnded();
    void OnTranslate(ReviewScreenEvents::TranslateEvent& e);

    bool ShowsEnglish() const { return _showEng; }
    bool Playing() const { return _playing; }

protected:
    void Awake() override;

private:
    friend void RegisterReviewComponents();
    void ShowPlayLabel();

    Engine::RichTextLabel* _translateButtonText = nullptr;
    Engine::RichTextLabel* _playButtonText = nullptr;
    std::string _playText = "Listen";
    std::string _pauseText = "Pause";
    bool _showEng = true;
    bool _playing = false;
};

class ModalPopup : public Engine::Component {
public:
    void OnShow(ReviewScreenEvents::ShowModalPopupEvent& e);
    void OnHide(ReviewScreenEvents::HideModalPopupEvent& e);

protected:
    void Awake() override;

private:
    friend void RegisterReviewComponents();
    Engine::GameObject* _popUp = nullptr;
    Engine::RichTextLabel* _popUpText = nullptr;
    float _maxTextWidth = 560;
    Engine::Vector2 _padding{28, 14};
};

}  // namespace Vell::UI
