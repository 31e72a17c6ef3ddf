#pragma once
// An event with listeners bound in a scene file (target object, component
// type, method, optional fixed argument) and listeners added by code. Invoke
// calls the scene-bound listeners first, then the code listeners, each in the
// order added. A scene-bound call without a fixed argument passes the event's
// own argument, when it has one and it has a JSON form.
//
// Code listeners (AddListener returns the scoped handle):
// - Invoke calls the listeners registered when it began, in order; one
//   disconnected before it is reached is not called; one added during the
//   invocation is first called by the next.
// - The event may be destroyed from inside one of its listeners (scene-bound
//   or code): the invocation then calls nobody else and touches nothing.
// - Handles may outlive the event.
//
// Scene form: "onClick": [{"target": "Canvas/Menu", "component": "MenuView",
//                          "method": "OnPlay", "argument": 2}]
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Object.h"
#include "engine/rx/ListenerList.h"

namespace Vell::Engine {

struct PersistentCall {
    std::string targetPath;
    std::string componentType;
    std::string methodName;
    Json argument;  // null: none given
    Weak<Component> target;
    const MethodInfo* method = nullptr;
};

void ReportFailedCall(const PersistentCall& call, const std::string& what);

template <class... Args>
class EditorEvent {
public:
    using Listener = std::function<void(Args...)>;

    Rx::Subscription AddListener(Listener listener) { return _listeners.Add(std::move(listener)); }
    // Disconnects the code listeners; the scene-bound calls stay.
    void RemoveAllListeners() { _listeners.Clear(); }
    std::size_t ListenerCount() const { return _listeners.Count(); }
    size_t PersistentCount() const { return _persistent.size(); }
    const std::vector<PersistentCall>& PersistentCalls() const { return _persistent; }
    void AddPersistentCall(PersistentCall call) { _persistent.push_back(std::move(call)); }

    void Invoke(Args... args) {
        // Both lists as they are now, held locally: a listener may destroy this event.
        const auto persistent = _persistent;
        const auto listeners = _listeners.TakeSnapshot();
        for (const auto& call : persistent) {
            if (!listeners.SourceAlive()) return;
            Component* target = call.target.Get();
            if (!target || !call.method) continue;
            try {
                if (!call.argument.is_null()) {
                    call.method->invoke(*target, call.argument);
                } else if constexpr (sizeof...(Args) == 1 && (std::is_constructible_v<Json, Args> && ...)) {
                    call.method->invoke(*target, call.method->takesArgument ? Json(args...) : Json());
                } else {
                    call.method->invoke(*target, Json());
                }
            } catch (const std::exception& error) {
                ReportFailedCall(call, error.what());
            }
        }
        listeners.Invoke(args...);
    }

private:
    std::vector<PersistentCall> _persistent;
    Rx::ListenerList<Args...> _listeners;
};

// Reads the calls and binds them once the document is built; an unknown
// target, component or method fails the load.
void ReadPersistentCalls(const Json& value, FieldReadContext& context, bool eventPassesArgument,
                         std::function<void(PersistentCall)> add);

template <class... Args>
struct FieldCodec<EditorEvent<Args...>> {
    static std::string Kind() { return "event"; }
    static void Read(const Json& value, EditorEvent<Args...>& field, FieldReadContext& context) {
        EditorEvent<Args...>* slot = &field;
        ReadPersistentCalls(value, context, sizeof...(Args) == 1, [slot](PersistentCall call) { slot->AddPersistentCall(std::move(call)); });
    }
};

}  // namespace Vell::Engine
