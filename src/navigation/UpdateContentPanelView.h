#pragma once
// The panel shown while a content update runs (a template, placed in the
// Start scene). The settings' "Update content" button calls
// UpdateContentBtnCallback (dispatches UpdateContent and shows the panel);
// "Clear content" calls ClearContentBtnCallback (dispatches ClearContent).
//
// While shown: the status text runs "Updating .", "Updating ..",
// "Updating ..." (0.5 s each, game clock); the percentage text shows
// ContentUpdateStatus.PercentComplete followed by " %". When the update
// ends (ContentUpdateCompleted becoming true, or the running update
// finishing): the animation stops, Cancel hides, OK shows, the game data's
// FreshStart is set and the status reads "Complete!", or "Completed with
// errors." with a blank percentage when ContentUpdateCompletedWithErrors.
// A panel shown while no update runs and the flag is already true shows the
// completed look at once. OK opens "Start" through _loadScene and hides the
// panel; Cancel dispatches CancelContentUpdate, stops the animation and hides
// the panel. Store subscriptions end with the panel.
//
// Scene fields: "_updatePanelOKButton", "_updatePanelCancelButton",
// "_statusText", "_percentageCompleteText", "_loadScene", "_panel" (the
// object shown and hidden; the view itself stays active).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Vell::Engine {
class Button;
class RichTextLabel;
}
namespace Vell::Store {
class App;
}

namespace Vell::GameControllers {

class GameDataManager;
class LoadScene;
class AssetBundleDownloadManager;

class UpdateContentPanelView : public Engine::Component {
public:
    static constexpr const char* CompleteText = "Complete!";
    static constexpr const char* CompletedWithErrorsText = "Completed with errors.";

    void UpdateContentBtnCallback();
    void ClearContentBtnCallback();
    void OKButtonCallback();
    void CancelButtonCallback();
    bool IsShown() const;
    // "100 %", "37.5 %"; at most "100 %".
    static std::string PercentText(float percent);

    Engine::Button* _updatePanelOKButton = nullptr;
    Engine::Button* _updatePanelCancelButton = nullptr;
    Engine::RichTextLabel* _statusText = nullptr;
    Engine::RichTextLabel* _percentageCompleteText = nullptr;
    LoadScene* _loadScene = nullptr;
    Engine::GameObject* _panel = nullptr;
    Store::App* _app = nullptr;
    GameDataManager* _gameDataManager = nullptr;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Show();
    void Hide();
    void ShowRunning();
    void ShowCompleted();
    Engine::Task AnimateStatus();
    AssetBundleDownloadManager* Manager() const;

    bool _watchingUpdate = false;  // shown for an update that has not ended
    bool _sawUpdateRunning = false;
};

}  // namespace Vell::GameControllers
