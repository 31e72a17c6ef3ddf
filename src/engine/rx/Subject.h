#pragma once
// Subjects: observables that the owner pushes values into.
//
// Subject<T> delivers each OnNext to the current subscribers, in the order
// they subscribed. ReplaySubject<T> also keeps the latest value and hands it
// to each new subscriber at once, before Subscribe returns.
//
// Delivery runs on a snapshot of the subscriber list: a subscriber added
// during a delivery first hears the next value; one disposed during a
// delivery hears nothing more, not even the rest of the current one. A
// callback may call OnNext again (the nested value is delivered in full
// before the outer delivery goes on). Subscriptions may outlive the subject.
// Not thread-safe.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/rx/Observable.h"

namespace Vell::Engine::Rx {

namespace Detail {

template <class T>
struct SubjectCore {
    struct Entry {
        typename Observable<T>::OnNext onNext;
        bool active = true;
    };
    std::vector<std::shared_ptr<Entry>> entries;

    void Deliver(const T& value) {
        auto snapshot = entries;
        for (auto& entry : snapshot) {
            // Copied: the callback may dispose its own subscription.
            if (entry->active) {
                auto onNext = entry->onNext;
                onNext(value);
            }
        }
    }

    static Subscription Add(const std::shared_ptr<SubjectCore>& core, std::shared_ptr<Entry> entry) {
        core->entries.push_back(entry);
        std::weak_ptr<SubjectCore> weakCore = core;
        std::weak_ptr<Entry> weakEntry = entry;
        return Subscription([weakCore, weakEntry] {
            auto entry = weakEntry.lock();
            if (!entry) return;
            entry->active = false;
            if (auto core = weakCore.lock()) {
                std::erase(core->entries, entry);
            }
        });
    }
};

}  // namespace Detail

template <class T>
class Subject {
public:
    Subject() : _core(std::make_shared<Detail::SubjectCore<T>>()) {}
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

    void OnNext(const T& value) { _core->Deliver(value); }

    Subscription Subscribe(typename Observable<T>::OnNext onNext) const { return AsObservable().Subscribe(std::move(onNext)); }

    // The subscribing side; it stays valid (and silent) after the subject is gone.
    Observable<T> AsObservable() const {
        std::weak_ptr<Detail::SubjectCore<T>> weak = _core;
        return Observable<T>([weak](typename Observable<T>::OnNext onNext) {
            auto core = weak.lock();
            if (!core) return Subscription();
            using Entry = typename Detail::SubjectCore<T>::Entry;
            return Detail::SubjectCore<T>::Add(core, std::make_shared<Entry>(Entry{std::move(onNext)}));
        });
    }

    std::size_t SubscriberCount() const { return _core->entries.size(); }

private:
    std::shared_ptr<Detail::SubjectCore<T>> _core;
};

template <class T>
class ReplaySubject {
public:
    ReplaySubject() : _core(std::make_shared<Core>()) {}
    explicit ReplaySubject(T initial) : ReplaySubject() { _core->latest = std::move(initial); }
    ReplaySubject(const ReplaySubject&) = delete;
    ReplaySubject& operator=(const ReplaySubject&) = delete;

    void OnNext(const T& value) {
        _core->latest = value;
        _core->Deliver(value);
    }

    const std::optional<T>& Latest() const { return _core->latest; }

    Subscription Subscribe(typename Observable<T>::OnNext onNext) const { return AsObservable().Subscribe(std::move(onNext)); }

    Observable<T> AsObservable() const {
        std::weak_ptr<Core> weak = _core;
        return Observable<T>([weak](typename Observable<T>::OnNext onNext) {
            auto core = weak.lock();
            if (!core) return Subscription();
            using Entry = typename Detail::SubjectCore<T>::Entry;
            auto entry = std::make_shared<Entry>(Entry{std::move(onNext)});
            auto subscription = Detail::SubjectCore<T>::Add(core, entry);
            if (core->latest) {
                // Copied: the callback may push a new value or dispose itself.
                T latest = *core->latest;
                auto callback = entry->onNext;
                callback(latest);
            }
            return subscription;
        });
    }

    std::size_t SubscriberCount() const { return _core->entries.size(); }

private:
    struct Core : Detail::SubjectCore<T> {
        std::optional<T> latest;
    };
    std::shared_ptr<Core> _core;
};

}  // namespace Vell::Engine::Rx
