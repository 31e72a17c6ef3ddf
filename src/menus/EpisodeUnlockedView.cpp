/*
 * Leaves the unlock screen by finding a LoadScene component and asking it for the start scene.
 */
#include "menus/EpisodeUnlockedView.h"

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "navigation/CommonPaths.h"
#include "navigation/LoadScene.h"

namespace Vell::UI {

void EpisodeUnlockedView::OKButtonCallback() {
    auto* loader = Owner().GetComponent<GameControllers::LoadScene>();
    if (!loader) {
        GetWorld().ForEachObject([&](Engine::GameObject& object) {
            // The walk has no early exit, so this check is what keeps the first match instead of
            // the last.
            if (!loader) loader = object.GetComponent<GameControllers::LoadScene>();
        });
    }
    if (!loader) {
        Engine::Log::Error("EpisodeUnlockedView: no LoadScene component to open the menu");
        return;
    }
    loader->OnLoadScene(GameControllers::SceneNames::Start);
}

}  // namespace Vell::UI
