#pragma once
// A small dependency-injection container. Index:
//   ResolveError, TypeName      errors and readable type names
//   Factory<Product>            a bound callable that makes a new product per call
//   Binding<T>                  where a single instance comes from (Bind's result)
//   Container                   bindings, resolution by type, initialisation, disposal
//
// Every binding is one instance, made once, on first Resolve (or by
// InitializeAll when marked NonLazy), and handed out under the bound type and
// the contracts listed with it:
//
//   container.Bind<LoginReducers>();                        // made with new
//   container.Bind<App>();                                  // App is IInitializable
//   container.Bind<UserDataManager, IUserDataManager>().FromMethod([](Container& c) {
//       return std::make_shared<UserDataManager>(c.Resolve<App>(), c.Resolve<Downloads>());
//   });
//   container.Bind<GameDataManager>().FromComponentOnObject("Game Controller");
//   container.BindFactory<ChallengeButtonItem*>([](Container& c) { ... });
//   container.InitializeAll();   // App.Initialize, then UserDataManager.Initialize
//
// A type made with new is built with its constructor taking Container& if it
// has one, else its default constructor; then, if it has a member
// Inject(Container&), that is called (dependencies that may form a cycle are
// taken there, after the object exists). A dependency without a binding, a
// contract with several bindings and a cycle of constructors are ResolveErrors
// naming the types involved. Main thread only.
#include "engine/di/Interfaces.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace Vell::Engine::Di {

class ResolveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The readable (demangled) name of a type.
std::string TypeName(std::type_index type);

class Container;

// Made by BindFactory and resolved as Factory<Product>: each Create() calls
// the bound callable with the container and returns a fresh product (for
// example a component on a new copy of a template, with its injections done).
template <class Product>
class Factory {
public:
    using Method = std::function<Product(Container&)>;
    Factory(Container& container, Method method) : _container(&container), _method(std::move(method)) {}
    Product Create() const { return _method(*_container); }

private:
    Container* _container;
    Method _method;
};

// Finds a component on the scene object of the given name (or below it) for
// FromComponentOnObject. Contract: returns the address of an object of
// exactly the requested type, as that type's pointer converted to void*, or
// nullptr when there is none. The engine's object lookup supplies it.
using ComponentFinder = std::function<void*(const std::string& objectName, std::type_index type)>;

namespace Detail {

using Cast = void* (*)(void*);

struct Provider {
    std::type_index type = typeid(void);
    std::function<std::shared_ptr<void>(Container&)> create;
    std::shared_ptr<void> instance;  // points at the bound type once made
    // Set only for instances made with new; called once the instance is
    // stored, so an Inject that resolves back to this binding finds it.
    void (*inject)(Container&, void*) = nullptr;
    Cast asInitializable = nullptr;
    Cast asLateDisposable = nullptr;
    bool nonLazy = false;
    bool creating = false;
    bool initialized = false;
};

struct ContractEntry {
    std::shared_ptr<Provider> provider;
    Cast toContract;
};

template <class T>
concept HasInject = requires(T& object, Container& container) { object.Inject(container); };

}  // namespace Detail

// Returned by Container::Bind; says where the instance comes from. Without
// a From... call the instance is made with new (see Container).
template <class T>
class Binding {
public:
    explicit Binding(std::shared_ptr<Detail::Provider> provider) : _provider(std::move(provider)) {}

    // Made by the method, once.
    Binding& FromMethod(std::function<std::shared_ptr<T>(Container&)> method) {
        _provider->inject = nullptr;
        _provider->create = [method = std::move(method)](Container& c) -> std::shared_ptr<void> {
            return method(c);
        };
        return *this;
    }
    // An existing object, shared with the container.
    Binding& FromInstance(std::shared_ptr<T> instance) {
        _provider->inject = nullptr;
        _provider->create = [instance = std::move(instance)](Container&) -> std::shared_ptr<void> {
            return instance;
        };
        return *this;
    }
    // An existing object the container doesn't own; it must outlive the
    // container's use of it (including LateDispose).
    Binding& FromInstance(T& instance) {
        _provider->inject = nullptr;
        T* address = &instance;
        _provider->create = [address](Container&) -> std::shared_ptr<void> {
            return std::shared_ptr<T>(address, [](T*) {});
        };
        return *this;
    }
    // The component of type T on the named object, found with the
    // container's ComponentFinder on first Resolve. Not owned.
    Binding& FromComponentOnObject(std::string objectName);
    // The same with a finder of its own for this binding.
    Binding& FromComponentOnObject(std::string objectName, std::function<T*(const std::string&)> finder);

    // Made by InitializeAll (before any Initialize) even if nobody resolved it.
    Binding& NonLazy() {
        _provider->nonLazy = true;
        return *this;
    }

private:
    std::shared_ptr<Detail::Provider> _provider;
};

class Container {
public:
    // A container may have a parent: types it has no binding for are
    // resolved in the parent (a scene's container over the first scene's).
    explicit Container(Container* parent = nullptr) : _parent(parent) {}
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // Binds one instance of T under T and every listed contract (each a base
    // of T). Binding the same contract twice makes its Resolve ambiguous.
    template <class T, class... Contracts>
    Binding<T> Bind();

    // Shorthand for Bind<T, Contracts...>().FromInstance(instance).
    template <class T, class... Contracts>
    Binding<T> BindInstance(T& instance) {
        auto binding = Bind<T, Contracts...>();
        binding.FromInstance(instance);
        return binding;
    }

    // Binds Factory<Product> over the method.
    template <class Product>
    void BindFactory(typename Factory<Product>::Method method) {
        Bind<Factory<Product>>().FromMethod([method = std::move(method)](Container& c) {
            return std::make_shared<Factory<Product>>(c, method);
        });
    }

    void SetComponentFinder(ComponentFinder finder) { _componentFinder = std::move(finder); }

    // The one instance bound under T, made on first use. Throws ResolveError
    // when T has no binding (here or in a parent), several, or can't be made.
    template <class T>
    T& Resolve() {
        return *static_cast<T*>(ResolveAddress(typeid(T), true));
    }
    // As Resolve, but nullptr when T has no binding at all.
    template <class T>
    T* TryResolve() {
        return static_cast<T*>(ResolveAddress(typeid(T), false));
    }
    // Every instance bound under T, in binding order (this container's
    // first, then the parent's).
    template <class T>
    std::vector<T*> ResolveAll() {
        std::vector<T*> all;
        for (void* address : ResolveAllAddresses(typeid(T))) all.push_back(static_cast<T*>(address));
        return all;
    }
    template <class T>
    bool HasBinding() const {
        return HasBinding(typeid(T));
    }

    // Factory<Product>::Create through the container.
    template <class Product>
    Product Create() {
        return Resolve<Factory<Product>>().Create();
    }

    // Calls object.Inject(*this) when T has that member; for objects the
    // container didn't make (scene components, copies of templates).
    template <class T>
    void Inject(T& object) {
        if constexpr (Detail::HasInject<T>) object.Inject(*this);
    }

    // Makes the NonLazy instances, then calls Initialize on every
    // IInitializable binding not yet initialised, in binding order (making
    // those instances as needed). Safe to call again after more bindings.
    void InitializeAll();

    // Calls LateDispose on every ILateDisposable instance handed out, in
    // reverse binding order, then releases all instances (last made, first
    // released). An exception from LateDispose is logged and the rest still
    // run. Later Resolve calls throw. Called by the destructor.
    void Dispose();

    // Throws ResolveError naming T when the finder finds nothing.
    void* FindComponent(const std::string& objectName, std::type_index type);

private:
    void Register(std::shared_ptr<Detail::Provider> provider, std::type_index contract, Detail::Cast cast);
    std::shared_ptr<Detail::Provider> AddProvider(std::type_index type);
    void* ResolveAddress(std::type_index contract, bool required);
    std::vector<void*> ResolveAllAddresses(std::type_index contract);
    bool HasBinding(std::type_index contract) const;
    void* InstanceOf(const Detail::ContractEntry& entry);
    std::string CreationChain() const;

    Container* _parent;
    ComponentFinder _componentFinder;
    std::vector<std::shared_ptr<Detail::Provider>> _providers;  // binding order
    std::unordered_map<std::type_index, std::vector<Detail::ContractEntry>> _contracts;
    std::vector<std::shared_ptr<Detail::Provider>> _madeOrder;  // creation order, for release
    std::vector<std::type_index> _creating;                     // types being made, outermost first
    bool _disposed = false;
};

template <class T>
Binding<T>& Binding<T>::FromComponentOnObject(std::string objectName) {
    _provider->inject = nullptr;
    _provider->create = [objectName = std::move(objectName)](Container& c) -> std::shared_ptr<void> {
        auto* address = static_cast<T*>(c.FindComponent(objectName, typeid(T)));
        return std::shared_ptr<T>(address, [](T*) {});
    };
    return *this;
}

template <class T>
Binding<T>& Binding<T>::FromComponentOnObject(std::string objectName,
                                              std::function<T*(const std::string&)> finder) {
    _provider->inject = nullptr;
    _provider->create = [objectName = std::move(objectName),
                         finder = std::move(finder)](Container&) -> std::shared_ptr<void> {
        T* address = finder ? finder(objectName) : nullptr;
        if (!address) {
            throw ResolveError("Couldn't find a " + TypeName(typeid(T)) + " component on the object named \"" +
                               objectName + "\"");
        }
        return std::shared_ptr<T>(address, [](T*) {});
    };
    return *this;
}

template <class T, class... Contracts>
Binding<T> Container::Bind() {
    static_assert((std::is_base_of_v<Contracts, T> && ...), "every contract must be a base of the bound type");
    auto provider = AddProvider(typeid(T));
    if constexpr (std::is_constructible_v<T, Container&> || std::is_default_constructible_v<T>) {
        provider->create = [](Container& c) -> std::shared_ptr<void> {
            std::shared_ptr<T> made;
            if constexpr (std::is_constructible_v<T, Container&>) {
                made = std::make_shared<T>(c);
            } else {
                made = std::make_shared<T>();
            }
            return made;
        };
        if constexpr (Detail::HasInject<T>) {
            provider->inject = [](Container& c, void* p) { static_cast<T*>(p)->Inject(c); };
        }
    }
    if constexpr (std::is_base_of_v<IInitializable, T>) {
        provider->asInitializable = [](void* p) -> void* {
            return static_cast<IInitializable*>(static_cast<T*>(p));
        };
    }
    if constexpr (std::is_base_of_v<ILateDisposable, T>) {
        provider->asLateDisposable = [](void* p) -> void* {
            return static_cast<ILateDisposable*>(static_cast<T*>(p));
        };
    }
    Register(provider, typeid(T), [](void* p) { return p; });
    (Register(provider, typeid(Contracts),
              [](void* p) -> void* { return static_cast<Contracts*>(static_cast<T*>(p)); }),
     ...);
    return Binding<T>(std::move(provider));
}

}  // namespace Vell::Engine::Di
