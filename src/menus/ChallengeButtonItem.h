#pragma once
// One entry of the challenge list: the challenge's name, its progress bar
// and an optional handle shown while the bar animates. The Button on the
// same object is the tap.
//
// Scene fields: "_textObj" (the name label), "_progressBar" (a Slider),
// "_handle" (an object), "_lockMark" (an object shown while locked).
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/text/RichTextLabel.h"
#include "store/Challenge.h"

namespace Vell::GameControllers {
class ChallengeButtonFactory;
}

namespace Vell::UI {

class ChallengeButtonItem : public Engine::Component {
public:
    static constexpr Engine::Color StruckColour{183 / 255.0f, 183 / 255.0f, 183 / 255.0f, 1};
    static constexpr double BarEaseSeconds = 0.75;

    // New copies of the challenge-button template, with their item.
    class Factory {
    public:
        explicit Factory(const GameControllers::ChallengeButtonFactory* templates) : _templates(templates) {}
        // Null (logged) when the copy cannot be made or has no ChallengeButtonItem.
        ChallengeButtonItem* Create() const;

    private:
        const GameControllers::ChallengeButtonFactory* _templates;
    };

    // Label := the challenge's name; without a progress bar only the error
    // "_progressBar hasn't been set in ChallengeButtonItem" is logged.
    void SetChallengeDetails(const DataContainers::Challenge& challenge);
    // Bar := its maximum x progress.
    void SetProgress(float progress);
    // The label greyed; the button stays tappable.
    void StrikeThrough();
    // A challenge not open yet: greyed, a lock shown, the bar hidden, not tappable.
    void SetLocked(bool locked);
    // The bar eases from progress - incrementSize to progress (back ease-out,
    // 0.75 s, handle shown), then after one more second the handle hides.
    Engine::Task AnimateProgressBar(float progress, float incrementSize);
    // Label greyed, then 0.04 s per character of the label.
    Engine::Task AnimateStrikeThrough();
    std::string ChallengeName() const { return _textObj ? _textObj->Text() : std::string(); }

    Engine::Button* GetButton() const { return Owner().GetComponent<Engine::Button>(); }
    Engine::Slider* ProgressBar() const { return _progressBar; }
    float BarValue() const { return _progressBar ? _progressBar->Value() : 0.0f; }

    Engine::RichTextLabel* _textObj = nullptr;
    Engine::Slider* _progressBar = nullptr;
    Engine::GameObject* _handle = nullptr;
    Engine::GameObject* _lockMark = nullptr;
};

}  // namespace Vell::UI
