#pragma once
// Camera moves toward whoever speaks, or along a series of points. Each
// focus publishes SetCameraFocusPositionEvent (point, zoom, _focusCurve,
// must-focus true); the camera-focus animator carries it out. A zoom of -1
// keeps the camera's zoom.
//
// SetFocusTargetFromDialogue: _targetData names a scene object per speaker
// (exact names; a repeated name is logged and its first entry kept).
// SetFocus(line) focuses on the centre of that object's rectangle in canvas
// units (depth 0) as it is at that moment; an unknown speaker changes
// nothing. With a conversation reader set ("reader"), every line it makes
// current is passed to SetFocus from this component's start.
//
// SetFocusTargetFromPoints: CurrentPoint is _points[_currentIndex] (Linear)
// or a point drawn uniformly at random (Random). DoFocus focuses on it, then
// raises _onPointFocused, and for Linear advances. AdvancePoint (Linear only;
// otherwise std::logic_error "Trying to advance point when we are not using
// a linear selection method") moves to the next point, back to 0 after the
// last when _repeat, else past the end, raising _onEndReached; past the end
// DoFocus does nothing.
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "content/DialogueData.h"
#include "engine/core/Component.h"
#include "engine/core/EditorEvent.h"
#include "engine/core/FieldCodec.h"
#include "engine/tween/AnimationCurve.h"
#include "services/events/GameEvent.h"

namespace Vell::ChallengeUtility {
class ConversationReader;
}

namespace Vell::UI {

class SetFocusTarget : public Engine::Component {
public:
    static constexpr float KeepZoom = -1.0f;
    void FocusOnTarget(Events::Vector3 point, float zoom);

    // Scene field.
    Engine::AnimationCurve _focusCurve = Engine::AnimationCurve::Linear(0, 0, 1, 1);
};

struct FocusTargetData {
    std::string _targetName;
    Engine::GameObject* _targetPoint = nullptr;
    float _zoom = SetFocusTarget::KeepZoom;
    static void Describe(Engine::StructDescriber<FocusTargetData>& d) {
        d.Field("_targetName", &FocusTargetData::_targetName)
            .Field("_targetPoint", &FocusTargetData::_targetPoint)
            .Field("_zoom", &FocusTargetData::_zoom);
    }
};

class SetFocusTargetFromDialogue : public SetFocusTarget {
public:
    void SetFocus(const DataContainers::DialogueData& dialogue);
    const std::map<std::string, FocusTargetData>& TargetPoints() const { return _targetPoints; }

    // Scene fields.
    std::vector<FocusTargetData> _targetData;
    ChallengeUtility::ConversationReader* _reader = nullptr;

protected:
    void Awake() override;
    void Start() override;

private:
    std::map<std::string, FocusTargetData> _targetPoints;
};

enum class PointSelectionMethod { Linear = 0, Random = 1 };

struct Point3 {
    float x = 0, y = 0, z = 0;
    static void Describe(Engine::StructDescriber<Point3>& d) {
        d.Field("x", &Point3::x).Field("y", &Point3::y).Field("z", &Point3::z);
    }
};

struct FocusPoint {
    Point3 _point;
    float _zoom = SetFocusTarget::KeepZoom;
    static void Describe(Engine::StructDescriber<FocusPoint>& d) {
        d.Field("_point", &FocusPoint::_point).Field("_zoom", &FocusPoint::_zoom);
    }
};

class SetFocusTargetFromPoints : public SetFocusTarget {
public:
    void DoFocus();
    void AdvancePoint();
    // None when the list is empty or a non-repeating series has passed its end.
    std::optional<FocusPoint> CurrentPoint();
    int CurrentIndex() const { return _currentIndex; }
    void SeedRandom(unsigned seed) { _random.seed(seed); }

    // Scene fields.
    PointSelectionMethod _selectionMethod = PointSelectionMethod::Linear;
    bool _repeat = true;
    std::vector<FocusPoint> _points;
    Engine::EditorEvent<> _onPointFocused;
    Engine::EditorEvent<> _onEndReached;

private:
    int _currentIndex = 0;
    std::mt19937 _random{std::random_device{}()};
};

}  // namespace Vell::UI
