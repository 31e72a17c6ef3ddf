#pragma once
// Registers the challenge engine's scene components (type names, their
// scene fields in lower camel case, and the methods scene events may call).
namespace Vell::Engine {
class GameObject;
}
namespace Vell::Engine::Di {
class Container;
}

namespace Vell::ChallengeUtility {

void RegisterChallengeComponents();

// Hands the container's services (App, user data manager, preferences,
// backend client, game data manager) to the challenge components in and
// below root that take them (IServicesInjected included); call it after a scene is built, before its
// first frame. Returns the number of components served.
int InjectChallengeComponents(Engine::GameObject& root, Engine::Di::Container& container);

}  // namespace Vell::ChallengeUtility
