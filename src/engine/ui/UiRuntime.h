#pragma once
// The UI's place in the frame loop, for the program:
//
//   Engine::UiRuntime ui(world);
//   ui.SetMapping(renderer.Mapping());            // whenever the output size changes
//   ui.SetPresenter([&](const DrawList& list) { renderer.Render(list); });
//   ... the window's events: ui.Post(event) (any time; handled in order)
//
// Construction adds two world systems, removed on destruction:
//   FramePhase::Input   posted events are handed to Input() in order
//   FramePhase::Render  every root canvas is laid out and drawn into Frame(),
//                       then the presenter (if any) gets the list
// BuildNow() does the Render-phase work outside a frame (a screenshot of the
// current state).
#include <functional>
#include <vector>

#include "engine/render/CanvasMapping.h"
#include "engine/render/DrawList.h"
#include "engine/core/InputEvent.h"
#include "engine/rx/Subscription.h"
#include "engine/ui/UIInput.h"

namespace Vell::Engine {

class World;

class UiRuntime {
public:
    explicit UiRuntime(World& world);
    ~UiRuntime();
    UiRuntime(const UiRuntime&) = delete;
    UiRuntime& operator=(const UiRuntime&) = delete;

    UIInput& Input() { return _input; }
    void Post(InputEvent event) { _pending.push_back(std::move(event)); }
    void SetMapping(const CanvasMapping& mapping) { _input.SetMapping(mapping); }
    void SetPresenter(std::function<void(const DrawList&)> present) { _present = std::move(present); }

    const DrawList& Frame() const { return _frame; }
    const DrawList& BuildNow();

private:
    World& _world;
    UIInput _input;
    std::vector<InputEvent> _pending;
    DrawList _frame;
    std::function<void(const DrawList&)> _present;
    Rx::Subscription _inputSystem;
    Rx::Subscription _renderSystem;
};

}  // namespace Vell::Engine
