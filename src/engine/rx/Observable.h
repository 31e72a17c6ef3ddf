#pragma once
// A small push-only observable: a sequence of values delivered to on-next
// callbacks. There is no completion or error channel; a sequence ends when
// its subscription is disposed.
//
// Operators (Select, Where, DistinctUntilChanged) build a new Observable that
// subscribes to its source when it is itself subscribed; each subscription
// keeps its own operator state (for example the last value seen).
//
// Values are delivered synchronously on the thread that produces them.
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/rx/Subscription.h"

namespace Vell::Engine::Rx {

// The value of a stream that carries no data (button clicks).
struct Unit {
    bool operator==(const Unit&) const = default;
};

template <class T>
class Observable {
public:
    using ValueType = T;
    using OnNext = std::function<void(const T&)>;
    using SubscribeFunction = std::function<Subscription(OnNext)>;

    Observable() = default;
    explicit Observable(SubscribeFunction subscribe) : _subscribe(std::move(subscribe)) {}

    // Builds an observable from a function that starts delivering to the
    // given callback and returns the subscription that stops it.
    static Observable Create(SubscribeFunction subscribe) { return Observable(std::move(subscribe)); }

    // An empty Observable (default constructed) never delivers.
    Subscription Subscribe(OnNext onNext) const {
        if (!_subscribe || !onNext) return Subscription();
        return _subscribe(std::move(onNext));
    }

    // Each value mapped through the selector.
    template <class F>
    auto Select(F selector) const -> Observable<std::decay_t<std::invoke_result_t<F&, const T&>>> {
        using R = std::decay_t<std::invoke_result_t<F&, const T&>>;
        auto source = *this;
        return Observable<R>([source, selector](typename Observable<R>::OnNext onNext) mutable {
            return source.Subscribe([selector, onNext = std::move(onNext)](const T& value) mutable {
                onNext(selector(value));
            });
        });
    }

    // Only the values for which the predicate holds.
    template <class F>
    Observable Where(F predicate) const {
        auto source = *this;
        return Observable([source, predicate](OnNext onNext) {
            return source.Subscribe([predicate, onNext = std::move(onNext)](const T& value) mutable {
                if (predicate(value)) onNext(value);
            });
        });
    }

    // Drops a value equal (==) to the one delivered just before it; the
    // first value always passes.
    Observable DistinctUntilChanged() const {
        return DistinctUntilChanged([](const T& value) -> const T& { return value; });
    }

    // Drops a value whose key equals the key of the value delivered just
    // before it. The key is copied and kept per subscription.
    template <class F>
    Observable DistinctUntilChanged(F keySelector) const {
        using K = std::decay_t<std::invoke_result_t<F&, const T&>>;
        auto source = *this;
        return Observable([source, keySelector](OnNext onNext) {
            auto last = std::make_shared<std::optional<K>>();
            return source.Subscribe(
                [keySelector, last, onNext = std::move(onNext)](const T& value) mutable {
                    K key = keySelector(value);
                    if (*last && **last == key) return;
                    *last = std::move(key);
                    onNext(value);
                });
        });
    }

private:
    SubscribeFunction _subscribe;
};

}  // namespace Vell::Engine::Rx
