#pragma once
// A button's scene change: OnLoadScene() asks for _sceneID with the
// transition _sceneTransition. "Review" becomes "Review_Old" while the
// preference "OldReviewPanel" is exactly 1.
//
// Scene fields: "_sceneID", "_sceneTransition" (0 collapse black, 1 fade
// white). Methods: "OnLoadScene" (no argument: _sceneID; a text: that scene).
#include <string>

#include "engine/core/Component.h"
#include "navigation/CommonPaths.h"

namespace Vell::Engine {
class Preferences;
}
namespace Vell::Store {
class App;
}

namespace Vell::GameControllers {

class LoadScene : public Engine::Component {
public:
    static constexpr const char* OldReviewPanelKey = "OldReviewPanel";

    void OnLoadScene() { OnLoadScene(_sceneID); }
    void OnLoadScene(const std::string& sceneId);
    // The scene a request for sceneId opens, given the preferences (may be null).
    static std::string ResolveScene(const std::string& sceneId, const Engine::Preferences* preferences);

    Store::App* _app = nullptr;
    Engine::Preferences* _preferences = nullptr;
    std::string _sceneID;
    SceneTransitionPath _sceneTransition = SceneTransitionPath::FadeWhite;

protected:
    void Awake() override;
};

}  // namespace Vell::GameControllers
