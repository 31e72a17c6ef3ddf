/*
 * Keeps the process-wide table of component descriptions and answers lookups by name, alias or C++
 * type. Registration asks Registered first and reaches Add only when the name is new or belongs to
 * another type. Each description sits behind its own unique_ptr, so pointers handed out stay put
 * while the table grows.
 */
#include "engine/core/ComponentRegistry.h"

#include <algorithm>

namespace Vell::Engine {

bool ComponentTypeInfo::Matches(std::string_view name) const {
    return _name == name || std::find(_aliases.begin(), _aliases.end(), name) != _aliases.end();
}

const FieldInfo* ComponentTypeInfo::FindField(std::string_view name) const {
    for (auto& field : _fields) {
        if (field.name == name) return &field;
    }
    return nullptr;
}

const MethodInfo* ComponentTypeInfo::FindMethod(std::string_view name) const {
    for (auto& method : _methods) {
        if (method.name == name) return &method;
    }
    return nullptr;
}

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

// Compares primary names only, not aliases. Those names are unique in the table, so the first hit
// decides.
bool ComponentRegistry::Registered(const std::string& name, std::type_index type) const {
    std::lock_guard lock(_mutex);
    for (auto& existing : _types) {
        if (existing->Name() == name) return existing->Type() == type;
    }
    return false;
}

ComponentTypeInfo& ComponentRegistry::Add(std::unique_ptr<ComponentTypeInfo> info) {
    std::lock_guard lock(_mutex);
    // Registering a name again redescribes it in place, so components that
    // already point at the description stay valid.
    for (auto& existing : _types) {
        if (existing->Name() == info->Name()) {
            *existing = std::move(*info);
            return *existing;
        }
    }
    _types.push_back(std::move(info));
    return *_types.back();
}

// The first match in registration order wins, so an alias of an earlier type hides a later type
// with that primary name.
const ComponentTypeInfo* ComponentRegistry::Find(std::string_view name) const {
    std::lock_guard lock(_mutex);
    for (auto& type : _types) {
        if (type->Matches(name)) return type.get();
    }
    return nullptr;
}

// A type registered under two names yields the earlier description.
const ComponentTypeInfo* ComponentRegistry::FindByType(std::type_index type) const {
    std::lock_guard lock(_mutex);
    for (auto& info : _types) {
        if (info->Type() == type) return info.get();
    }
    return nullptr;
}

// Copies the pointers, so the caller can iterate without holding the lock; the registry keeps
// ownership.
std::vector<const ComponentTypeInfo*> ComponentRegistry::Types() const {
    std::lock_guard lock(_mutex);
    std::vector<const ComponentTypeInfo*> types;
    for (auto& type : _types) types.push_back(type.get());
    return types;
}

}  // namespace Vell::Engine
