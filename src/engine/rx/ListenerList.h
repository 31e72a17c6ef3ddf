#pragma once
// The listener list behind every code-listener API of the engine (events,
// world systems, scene-loaded and shutdown listeners).
//
// Contract:
// - Add returns the scoped handle: disposing or destroying it disconnects the
//   listener. The handle may outlive the list; disposing it then does nothing.
// - Invoke calls the listeners connected when it began, in the order they
//   were added. One disconnected before it is reached is not called; one
//   added during the invocation is first called by the next.
// - The list may be destroyed (or cleared) from inside one of its listeners:
//   the rest of that invocation calls nobody, and nothing touches the list.
// - A moved list keeps its listeners and their handles; the moved-from list
//   is empty and usable.
// Main thread only.
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/rx/Subscription.h"

namespace Vell::Engine::Rx {

template <class... Args>
class ListenerList {
    struct Entry {
        std::function<void(Args...)> listener;
        bool connected = true;
    };
    struct Core {
        std::vector<std::shared_ptr<Entry>> entries;
        bool alive = true;
    };

public:
    using Listener = std::function<void(Args...)>;

    // The listeners connected at one moment; keeps them callable even if they
    // are disconnected (their functions destroyed) while one of them runs.
    class Snapshot {
    public:
        // Whether the list this was taken from still exists.
        bool SourceAlive() const { return _core && _core->alive; }
        void Invoke(Args... args) const {
            for (const auto& entry : _entries) {
                if (entry->connected) entry->listener(args...);
            }
        }

    private:
        friend class ListenerList;
        std::shared_ptr<Core> _core;
        std::vector<std::shared_ptr<Entry>> _entries;
    };

    ListenerList() : _core(std::make_shared<Core>()) {}
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;
    ListenerList(ListenerList&& other) noexcept : _core(std::exchange(other._core, nullptr)) {}
    ListenerList& operator=(ListenerList&& other) noexcept {
        if (this != &other) {
            if (_core) _core->alive = false;
            Clear();
            _core = std::exchange(other._core, nullptr);
        }
        return *this;
    }
    ~ListenerList() {
        if (_core) _core->alive = false;
        Clear();
    }

    Subscription Add(Listener listener) {
        if (!_core) _core = std::make_shared<Core>();
        auto entry = std::make_shared<Entry>(Entry{std::move(listener)});
        _core->entries.push_back(entry);
        return Subscription([weakCore = std::weak_ptr<Core>(_core), weakEntry = std::weak_ptr<Entry>(entry)] {
            auto entry = weakEntry.lock();
            if (!entry) return;
            entry->connected = false;
            if (auto core = weakCore.lock()) std::erase(core->entries, entry);
        });
    }

    // Disconnects every listener; their handles then do nothing.
    void Clear() {
        if (!_core) return;
        for (auto& entry : _core->entries) entry->connected = false;
        _core->entries.clear();
    }

    std::size_t Count() const { return _core ? _core->entries.size() : 0; }
    bool Empty() const { return Count() == 0; }

    Snapshot TakeSnapshot() const {
        Snapshot snapshot;
        if (_core) {
            snapshot._core = _core;
            snapshot._entries = _core->entries;
        }
        return snapshot;
    }

    void Invoke(Args... args) const { TakeSnapshot().Invoke(args...); }

private:
    std::shared_ptr<Core> _core;  // null after a move, until the next Add
};

}  // namespace Vell::Engine::Rx
