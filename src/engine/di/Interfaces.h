#pragma once
// Life-cycle interfaces the container knows about. Any bound single
// instance whose bound type derives from one of them is called through it.

namespace Vell::Engine::Di {

// Initialize() is called once by Container::InitializeAll, in binding order.
class IInitializable {
public:
    virtual ~IInitializable() = default;
    virtual void Initialize() = 0;
};

// LateDispose() is called once when the container is disposed (or
// destroyed), in reverse binding order, for the instances it has handed out.
class ILateDisposable {
public:
    virtual ~ILateDisposable() = default;
    virtual void LateDispose() = 0;
};

}  // namespace Vell::Engine::Di
