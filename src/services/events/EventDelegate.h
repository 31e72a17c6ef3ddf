#pragma once
// A typed event handler with an identity.
//
// Two EventDelegate<T> values made from the same receiving object and the
// same method are the same handler: the bus uses the identity (Key) to ignore
// a repeated Subscribe and to find the registration on UnSubscribe with a
// freshly made delegate.
//
// The identity is (object pointer, method). The method is either a member
// function pointer (compared by value and type) or, for handlers made from a
// callable, a method name chosen by the caller that must be unique per object.
#include <cstring>
#include <functional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace Vell::Events {

struct HandlerKey {
    const void* object = nullptr;
    std::type_index eventType = typeid(void);
    std::type_index methodType = typeid(void);  // typeid(void) for a named method
    std::string method;                          // member pointer bytes, or the name

    friend bool operator==(const HandlerKey&, const HandlerKey&) = default;
};

struct HandlerKeyHash {
    std::size_t operator()(const HandlerKey& key) const {
        std::size_t h = std::hash<const void*>{}(key.object);
        h = h * 31 + key.eventType.hash_code();
        h = h * 31 + key.methodType.hash_code();
        h = h * 31 + std::hash<std::string>{}(key.method);
        return h;
    }
};

template <class T>
class EventDelegate {
public:
    using Function = std::function<void(T&)>;

    // Object may be a class derived from the one that declares the method.
    template <class Object, class Owner>
    EventDelegate(Object* object, void (Owner::*method)(T&))
        : EventDelegate(static_cast<Owner*>(object), method, 0) {}

    template <class Object, class Owner>
    EventDelegate(Object* object, void (Owner::*method)(const T&))
        : EventDelegate(static_cast<Owner*>(object), method, 0) {}

    // A handler from a callable; (owner, methodName) is its identity.
    EventDelegate(const void* owner, std::string methodName, Function function)
        : _key{owner, typeid(T), typeid(void), std::move(methodName)}, _function(std::move(function)) {}

    const HandlerKey& Key() const { return _key; }
    const Function& Callable() const { return _function; }
    void operator()(T& e) const { _function(e); }

    friend bool operator==(const EventDelegate& a, const EventDelegate& b) { return a._key == b._key; }

private:
    template <class Owner, class Method>
    EventDelegate(Owner* owner, Method method, int)
        : _key(MakeKey(owner, method)), _function([owner, method](T& e) { (owner->*method)(e); }) {}

    template <class Owner, class Method>
    static HandlerKey MakeKey(Owner* owner, Method method) {
        std::string bytes(sizeof(Method), '\0');
        std::memcpy(bytes.data(), &method, sizeof(Method));
        return HandlerKey{static_cast<const void*>(owner), typeid(T), typeid(Method), std::move(bytes)};
    }

    HandlerKey _key;
    Function _function;
};

}  // namespace Vell::Events
