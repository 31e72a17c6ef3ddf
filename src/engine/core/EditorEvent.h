#pragma once
// An event with listeners bound in a scene file (target object, component
// type, method, optional fixed argument) and listeners added by code. Invoke
// calls the scene-bound listeners first, then the code listeners, each in the
// order added. A scene-bound call without a fixed argument passes the event's
// own argument, when it has one.
//
// Scene form: "onClick": [{"target": "Canvas/Menu", "component": "MenuView",
//                          "method": "OnPlay", "argument": 2}]
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Object.h"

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
    int AddListener(std::function<void(Args...)> listener) {
        int id = _nextId++;
        _listeners.emplace_back(id, std::move(listener));
        return id;
    }
    void RemoveListener(int id) {
        std::erase_if(_listeners, [id](auto& entry) { return entry.first == id; });
    }
    void RemoveAllListeners() { _listeners.clear(); }
    size_t PersistentCount() const { return _persistent.size(); }
    const std::vector<PersistentCall>& PersistentCalls() const { return _persistent; }
    void AddPersistentCall(PersistentCall call) { _persistent.push_back(std::move(call)); }

    void Invoke(Args... args) {
        auto persistent = _persistent;
        for (auto& call : persistent) {
            Component* target = call.target.Get();
            if (!target || !call.method) continue;
            try {
                if (!call.argument.is_null()) {
                    call.method->invoke(*target, call.argument);
                } else if constexpr (sizeof...(Args) == 1) {
                    call.method->invoke(*target, call.method->takesArgument ? Json(args...) : Json());
                } else {
                    call.method->invoke(*target, Json());
                }
            } catch (const std::exception& error) {
                ReportFailedCall(call, error.what());
            }
        }
        auto listeners = _listeners;
        for (auto& [id, listener] : listeners) listener(args...);
    }

private:
    std::vector<PersistentCall> _persistent;
    std::vector<std::pair<int, std::function<void(Args...)>>> _listeners;
    int _nextId = 1;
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
