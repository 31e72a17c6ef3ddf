#pragma once
// A world's services: one entry per type, borrowed (the caller keeps the
// object alive) or owned (the table destroys it). Components look their
// services up here through GetWorld().Services() when they wake; the
// program's start-up fills the table before the first scene loads.
//
//   world.Services().Set<Events::EventController>(bus);          // borrowed
//   world.Services().Emplace<KeyboardFocus>();                    // owned
//   auto* bus = world.Services().TryGet<Events::EventController>();
//   auto handle = world.Services().SetScoped<AudioController>(*this);
//
// Lifetime: Clear() (also run by the world's destructor, after its scenes
// are gone) destroys the owned entries in the reverse order of setting.
// A scoped entry is removed when its handle is disposed, unless another
// object has replaced it meanwhile; disposing after the table is gone is safe.
// Main thread only.
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/rx/Subscription.h"

namespace Vell::Engine {

class ServiceTable {
public:
    ServiceTable() : _entries(std::make_shared<std::vector<Entry>>()) {}
    ServiceTable(const ServiceTable&) = delete;
    ServiceTable& operator=(const ServiceTable&) = delete;
    ~ServiceTable() { Clear(); }

    // Borrows service; replaces an earlier entry of the type.
    template <class T>
    void Set(T& service) {
        Put(typeid(T), &service, nullptr);
    }
    // Takes ownership; replaces an earlier entry of the type.
    template <class T>
    T& Set(std::unique_ptr<T> service) {
        T& ref = *service;
        Put(typeid(T), &ref, std::shared_ptr<void>(std::move(service)));
        return ref;
    }
    template <class T, class... Args>
    T& Emplace(Args&&... args) {
        return Set<T>(std::make_unique<T>(std::forward<Args>(args)...));
    }
    // The entry of the type, made with its default constructor when missing.
    template <class T>
    T& GetOrEmplace() {
        if (T* found = TryGet<T>()) return *found;
        return Emplace<T>();
    }
    // Borrows service until the returned handle is disposed.
    template <class T>
    [[nodiscard]] Rx::Subscription SetScoped(T& service) {
        Set<T>(service);
        std::weak_ptr<std::vector<Entry>> weak = _entries;
        return Rx::Subscription([weak, pointer = static_cast<void*>(&service)] {
            if (auto entries = weak.lock()) EraseIf(*entries, typeid(T), pointer);
        });
    }

    template <class T>
    T* TryGet() const {
        for (const Entry& entry : *_entries) {
            if (entry.type == typeid(T)) return static_cast<T*>(entry.pointer);
        }
        return nullptr;
    }
    // Throws std::logic_error naming the type when the world has no such service.
    template <class T>
    T& Get() const {
        if (T* found = TryGet<T>()) return *found;
        throw std::logic_error(std::string("The world has no service ") + typeid(T).name());
    }
    template <class T>
    bool Has() const {
        return TryGet<T>() != nullptr;
    }
    // Removes the entry of the type (destroying it when owned).
    template <class T>
    void Remove() {
        Take(typeid(T));
    }
    // Removes the entry only if it is this object.
    template <class T>
    void RemoveIfSame(const T& service) {
        EraseIf(*_entries, typeid(T), const_cast<T*>(&service));
    }

    void Clear();

private:
    struct Entry {
        std::type_index type;
        void* pointer;
        std::shared_ptr<void> owned;
    };

    void Put(std::type_index type, void* pointer, std::shared_ptr<void> owned);
    void Take(std::type_index type);
    static void EraseIf(std::vector<Entry>& entries, std::type_index type, void* pointer);

    // Shared so that scoped handles can tell whether the table still exists.
    std::shared_ptr<std::vector<Entry>> _entries;
};

}  // namespace Vell::Engine
