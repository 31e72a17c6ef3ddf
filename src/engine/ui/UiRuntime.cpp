#include "engine/ui/UiRuntime.h"

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"

namespace Vell::Engine {

UiRuntime::UiRuntime(World& world) : _world(world), _input(world) {
    _inputSystem = world.AddSystem(FramePhase::Input, [this] {
        // Taken out first: a handler may post more (they wait for the next frame).
        auto events = std::move(_pending);
        _pending.clear();
        for (const InputEvent& event : events) _input.Handle(event);
    });
    _renderSystem = world.AddSystem(FramePhase::Render, [this] {
        Canvas::BuildFrame(_world, _frame);
        if (_present) _present(_frame);
    });
}

UiRuntime::~UiRuntime() = default;

const DrawList& UiRuntime::BuildNow() {
    Canvas::BuildFrame(_world, _frame);
    return _frame;
}

}  // namespace Vell::Engine
