#pragma once
// The app's one in-process publish/subscribe bus.
//
// Contract:
// - Publish(e) calls the handlers registered for the exact run-time class of
//   e (never those of a base class), in subscription order, and returns after
//   the last one. Handlers may write into the event (an audio handler fills
//   PlayAudioEvent's AudioLength); the publisher reads it after Publish.
// - Publish works on the handler list as it was when the publish began: a
//   handler added during a publish is first called by the next one; a
//   handler removed during a publish is still called in it if not yet
//   reached. The receiving objects must therefore stay alive until the
//   publish ends (engine objects are destroyed at the end of the frame).
// - Subscribe of an already subscribed handler (same object and method) and
//   UnSubscribe of an unknown one do nothing.
// - An exception from a handler ends the publish and reaches the publisher.
// - Main thread only; no locks.
//
// One bus is registered per world (Instance(world), kept in the world's
// services). Register is the bus's creation step: it returns false when the
// world has another bus already, and the caller then destroys its own object.
// The registration ends when the bus is destroyed; a world that goes first
// simply forgets it.
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/rx/Subscription.h"
#include "services/events/EventDelegate.h"
#include "services/events/GameEvent.h"

namespace Vell::Engine {
class World;
}

namespace Vell::Events {

class EventController {
public:
    // The untyped wrapper the bus stores for a typed handler.
    using Wrapper = std::function<void(GameEvent&)>;

    EventController() = default;
    EventController(const EventController&) = delete;
    EventController& operator=(const EventController&) = delete;
    ~EventController();

    // The world's registered bus; when none is registered yet, asks the
    // finder (set once by the app's component registration to look among the
    // world's loaded objects), registers what it finds and returns it. Null
    // when the world has no bus at all.
    static EventController* Instance(Engine::World& world);
    // A stateless lookup, the same for every world.
    using InstanceFinder = EventController* (*)(Engine::World&);
    static void SetInstanceFinder(InstanceFinder finder);

    // Becomes the world's registered bus unless it has another already.
    bool Register(Engine::World& world);

    template <class T>
    void Subscribe(const EventDelegate<T>& handler);
    // bus.Subscribe(this, &AudioController::OnPlayAudio): the event class is
    // the method's parameter type.
    template <class Object, class Owner, class T>
    void Subscribe(Object* object, void (Owner::*method)(T&)) { Subscribe(EventDelegate<T>(object, method)); }
    template <class Object, class Owner, class T>
    void Subscribe(Object* object, void (Owner::*method)(const T&)) { Subscribe(EventDelegate<T>(object, method)); }

    template <class T>
    void UnSubscribe(const EventDelegate<T>& handler);
    template <class Object, class Owner, class T>
    void UnSubscribe(Object* object, void (Owner::*method)(T&)) { UnSubscribe(EventDelegate<T>(object, method)); }
    template <class Object, class Owner, class T>
    void UnSubscribe(Object* object, void (Owner::*method)(const T&)) { UnSubscribe(EventDelegate<T>(object, method)); }

    // Subscribes and returns a handle that unsubscribes the same handler when
    // disposed (safe after the bus is gone): what components use, keeping the
    // handle in their Disposables(). Subscribing an already subscribed handler
    // still returns a handle that removes it.
    template <class T>
    Engine::Rx::Subscription SubscribeScoped(const EventDelegate<T>& handler);
    template <class Object, class Owner, class T>
    Engine::Rx::Subscription SubscribeScoped(Object* object, void (Owner::*method)(T&)) {
        return SubscribeScoped(EventDelegate<T>(object, method));
    }
    template <class Object, class Owner, class T>
    Engine::Rx::Subscription SubscribeScoped(Object* object, void (Owner::*method)(const T&)) {
        return SubscribeScoped(EventDelegate<T>(object, method));
    }

    void Publish(GameEvent& e);
    // For events built in place: Publish(PlayAudioEvent("x")).
    void Publish(GameEvent&& e) { Publish(static_cast<GameEvent&>(e)); }

    bool IsSubscribed(const HandlerKey& key) const { return _delegateLookup.contains(key); }
    std::size_t HandlerCount(std::type_index eventType) const;

private:
    using WrapperPtr = std::shared_ptr<Wrapper>;

    void Add(std::type_index type, const HandlerKey& key, Wrapper wrapper);
    void Remove(std::type_index type, const HandlerKey& key);

    std::unordered_map<std::type_index, std::vector<WrapperPtr>> _delegates;
    std::unordered_map<HandlerKey, WrapperPtr, HandlerKeyHash> _delegateLookup;
    // Lets scoped subscriptions tell whether the bus still exists.
    std::shared_ptr<EventController*> _self = std::make_shared<EventController*>(this);
    Engine::Rx::Subscription _registration;  // in a world's services
};

template <class T>
void EventController::Subscribe(const EventDelegate<T>& handler) {
    static_assert(std::is_base_of_v<GameEvent, T>, "events derive from GameEvent");
    if (_delegateLookup.contains(handler.Key())) return;
    auto function = handler.Callable();
    Add(typeid(T), handler.Key(), [function](GameEvent& e) { function(static_cast<T&>(e)); });
}

template <class T>
void EventController::UnSubscribe(const EventDelegate<T>& handler) {
    Remove(typeid(T), handler.Key());
}

template <class T>
Engine::Rx::Subscription EventController::SubscribeScoped(const EventDelegate<T>& handler) {
    Subscribe(handler);
    std::weak_ptr<EventController*> weak = _self;
    return Engine::Rx::Subscription([weak, key = handler.Key()] {
        if (auto bus = weak.lock()) (*bus)->Remove(typeid(T), key);
    });
}

}  // namespace Vell::Events
