#pragma once
// Base of game objects and components: a liveness token, so that a Weak<T>
// held elsewhere reads null once its object is destroyed.
#include <memory>

namespace Vell::Engine {

class Object {
public:
    Object() : _life(std::make_shared<char>(0)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    std::weak_ptr<void> LifeToken() const { return _life; }

private:
    std::shared_ptr<char> _life;
};

// A non-owning reference that knows when its target is gone.
template <class T>
class Weak {
public:
    Weak() = default;
    Weak(T* target) : _target(target) {
        if (target) _life = target->LifeToken();
    }
    T* Get() const { return _life.expired() ? nullptr : _target; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Weak& other) const { return Get() == other.Get(); }

private:
    T* _target = nullptr;
    std::weak_ptr<void> _life;
};

}  // namespace Vell::Engine
