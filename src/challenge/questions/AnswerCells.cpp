/*
 * Builds one answer cell per question option, slides the buttons in from the left one after
 * another, and later plays the result on one cell before sliding them all out. No list of cells is
 * kept: the container's children are the state, read afresh by clearing, disabling and the
 * slide-out. Slides run as tasks of their own button, the result display as a task of the owner.
 * Cells that have slid out stay in the container until the next clear.
 */
#include "challenge/questions/AnswerCells.h"

#include "effects/OptionButton.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/text/RichTextLabel.h"

namespace Vell::ChallengeUtility {

namespace {

float Width(const Engine::GameObject& button) { return button.Rect().sizeDelta.x; }

// The option button's own label wins; the first label found in the cell is only the fallback, and
// may be null.
Engine::RichTextLabel* CellText(Engine::GameObject& cell) {
    if (auto* option = cell.GetComponentInChildren<UI::OptionButton>(true); option && option->OptionMesh()) {
        return option->OptionMesh();
    }
    return cell.GetComponentInChildren<Engine::RichTextLabel>(true);
}

Engine::Image* CellBackground(Engine::GameObject& cell) {
    if (auto* option = cell.GetComponentInChildren<UI::OptionButton>(true)) {
        if (auto* image = option->Owner().GetComponent<Engine::Image>()) return image;
    }
    return cell.GetComponentInChildren<Engine::Image>(true);
}

// Linear in all four channels, alpha included; t is not clamped, so the caller keeps it within
// 0..1.
Engine::Color Blend(const Engine::Color& a, const Engine::Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

double FrameTime(Engine::Component& c) { return c.GetWorld().Clock().DeltaTime(); }

// Button i waits delay s, then moves from x = -width to 0 with t^3, and is enabled there.
Engine::Task SlideIn(UI::OptionButton* button, float delay) {
    co_await Engine::WaitForSeconds{delay};
    Engine::GameObject& object = button->Owner();
    const float width = Width(object);
    const float start = -width;
    double elapsed = 0;
    while (elapsed < AnswerCells::SlideSeconds) {
        const float t = static_cast<float>(elapsed / AnswerCells::SlideSeconds);
        // Halfway through, t³ is 0.125, so a button 200 wide stands at -175: slow at first,
        // fastest on arrival.
        object.Rect().anchoredPosition.x = start + width * t * t * t;
        co_await Engine::NextFrame{};
        elapsed += FrameTime(*button);
    }
    // The loop ends without drawing t = 1, so the resting place is set exactly; y is zeroed here
    // too.
    object.Rect().anchoredPosition = {0, 0};
    SetOptionButtonEnabled(*button, true);
}

// From x = 0 to width + 10 with 1 - (1 - t)^3; the vertical position is kept.
Engine::Task SlideOut(UI::OptionButton* button, float delay) {
    co_await Engine::WaitForSeconds{delay};
    Engine::GameObject& object = button->Owner();
    const float distance = Width(object) + 10;
    double elapsed = 0;
    while (elapsed < AnswerCells::SlideSeconds) {
        const float u = 1 - static_cast<float>(elapsed / AnswerCells::SlideSeconds);
        // Halfway, u is 0.5 and the button has covered 0.875 of the distance: fast at first, then
        // slowing.
        object.Rect().anchoredPosition.x = distance * (1 - u * u * u);
        co_await Engine::NextFrame{};
        elapsed += FrameTime(*button);
    }
    object.Rect().anchoredPosition.x = distance;
}

}  // namespace

// Keeps the option button's own state and the interactable flag of the engine button beside it, if
// there is one, in step.
void SetOptionButtonEnabled(UI::OptionButton& button, bool enabled) {
    if (enabled) {
        button.Enable();
    } else {
        button.Disable();
    }
    if (auto* b = button.Owner().GetComponent<Engine::Button>()) b->SetInteractable(enabled);
}

void AnswerCells::Clear() {
    if (!_container) return;
    for (const auto& child : _container->Children()) {
        if (!child->IsDestroyRequested()) _container->GetWorld().Destroy(child.get());
    }
}

// A question without options just empties the container and returns true. On a failure midway, the
// cells already built stay.
bool AnswerCells::Show(const DataContainers::Question& question, Pressed onPressed) {
    if (!IsConfigured()) {
        Engine::Log::Error("AnswerCells: no answer container or cell template");
        return false;
    }
    Clear();
    Engine::World& world = _container->GetWorld();
    for (size_t i = 0; i < question.Options.size(); ++i) {
        Engine::GameObject* cell = world.Instantiate(_template.path, _container);
        if (!cell) return false;  // logged by Instantiate
        auto* button = cell->GetComponentInChildren<UI::OptionButton>(true);
        if (!button) {
            Engine::Log::Error("AnswerCells: the cell template " + _template.path + " has no OptionButton");
            world.Destroy(cell);
            return false;
        }
        // Object names count from 1 but the button index from 0: the first option is
        // "AnswerButton1" with index 0.
        const std::string number = std::to_string(i + 1);
        cell->SetAsLastSibling();
        cell->Rect().localScale = {1, 1};
        if (&button->Owner() != cell) cell->SetName("AnswerCell" + number);
        button->Owner().SetName("AnswerButton" + number);
        cell->SetActive(true);

        button->OnOptionButtonPressed = onPressed;
        button->SetButtonIndex(static_cast<int>(i));
        button->SetCurrentQuestion(question);
        button->setCell(cell);
        SetOptionButtonEnabled(*button, false);
        auto& position = button->Owner().Rect().anchoredPosition;
        // Set now because SlideIn moves the button only after its delay; until then a later button
        // would show at its template position.
        position.x = -Width(button->Owner());
        if (auto* text = CellText(*cell)) text->SetText(question.Options[i].OptionDescription);
        button->StartTask(SlideIn(button, StaggerSeconds * static_cast<float>(i)), "SlideIn");
    }
    return true;
}

// Cells already marked for destruction are skipped, so those of a previous question don't count
// among the current ones.
std::vector<UI::OptionButton*> AnswerCells::Buttons() const {
    std::vector<UI::OptionButton*> buttons;
    if (!_container) return buttons;
    for (const auto& child : _container->Children()) {
        if (child->IsDestroyRequested()) continue;
        for (auto* b : child->GetComponentsInChildren<UI::OptionButton>(true)) buttons.push_back(b);
    }
    return buttons;
}

void AnswerCells::DisableAll() {
    for (auto* b : Buttons()) SetOptionButtonEnabled(*b, false);
}

// Without an owner or a cell nothing starts: the handle is empty and the callback is not called.
Engine::TaskHandle AnswerCells::ShowResult(Engine::GameObject* cell, Result result, std::function<void()> then) {
    if (!_owner || !cell) return {};
    return _owner->StartTask(ResultDisplay(cell, std::move(result), std::move(then)), "ShowQuestionResult");
}

Engine::Task AnswerCells::ResultDisplay(Engine::GameObject* cell, Result result, std::function<void()> then) {
    Engine::Image* background = CellBackground(*cell);
    // White is a mere filler; without a background image the colour is never applied, but the
    // timing stays the same.
    const Engine::Color from = background ? background->GetColor() : Engine::Color::White();
    const Engine::Color to = result.right ? result.correctColor : result.wrongColor;
    double elapsed = 0;
    while (elapsed < BlendSeconds) {
        const float t = static_cast<float>(elapsed / BlendSeconds);
        if (background) background->SetColor(Blend(from, to, t));
        co_await Engine::NextFrame{};
        elapsed += _owner->GetWorld().Clock().DeltaTime();
    }
    if (background) background->SetColor(to);
    if (auto* text = CellText(*cell)) {
        if (result.fontSize) text->SetFontSize(*result.fontSize);
        text->SetText(result.text);
    }
    co_await Engine::WaitForSeconds{result.holdSeconds};

    const auto buttons = Buttons();
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->StartTask(SlideOut(buttons[i], StaggerSeconds * static_cast<float>(i)), "SlideOut");
    }
    // The slides are separate tasks, so their end is waited for by time. With 4 buttons the last
    // starts after 3 stagger steps, which leaves it one more step plus 1 s before the callback.
    co_await Engine::WaitForSeconds{StaggerSeconds * static_cast<double>(buttons.size()) + 1.0};
    if (then) then();
}

}  // namespace Vell::ChallengeUtility
