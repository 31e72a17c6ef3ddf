#pragma once
// The base of every event record on the bus. Events are built by their
// publisher, handed by reference to each handler in turn and not kept after
// the publish. Delivery goes by the exact run-time class (see EventController).
namespace Vell::Events {

class GameEvent {
public:
    virtual ~GameEvent() = default;

protected:
    GameEvent() = default;
    GameEvent(const GameEvent&) = default;
    GameEvent& operator=(const GameEvent&) = default;
};

// A point in scene space carried by camera and popup events.
struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;
    friend bool operator==(const Vector3&, const Vector3&) = default;
};

}  // namespace Vell::Events
