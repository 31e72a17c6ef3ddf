#pragma once
// A scene component, outside the challenge library's own types, that takes
// the run's services from the dependency-injection container.
// InjectChallengeComponents serves every component implementing it, right
// after its scene is built and before the scene's first frame.
namespace Vell::Engine::Di {
class Container;
}

namespace Vell::ChallengeUtility {

class IServicesInjected {
public:
    virtual ~IServicesInjected() = default;
    virtual void Inject(Engine::Di::Container& container) = 0;
};

}  // namespace Vell::ChallengeUtility
