/*
 * Chooses a point and zoom, from the current speaker or from a list, and sends both through
 * FocusOnTarget as a camera event. The dialogue form looks speakers up in a map built once in
 * Awake; the points form keeps its place in _currentIndex, where a value equal to the list's size
 * means the series is over.
 */
#include "characters/FocusTargets.h"

#include <stdexcept>

#include "challenge/ConversationReader.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/ui/RectLayout.h"
#include "services/events/EventController.h"
#include "services/events/SceneEvents.h"

namespace Vell::UI {

void SetFocusTarget::FocusOnTarget(Events::Vector3 point, float zoom) {
    // Without an event controller the request is dropped silently.
    if (auto* bus = Events::EventController::Instance(GetWorld())) {
        bus->Publish(Events::SetCameraFocusPositionEvent(point, zoom, _focusCurve, true));
    }
}

// ---------------------------------------------------------------- from dialogue

void SetFocusTargetFromDialogue::Awake() {
    for (const FocusTargetData& entry : _targetData) {
        // emplace leaves an existing key alone and returns false, which is how the first entry
        // wins. Later changes to _targetData do not reach this map.
        if (!_targetPoints.emplace(entry._targetName, entry).second) {
            Engine::Log::Error("SetFocusTargetFromDialogue: the speaker '" + entry._targetName +
                               "' is named twice; the first entry is kept");
        }
    }
}

void SetFocusTargetFromDialogue::Start() {
    if (!_reader) return;
    _reader->OnDialogueChanged()
        .AddListener([this](const DataContainers::DialogueData& line) { SetFocus(line); })
        .AddTo(Disposables());
}

void SetFocusTargetFromDialogue::SetFocus(const DataContainers::DialogueData& dialogue) {
    const auto found = _targetPoints.find(dialogue.Name);
    if (found == _targetPoints.end() || !found->second._targetPoint) return;
    // Resolved on each call, so a target that has moved is followed. Bounds at 100, 50 with size
    // 40 by 20 give the point 120, 60.
    const Engine::Rect bounds = Engine::ResolvePlacement(*found->second._targetPoint).CanvasBounds();
    FocusOnTarget({bounds.x + bounds.width / 2, bounds.y + bounds.height / 2, 0}, found->second._zoom);
}

// ---------------------------------------------------------------- from points

std::optional<FocusPoint> SetFocusTargetFromPoints::CurrentPoint() {
    if (_points.empty()) return std::nullopt;
    if (_selectionMethod == PointSelectionMethod::Random) {
        // Both bounds are inclusive, hence size minus one; the empty check above keeps that
        // unsigned subtraction from wrapping.
        std::uniform_int_distribution<size_t> pick(0, _points.size() - 1);
        return _points[pick(_random)];
    }
    if (_currentIndex < 0 || _currentIndex >= static_cast<int>(_points.size())) return std::nullopt;
    return _points[_currentIndex];
}

void SetFocusTargetFromPoints::DoFocus() {
    // Asked for once, because in Random mode each call draws a new point.
    const std::optional<FocusPoint> point = CurrentPoint();
    if (!point) return;
    FocusOnTarget({point->_point.x, point->_point.y, point->_point.z}, point->_zoom);
    _onPointFocused.Invoke();
    // Runs after _onPointFocused, so its listeners still see the index of the focused point. The
    // check is needed because AdvancePoint throws in Random mode.
    if (_selectionMethod == PointSelectionMethod::Linear) AdvancePoint();
}

void SetFocusTargetFromPoints::AdvancePoint() {
    if (_selectionMethod != PointSelectionMethod::Linear) {
        throw std::logic_error("Trying to advance point when we are not using a linear selection method");
    }
    const int count = static_cast<int>(_points.size());
    // With three points and no repeat, the step from 2 to 3 raises _onEndReached and later calls
    // stop here, so it is not raised again. An empty list also stops here, without the event.
    if (_currentIndex >= count) return;
    ++_currentIndex;
    if (_currentIndex < count) return;
    if (_repeat) {
        _currentIndex = 0;
    } else {
        _onEndReached.Invoke();
    }
}

}  // namespace Vell::UI
