#include "engine/core/ServiceTable.h"

namespace Vell::Engine {

void ServiceTable::Put(std::type_index type, void* pointer, std::shared_ptr<void> owned) {
    // The old entry is destroyed after the new one is in place, so that its
    // destructor already sees the replacement.
    std::shared_ptr<void> old;
    for (Entry& entry : *_entries) {
        if (entry.type != type) continue;
        old = std::exchange(entry.owned, std::move(owned));
        entry.pointer = pointer;
        return;
    }
    _entries->push_back(Entry{type, pointer, std::move(owned)});
}

void ServiceTable::Take(std::type_index type) {
    std::shared_ptr<void> old;
    for (auto it = _entries->begin(); it != _entries->end(); ++it) {
        if (it->type != type) continue;
        old = std::move(it->owned);
        _entries->erase(it);
        return;
    }
}

void ServiceTable::EraseIf(std::vector<Entry>& entries, std::type_index type, void* pointer) {
    std::shared_ptr<void> old;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->type != type || it->pointer != pointer) continue;
        old = std::move(it->owned);
        entries.erase(it);
        return;
    }
}

void ServiceTable::Clear() {
    // Last set, first destroyed; a destructor may still look up the entries
    // set before its own.
    while (!_entries->empty()) {
        std::shared_ptr<void> owned = std::move(_entries->back().owned);
        _entries->pop_back();
        owned.reset();
    }
}

}  // namespace Vell::Engine
