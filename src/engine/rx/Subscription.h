#pragma once
// Subscriptions and the bag that owns them.
//
// A Subscription is a move-only handle: destroying it (or calling Dispose)
// ends the subscription. Dispose is idempotent. DisposeBag collects the
// subscriptions of one owner (a component) so they end with it:
//     store.Subscribe(...).AddTo(_disposables);
// Not thread-safe: subscriptions are made and ended on the main thread.
#include <functional>
#include <utility>
#include <vector>

namespace Vell::Engine::Rx {

class DisposeBag;

class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> dispose) : _dispose(std::move(dispose)) {}
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept : _dispose(std::exchange(other._dispose, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Dispose();
            _dispose = std::exchange(other._dispose, nullptr);
        }
        return *this;
    }
    ~Subscription() { Dispose(); }

    // Ends the subscription; later calls do nothing.
    void Dispose() {
        if (auto dispose = std::exchange(_dispose, nullptr)) dispose();
    }
    bool IsDisposed() const { return !_dispose; }

    // Hands this subscription to the bag; it then ends when the bag is
    // disposed or destroyed. This handle is left empty.
    void AddTo(DisposeBag& bag);

private:
    std::function<void()> _dispose;
};

class DisposeBag {
public:
    DisposeBag() = default;
    DisposeBag(const DisposeBag&) = delete;
    DisposeBag& operator=(const DisposeBag&) = delete;
    DisposeBag(DisposeBag&&) noexcept = default;
    DisposeBag& operator=(DisposeBag&& other) noexcept {
        if (this != &other) {
            DisposeAll();
            _subscriptions = std::move(other._subscriptions);
        }
        return *this;
    }
    ~DisposeBag() { DisposeAll(); }

    void Add(Subscription subscription) {
        if (!subscription.IsDisposed()) _subscriptions.push_back(std::move(subscription));
    }
    // Ends every held subscription, newest first. The bag can be reused.
    void DisposeAll() {
        // Taken out first: a disposal that adds to this bag must not disturb the loop.
        auto held = std::move(_subscriptions);
        _subscriptions.clear();
        while (!held.empty()) {
            held.back().Dispose();
            held.pop_back();
        }
    }
    std::size_t Count() const { return _subscriptions.size(); }

private:
    std::vector<Subscription> _subscriptions;
};

inline void Subscription::AddTo(DisposeBag& bag) { bag.Add(std::move(*this)); }

}  // namespace Vell::Engine::Rx
