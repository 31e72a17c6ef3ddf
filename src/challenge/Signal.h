#pragma once
// A list of code listeners called in the order they were added. Used for the
// challenge components' events whose argument has no JSON form (a line, a
// colour), so that scene-bound calls cannot carry it.
//
// Contract: Invoke calls the listeners registered when it began, in order; a
// listener removed during an Invoke is not called if it has not been reached
// yet; one added during an Invoke is first called by the next. Listeners may
// call back into the object that raises the signal.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace Vell::ChallengeUtility {

template <class... Args>
class Signal {
public:
    using Listener = std::function<void(Args...)>;

    int AddListener(Listener listener) {
        const int id = _nextId++;
        _listeners.emplace_back(id, std::move(listener));
        return id;
    }
    void RemoveListener(int id) {
        std::erase_if(_listeners, [id](const auto& entry) { return entry.first == id; });
    }
    void RemoveAllListeners() { _listeners.clear(); }
    bool HasListener(int id) const {
        return std::any_of(_listeners.begin(), _listeners.end(), [id](const auto& entry) { return entry.first == id; });
    }
    std::size_t ListenerCount() const { return _listeners.size(); }

    void Invoke(Args... args) {
        const auto snapshot = _listeners;
        for (const auto& [id, listener] : snapshot) {
            if (HasListener(id)) listener(args...);
        }
    }

private:
    std::vector<std::pair<int, Listener>> _listeners;
    int _nextId = 1;
};

}  // namespace Vell::ChallengeUtility
