/*
 * Events whose class is the whole message, apart from two that also carry a value set at
 * construction. The bus delivers by exact run-time class, so each empty class is a signal of its
 * own and a handler subscribed for GameEvent receives none of them.
 */
#pragma once
// Challenge pause, resume and quit; the dialogue button bar; the negotiation choice.
#include "services/events/GameEvent.h"

namespace Vell::Events {

class PauseApplicationEvent : public GameEvent {};
class ResumeApplicationEvent : public GameEvent {};
class QuitChallengeEvent : public GameEvent {};

class PlayViaConvStructEvent : public GameEvent {};
class PauseViaConvStructEvent : public GameEvent {};
class ResetViaConvStructEvent : public GameEvent {};
class ContinueToTalkEvent : public GameEvent {};
class ShowPauseBtnEvent : public GameEvent {};
class ShowTalkBtnEvent : public GameEvent {};
class ShowPlayBtnEvent : public GameEvent {};
class ShowContinueBtnEvent : public GameEvent {};
class HideAllBtnsEvent : public GameEvent {};

class ToggleTranslateBtnEvent : public GameEvent {
public:
    explicit ToggleTranslateBtnEvent(bool isVisible) : _isVisible(isVisible) {}
    bool IsVisible() const { return _isVisible; }

private:
    bool _isVisible;
};

class ChooseResponceOption : public GameEvent {
public:
    // explicit keeps a bare int from turning into an event by implicit conversion.
    explicit ChooseResponceOption(int responceID) : _chosenResponceID(responceID) {}
    int chosenResponceID() const { return _chosenResponceID; }

private:
    int _chosenResponceID;
};

}  // namespace Vell::Events
