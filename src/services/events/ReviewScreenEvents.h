/*
 * Small records for the review screen: two flags, a popup's position, text and font size, and a
 * hide signal without data. They have their own namespace but derive from Events::GameEvent, so
 * they travel over the same bus.
 */
#pragma once
// Review-screen events.
#include <string>
#include <utility>

#include "services/events/GameEvent.h"

namespace Vell::ReviewScreenEvents {

class TranslateEvent : public Events::GameEvent {
public:
    explicit TranslateEvent(bool showEnglish) : _showEnglish(showEnglish) {}
    bool showEnglish() const { return _showEnglish; }

private:
    bool _showEnglish;
};

class PlayPauseEvent : public Events::GameEvent {
public:
    explicit PlayPauseEvent(bool isPlaying) : _isPlaying(isPlaying) {}
    bool isPlaying() const { return _isPlaying; }

private:
    bool _isPlaying;
};

class ShowModalPopupEvent : public Events::GameEvent {
public:
    ShowModalPopupEvent(Events::Vector3 popupPosition, std::string popupText, float fontSize)
        : _popupPosition(popupPosition), _popupText(std::move(popupText)), _fontSize(fontSize) {}
    const Events::Vector3& popupPosition() const { return _popupPosition; }
    // Refers to the string inside the event, so a handler that needs the text after the publish
    // must copy it.
    const std::string& popupText() const { return _popupText; }
    float fontSize() const { return _fontSize; }

private:
    Events::Vector3 _popupPosition;
    std::string _popupText;
    float _fontSize;
};

class HideModalPopupEvent : public Events::GameEvent {};

}  // namespace Vell::ReviewScreenEvents
