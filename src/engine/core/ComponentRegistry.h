#pragma once
// The component registry: type name -> factory, serialised fields and the
// methods that editor-bound events may call. Each layer registers its
// components explicitly (RegisterXxxComponents functions), so nothing depends
// on static initialisation order or on the linker keeping unused objects.
//
// The registry is type information only, one per process: registration is
// idempotent (a name registered again for the same C++ type keeps its first
// description; for another type the description is replaced in place, so
// components pointing at it stay valid) and the table is locked, so lookups
// may come from any thread. Nothing of a world is kept here.
//
//   registry.Register<Blinker>("Blinker")
//       .Field("interval", &Blinker::_interval)
//       .Field("target", &Blinker::_target)      // GameObject* : object path
//       .Method("Toggle", &Blinker::Toggle);
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/json/Json.h"

namespace Vell::Engine {

struct FieldInfo {
    std::string name;
    std::string kind;  // "bool", "int", "float", "text", "colour", "object", "component", "event", ...
    std::function<void(Component&, const Json&, FieldReadContext&)> read;
};

struct MethodInfo {
    std::string name;
    bool takesArgument = false;
    std::function<void(Component&, const Json& argument)> invoke;
};

class ComponentTypeInfo {
public:
    ComponentTypeInfo(std::string name, std::type_index type) : _name(std::move(name)), _type(type) {}

    const std::string& Name() const { return _name; }
    std::type_index Type() const { return _type; }
    bool Matches(std::string_view name) const;
    const FieldInfo* FindField(std::string_view name) const;
    const MethodInfo* FindMethod(std::string_view name) const;
    const std::vector<FieldInfo>& Fields() const { return _fields; }
    const std::vector<MethodInfo>& Methods() const { return _methods; }
    std::unique_ptr<Component> Create() const { return _factory(); }

private:
    template <class T>
    friend class ComponentDescriber;
    friend class ComponentRegistry;
    std::string _name;
    std::type_index _type;
    std::vector<std::string> _aliases;
    std::function<std::unique_ptr<Component>()> _factory;
    std::vector<FieldInfo> _fields;
    std::vector<MethodInfo> _methods;
};

template <class T>
class ComponentDescriber {
public:
    explicit ComponentDescriber(ComponentTypeInfo& info, std::shared_ptr<ComponentTypeInfo> discarded = {})
        : _info(info), _discarded(std::move(discarded)) {}

    template <class C, class F>
    ComponentDescriber& Field(std::string name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        _info._fields.push_back(FieldInfo{
            std::move(name), FieldCodec<F>::Kind(),
            [member](Component& component, const Json& value, FieldReadContext& context) {
                FieldCodec<F>::Read(value, static_cast<T&>(component).*member, context);
            }});
        return *this;
    }

    template <class C>
    ComponentDescriber& Method(std::string name, void (C::*method)()) {
        _info._methods.push_back(MethodInfo{std::move(name), false, [method](Component& c, const Json&) {
                                                (static_cast<T&>(c).*method)();
                                            }});
        return *this;
    }
    template <class C, class A>
    ComponentDescriber& Method(std::string name, void (C::*method)(A)) {
        using Arg = std::remove_cvref_t<A>;
        _info._methods.push_back(MethodInfo{std::move(name), true, [method](Component& c, const Json& argument) {
                                                (static_cast<T&>(c).*method)(argument.get<Arg>());
                                            }});
        return *this;
    }

    // An older name that scene files may still use.
    ComponentDescriber& Alias(std::string name) {
        _info._aliases.push_back(std::move(name));
        return *this;
    }

private:
    ComponentTypeInfo& _info;
    // Set when the type was registered already: the description goes here and is dropped.
    std::shared_ptr<ComponentTypeInfo> _discarded;
};

class ComponentRegistry {
public:
    static ComponentRegistry& Instance();

    template <class T>
    ComponentDescriber<T> Register(std::string name) {
        auto info = std::make_unique<ComponentTypeInfo>(std::move(name), std::type_index(typeid(T)));
        info->_factory = [] { return std::unique_ptr<Component>(new T()); };
        if (Registered(info->Name(), info->Type())) {
            auto discarded = std::shared_ptr<ComponentTypeInfo>(std::move(info));
            return ComponentDescriber<T>(*discarded, discarded);
        }
        ComponentTypeInfo& ref = Add(std::move(info));
        return ComponentDescriber<T>(ref);
    }

    const ComponentTypeInfo* Find(std::string_view name) const;
    const ComponentTypeInfo* FindByType(std::type_index type) const;
    std::vector<const ComponentTypeInfo*> Types() const;

private:
    bool Registered(const std::string& name, std::type_index type) const;
    ComponentTypeInfo& Add(std::unique_ptr<ComponentTypeInfo> info);
    mutable std::mutex _mutex;
    std::vector<std::unique_ptr<ComponentTypeInfo>> _types;
};

}  // namespace Vell::Engine
