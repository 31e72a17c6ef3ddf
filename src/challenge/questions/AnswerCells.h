#pragma once
// The answers of one multiple-choice question, as cells made from a template
// inside a container, with the shared motions of the question challenges:
//
//   Show        removes everything inside the container, then per option i
//               makes a cell (scale 1, shown), names it "AnswerCell<i+1>" and
//               its option button's object "AnswerButton<i+1>", binds the
//               button (index i, the question, the cell), disables it, puts
//               it one button width left of its resting place and labels it
//               with the option's OptionDescription; after 0.2 * i s it slides
//               right over 0.5 s (cubic ease-in) and is enabled at (0, 0).
//   ShowResult  a frame task on the owner: the chosen cell's background
//               blends to the right or wrong colour over 0.5 s, its text
//               becomes the result (optionally at another font size), the
//               result holds, every button slides out to the right (button i
//               after 0.2 * i s, 0.5 s, cubic ease-out, to width + 10), and
//               after 0.2 * (buttons) + 1 s `then` runs.
//
// Template: a cell whose descendant (or itself) has an OptionButton on an
// object with a fixed width (its anchors together) and an Image (the
// background); the OptionButton's optionMesh is the cell's text. While an
// option button is disabled its Button is not interactable either, so that a
// press before it has arrived, or after an answer, is refused.
//
// Slides run as frame tasks of the option buttons themselves, so they end
// with their cells; the owner must outlive ShowResult's task (it does: the
// task is the owner's).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/Question.h"
#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Types.h"

namespace Vell::UI {
class OptionButton;
}

namespace Vell::ChallengeUtility {

class AnswerCells {
public:
    using Pressed = std::function<void(int index, const DataContainers::Question& question, Engine::GameObject* cell)>;

    static constexpr float SlideSeconds = 0.5f;
    static constexpr float StaggerSeconds = 0.2f;
    static constexpr float BlendSeconds = 0.5f;

    struct Result {
        bool right = false;
        std::string text;
        std::optional<float> fontSize;  // unset: the cell's own size
        double holdSeconds = 1.0;
        Engine::Color correctColor;
        Engine::Color wrongColor;
    };

    void Configure(Engine::Component* owner, Engine::GameObject* container, Engine::ResourcePath cellTemplate) {
        _owner = owner;
        _container = container;
        _template = std::move(cellTemplate);
    }
    bool IsConfigured() const { return _owner && _container && !_template.Empty(); }

    // False (logged) when the cells cannot be made.
    bool Show(const DataContainers::Question& question, Pressed onPressed);
    // The option buttons inside the container, in order (cells being destroyed left out).
    std::vector<UI::OptionButton*> Buttons() const;
    void DisableAll();
    Engine::TaskHandle ShowResult(Engine::GameObject* cell, Result result, std::function<void()> then);
    // Removes every cell (the container stays).
    void Clear();

    Engine::GameObject* Container() const { return _container; }

private:
    Engine::Task ResultDisplay(Engine::GameObject* cell, Result result, std::function<void()> then);

    Engine::Component* _owner = nullptr;
    Engine::GameObject* _container = nullptr;
    Engine::ResourcePath _template;
};

// Disables or enables an option button together with its Button.
void SetOptionButtonEnabled(UI::OptionButton& button, bool enabled);

}  // namespace Vell::ChallengeUtility
