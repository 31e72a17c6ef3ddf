/*
 * Turns an item's place among the content's children into a fraction and starts a task that moves
 * the view there. The lookup runs before the task exists, so a missing item throws straight to the
 * caller.
 */
#include "content/utilities/ScrollRectExtensions.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"

namespace Vell::UI {
namespace {

constexpr float kTargetTolerance = 1e-6f;

Engine::Task Scroll(Engine::ScrollRect& view, float target, float duration) {
    const auto& clock = view.GetWorld().Clock();
    Engine::Tween tween(0.0f, target, duration, Engine::EaseType::CubicOut);
    while (tween.IsRunning()) {
        co_await Engine::NextFrame{};
        // The tween climbs from 0 to target, so the scroll sets out from 1 wherever the view stood
        // before.
        view.SetVerticalNormalizedPosition(1.0f - tween.Advance(clock.DeltaTime()));
    }
}

}  // namespace

Engine::TaskHandle ScrollRectExtensions::ScrollToItem(Engine::ScrollRect& scrollView, const Engine::GameObject& item,
                                                      float duration) {
    const Engine::GameObject* content = scrollView.Content();  // "Viewport/Content" unless configured
    int position = -1;
    if (content) {
        for (std::size_t i = 0; i < content->ChildCount(); ++i) {
            if (content->Child(i) == &item) position = static_cast<int>(i);
        }
    }
    if (position < 0) throw std::out_of_range("item: Couldn't find game object in the scroll rect");
    // The third of 4 children gives 2 / 4 = 0.5. A found item means at least one child, so the
    // divisor is not 0.
    const float target = static_cast<float>(position) / static_cast<float>(content->ChildCount());
    // The first child gives 0; the handle returned then belongs to no task.
    if (std::fabs(target) < kTargetTolerance) return {};
    return scrollView.StartTask(Scroll(scrollView, target, duration), "ScrollToItem");
}

}  // namespace Vell::UI
