/*
 * Turns bound types into single shared instances and tears them down again. A provider holds how
 * one instance is made, while the contract table maps each type it is offered under to that
 * provider plus a pointer cast. Lookups by type go through the table to InstanceOf, which makes
 * the instance on first use and may re-enter the container when the source resolves its own
 * dependencies. The list of types under construction exposes cycles, and the creation list drives
 * release. After disposal, resolving throws.
 */
#include "engine/di/Container.h"

#include "engine/log/Log.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>

namespace Vell::Engine::Di {

std::string TypeName(std::type_index type) {
    // __cxa_demangle returns a malloc'd buffer, or null on failure, in which case the raw name is
    // used. The text is copied into the string before the buffer is freed; free accepts null.
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

Container::~Container() { Dispose(); }

std::shared_ptr<Detail::Provider> Container::AddProvider(std::type_index type) {
    auto provider = std::make_shared<Detail::Provider>();
    provider->type = type;
    _providers.push_back(provider);
    return provider;
}

void Container::Register(std::shared_ptr<Detail::Provider> provider, std::type_index contract, Detail::Cast cast) {
    auto& entries = _contracts[contract];
    // A contract listed twice for one binding (or equal to the bound type) counts once.
    for (const auto& entry : entries) {
        if (entry.provider == provider) return;
    }
    entries.push_back(Detail::ContractEntry{std::move(provider), cast});
}

// Looks up the parent chain without making any instance.
bool Container::HasBinding(std::type_index contract) const {
    auto found = _contracts.find(contract);
    if (found != _contracts.end() && !found->second.empty()) return true;
    return _parent && _parent->HasBinding(contract);
}

std::string Container::CreationChain() const {
    std::string chain;
    for (auto type : _creating) {
        if (!chain.empty()) chain += " -> ";
        chain += TypeName(type);
    }
    return chain;
}

// Returns the instance's address as the contract's pointer type. The stored pointer addresses the
// bound type, and a base may sit at a different offset inside it, so the entry's cast has to run
// before a caller reads the void* as the contract.
void* Container::InstanceOf(const Detail::ContractEntry& entry) {
    Detail::Provider& provider = *entry.provider;
    if (!provider.instance) {
        // No instance yet but already being made means the source has come back to itself. If A's
        // constructor resolves B and B's resolves A, _creating holds A, B and the message reads "A
        // -> B -> A".
        if (provider.creating) {
            throw ResolveError("Circular dependency: " + CreationChain() + " -> " + TypeName(provider.type));
        }
        if (!provider.create) {
            std::string message = "The binding of " + TypeName(provider.type) +
                                  " has no source (give it FromMethod, FromInstance or FromComponentOnObject)";
            if (!_creating.empty()) message += " (while making " + CreationChain() + ")";
            throw ResolveError(message);
        }
        // Marks the provider and the chain while its source runs, also when it throws.
        struct Making {
            Container& container;
            Detail::Provider& provider;
            Making(Container& c, Detail::Provider& p) : container(c), provider(p) {
                provider.creating = true;
                container._creating.push_back(provider.type);
            }
            ~Making() {
                provider.creating = false;
                container._creating.pop_back();
            }
        };
        std::shared_ptr<void> made;
        {
            // The inner scope ends the marking before the instance is stored and injected. A
            // source that throws leaves the provider unmade, so a later resolve runs it again.
            Making making(*this, provider);
            made = provider.create(*this);
        }
        // A null instance is how an unmade provider is recognised, so a null result can't be
        // stored.
        if (!made) throw ResolveError("The source of " + TypeName(provider.type) + " gave no instance");
        provider.instance = std::move(made);
        // Dependencies resolved inside the source were appended during the create call, so they
        // stand before the instance that uses them.
        _madeOrder.push_back(entry.provider);
        if (provider.inject) provider.inject(*this, provider.instance.get());
    }
    return entry.toContract(provider.instance.get());
}

void* Container::ResolveAddress(std::type_index contract, bool required) {
    if (_disposed) throw ResolveError("Resolve of " + TypeName(contract) + " after the container was disposed");
    auto found = _contracts.find(contract);
    if (found == _contracts.end() || found->second.empty()) {
        // The nearest container with a binding wins; the parent is asked only when this one has
        // none.
        if (_parent && _parent->HasBinding(contract)) return _parent->ResolveAddress(contract, required);
        if (!required) return nullptr;
        std::string message = "No binding for " + TypeName(contract);
        if (!_creating.empty()) message += " (needed while making " + CreationChain() + ")";
        throw ResolveError(message);
    }
    // Applies to TryResolve too: required only decides what happens when there is no binding at
    // all.
    if (found->second.size() > 1) {
        throw ResolveError("Several bindings for " + TypeName(contract) + " (" +
                           std::to_string(found->second.size()) + "); resolve them with ResolveAll");
    }
    // A copy: making the instance may add bindings and move the table.
    Detail::ContractEntry entry = found->second.front();
    return InstanceOf(entry);
}

std::vector<void*> Container::ResolveAllAddresses(std::type_index contract) {
    if (_disposed) throw ResolveError("Resolve of " + TypeName(contract) + " after the container was disposed");
    std::vector<void*> all;
    auto found = _contracts.find(contract);
    if (found != _contracts.end()) {
        // Works on a copy because a source may bind more under this contract and reallocate the
        // vector; entries added that way are not in this result.
        std::vector<Detail::ContractEntry> entries = found->second;
        for (const auto& entry : entries) all.push_back(InstanceOf(entry));
    }
    if (_parent) {
        auto inherited = _parent->ResolveAllAddresses(contract);
        all.insert(all.end(), inherited.begin(), inherited.end());
    }
    return all;
}

void* Container::FindComponent(const std::string& objectName, std::type_index type) {
    // The parent's finder is used only when this container has none. A finder of its own that
    // finds nothing throws instead of falling back to the parent.
    if (!_componentFinder) {
        if (_parent) return _parent->FindComponent(objectName, type);
        throw ResolveError("Can't find the " + TypeName(type) + " component on the object named \"" + objectName +
                           "\": the container has no component finder");
    }
    void* address = _componentFinder(objectName, type);
    if (!address) {
        throw ResolveError("Couldn't find a " + TypeName(type) + " component on the object named \"" + objectName +
                           "\"");
    }
    return address;
}

void Container::InitializeAll() {
    if (_disposed) throw ResolveError("InitializeAll after the container was disposed");
    // By index: making instances or initialising may add bindings.
    for (size_t i = 0; i < _providers.size(); ++i) {
        auto provider = _providers[i];
        // Only the creation matters here, so the cast returns the pointer unchanged and the result
        // is dropped.
        if (provider->nonLazy) InstanceOf(Detail::ContractEntry{provider, [](void* p) { return p; }});
    }
    for (size_t i = 0; i < _providers.size(); ++i) {
        auto provider = _providers[i];
        if (!provider->asInitializable || provider->initialized) continue;
        // This cast yields an IInitializable pointer as void*, which makes the static_cast below
        // valid.
        void* address = InstanceOf(Detail::ContractEntry{provider, provider->asInitializable});
        // Set before the call, so an InitializeAll reached from within Initialize doesn't
        // initialise this provider twice.
        provider->initialized = true;
        static_cast<IInitializable*>(address)->Initialize();
    }
}

void Container::Dispose() {
    if (_disposed) return;
    // Set first, so a Dispose called from a LateDispose returns at once and a Resolve there
    // throws.
    _disposed = true;
    for (auto it = _providers.rbegin(); it != _providers.rend(); ++it) {
        const auto& provider = *it;
        // Bindings that were never made are skipped, not created just to be disposed. This pass
        // follows binding order, the release below creation order: with A bound before B but B
        // made first, LateDispose runs on B then A, and release goes A then B.
        if (!provider->asLateDisposable || !provider->instance) continue;
        try {
            static_cast<ILateDisposable*>(provider->asLateDisposable(provider->instance.get()))->LateDispose();
        } catch (const std::exception& error) {
            Log::Error("LateDispose of " + TypeName(provider->type) + " failed: " + error.what());
        } catch (...) {
            Log::Error("LateDispose of " + TypeName(provider->type) + " failed");
        }
    }
    // Instances made later may hold references to earlier ones: release them first.
    for (auto it = _madeOrder.rbegin(); it != _madeOrder.rend(); ++it) (*it)->instance.reset();
    _madeOrder.clear();
    _contracts.clear();
    _providers.clear();
}

}  // namespace Vell::Engine::Di
