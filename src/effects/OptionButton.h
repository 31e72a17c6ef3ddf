#pragma once
// An answer button of the question-style challenges: a press calls
// OnOptionButtonPressed with the button's index, its question and its cell,
// unless the button is disabled or no callback is set.
#include <functional>

#include "content/Question.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/text/RichTextLabel.h"

namespace Vell::UI {

class OptionButton : public Engine::Component {
public:
    using PressedCallback = std::function<void(int buttonIndex, const DataContainers::Question& question,
                                               Engine::GameObject* cell)>;

    void Enable() { _disabled = false; }
    void Disable() { _disabled = true; }
    bool IsDisabled() const { return _disabled; }
    const DataContainers::Question& CurrentQuestion() const { return _questionLinkedWithThisOption; }
    void SetCurrentQuestion(DataContainers::Question question) { _questionLinkedWithThisOption = std::move(question); }
    void SetButtonIndex(int index) { _buttonIndex = index; }
    Engine::GameObject* Cell() const { return _cell; }
    void setCell(Engine::GameObject* cell) { _cell = cell; }
    Engine::RichTextLabel* OptionMesh() const { return optionMesh; }

    PressedCallback OnOptionButtonPressed;

    // The press handler (connected to the button's click at start).
    void OnPressed();

protected:
    void Start() override;

private:
    friend void RegisterEffectsComponents();
    Engine::RichTextLabel* optionMesh = nullptr;
    DataContainers::Question _questionLinkedWithThisOption;
    Engine::Button* _buttonScript = nullptr;
    int _buttonIndex = 0;
    Engine::GameObject* _cell = nullptr;
    bool _disabled = false;
};

}  // namespace Vell::UI
