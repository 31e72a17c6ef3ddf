#pragma once
// Scene, navigation and camera events.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/tween/AnimationCurve.h"
#include "services/events/GameEvent.h"

namespace Vell::Events {

// Run a transition (template at TransitionURI) and load scene LevelID.
class LoadSceneTransitionEvent : public GameEvent {
public:
    LoadSceneTransitionEvent(std::string transitionURI, std::string levelID)
        : _transitionURI(std::move(transitionURI)), _levelID(std::move(levelID)) {}
    const std::string& TransitionURI() const { return _transitionURI; }
    const std::string& LevelID() const { return _levelID; }

private:
    std::string _transitionURI;
    std::string _levelID;
};

class LoadSceneEvent : public GameEvent {
public:
    explicit LoadSceneEvent(std::string sceneID) : _sceneID(std::move(sceneID)) {}
    const std::string& SceneID() const { return _sceneID; }

private:
    std::string _sceneID;
};

// A scene finished loading; LevelID is its index in the app's scene list.
class LevelLoadedEvent : public GameEvent {
public:
    explicit LevelLoadedEvent(int levelID) : _levelID(levelID) {}
    int LevelID() const { return _levelID; }

private:
    int _levelID;
};

class LevelPreLoadEvent : public GameEvent {};

class MainMenuLoadedEvent : public GameEvent {};

// Camera focus request. PositionTimeCurve maps time (seconds) to a blend
// factor; the animation lasts until the curve's last key.
class SetCameraFocusPositionEvent : public GameEvent {
public:
    using Curve = Engine::AnimationCurve;
    SetCameraFocusPositionEvent(Vector3 targetPosition, float zoom, Curve positionTimeCurve, bool mustFocus)
        : _targetPosition(targetPosition), _zoom(zoom), _positionTimeCurve(std::move(positionTimeCurve)),
          _mustFocus(mustFocus) {}
    const Vector3& TargetPosition() const { return _targetPosition; }
    float Zoom() const { return _zoom; }
    const Curve& PositionTimeCurve() const { return _positionTimeCurve; }
    bool MustFocus() const { return _mustFocus; }

private:
    Vector3 _targetPosition;
    float _zoom;
    Curve _positionTimeCurve;
    bool _mustFocus;
};

class ReviewOverlayEvent : public GameEvent {
public:
    ReviewOverlayEvent(int score, std::vector<std::string> vocabLearned)
        : _score(score), _vocabLearned(std::move(vocabLearned)) {}
    int Score() const { return _score; }
    const std::vector<std::string>& VocabLearned() const { return _vocabLearned; }

private:
    int _score;
    std::vector<std::string> _vocabLearned;
};

}  // namespace Vell::Events

namespace Vell::Controllers {

class LevelUnlockedEvent : public Events::GameEvent {
public:
    explicit LevelUnlockedEvent(int levelId) : _levelId(levelId) {}
    int LevelId() const { return _levelId; }

private:
    int _levelId;
};

}  // namespace Vell::Controllers
