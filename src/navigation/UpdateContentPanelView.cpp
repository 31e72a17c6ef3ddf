/*
 * Shows the progress and outcome of a content update and turns the panel's buttons into store
 * actions. Show picks the running or the completed look. From the running look two signals lead to
 * ShowCompleted: the store's completed flag and, polled in Update, the download manager going
 * idle. _watchingUpdate is true while that end is awaited, and gates both the polling and the live
 * percentage text. Start needs the store that Awake looks up.
 */
#include "navigation/UpdateContentPanelView.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "content/download/AssetBundleDownloadManager.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/text/RichTextLabel.h"
#include "navigation/CommonPaths.h"
#include "navigation/LoadScene.h"
#include "navigation/MainInstaller.h"
#include "content/download/PackageSceneSource.h"
#include "persistence/GameDataManager.h"
#include "store/App.h"
#include "store/thunks/SettingsActionCreators.h"

namespace Vell::GameControllers {

namespace {
constexpr const char* kAnimation = "UpdateStatusAnimation";
}

std::string UpdateContentPanelView::PercentText(float percent) {
    // The counts of an update add to what start-up found (a package fetched
    // again, audio left by a stopped run), so the sum may pass the total.
    percent = std::clamp(percent, 0.0f, 100.0f);
    std::ostringstream text;
    // Whole values print without a fraction, so 100.0 gives "100 %". Others use the stream's
    // default six significant digits: 37.5 gives "37.5 %" and a third of the way gives "33.3333
    // %".
    if (std::floor(percent) == percent && std::fabs(percent) < 1e9f) text << static_cast<long long>(percent);
    else text << percent;
    return text.str() + " %";
}

void UpdateContentPanelView::Awake() {
    if (Engine::Di::Container* container = MainInstaller::ProjectContainer(GetWorld())) {
        // A reference that is already set is kept; the container fills in only missing ones.
        if (!_app) _app = container->TryResolve<Store::App>();
        if (!_gameDataManager) _gameDataManager = container->TryResolve<GameDataManager>();
    }
}

void UpdateContentPanelView::Start() {
    if (!_app || !_app->Store()) {
        Engine::Log::Error("UpdateContentPanelView: the app store is not available");
        return;
    }
    if (_updatePanelOKButton) {
        _updatePanelOKButton->OnClick().AddListener([this] { OKButtonCallback(); }).AddTo(Disposables());
    }
    if (_updatePanelCancelButton) {
        _updatePanelCancelButton->OnClick().AddListener([this] { CancelButtonCallback(); }).AddTo(Disposables());
    }
    auto states = _app->Store()->AsObservable();
    states.Select([](const Store::State& state) { return state.ContentUpdateStatus.PercentComplete; })
        .DistinctUntilChanged()
        .Subscribe([this](float percent) {
            // Outside a watched update the text is left alone, so a late count cannot overwrite
            // the blank shown after errors.
            if (_percentageCompleteText && _watchingUpdate) _percentageCompleteText->SetText(PercentText(percent));
        })
        .AddTo(Disposables());
    states.Select([](const Store::State& state) { return state.ContentUpdateStatus.ContentUpdateCompleted; })
        .DistinctUntilChanged()
        .Subscribe([this](bool completed) {
            const AssetBundleDownloadManager* manager = Manager();
            // While the manager is still working the flag is not acted on here; Update shows the
            // completed look once the manager stops.
            if (completed && IsShown() && !(manager && manager->IsUpdating())) ShowCompleted();
        })
        .AddTo(Disposables());
}

void UpdateContentPanelView::Update() {
    if (!_watchingUpdate) return;
    const AssetBundleDownloadManager* manager = Manager();
    const bool running = manager && manager->IsUpdating();
    // Idle counts as finished only after the manager has been seen running, because the update may
    // start some frames after the panel opens. Idle, idle, running, idle over four frames
    // completes on the fourth, not the first.
    if (running) _sawUpdateRunning = true;
    else if (_sawUpdateRunning) ShowCompleted();
}

AssetBundleDownloadManager* UpdateContentPanelView::Manager() const {
    // Null when no package source is registered or when it is of another type. Callers then treat
    // the update as not running, and its end is noticed through the store's flag alone.
    return dynamic_cast<AssetBundleDownloadManager*>(GetWorld().Services().TryGet<IPackageSceneSource>());
}

bool UpdateContentPanelView::IsShown() const { return _panel && _panel->ActiveSelf(); }

void UpdateContentPanelView::UpdateContentBtnCallback() {
    Engine::Log::Info("Update content");
    // Dispatched first, so that Show looks at the manager and the status as they are after the
    // action.
    if (_app) _app->Dispatch(Actions::SettingsActionCreators::UpdateContent());
    Show();
}

void UpdateContentPanelView::ClearContentBtnCallback() {
    Engine::Log::Info("Clear content");
    if (_app) _app->Dispatch(Actions::SettingsActionCreators::ClearContent());
}

void UpdateContentPanelView::Show() {
    if (_panel) _panel->SetActive(true);
    const AssetBundleDownloadManager* manager = Manager();
    const bool running = manager && manager->IsUpdating();
    const bool completed = _app && _app->Store() && _app->Store()->GetState().ContentUpdateStatus.ContentUpdateCompleted;
    // An update in progress takes precedence over a completed flag that is already set.
    if (!running && completed) {
        ShowCompleted();
        return;
    }
    ShowRunning();
}

void UpdateContentPanelView::ShowRunning() {
    _watchingUpdate = true;
    // Forgets the previous run; a leftover true would make the next Update take an update that has
    // not started for a finished one.
    _sawUpdateRunning = false;
    if (_updatePanelOKButton) _updatePanelOKButton->Owner().SetActive(false);
    if (_updatePanelCancelButton) _updatePanelCancelButton->Owner().SetActive(true);
    if (_percentageCompleteText && _app && _app->Store())
        _percentageCompleteText->SetText(PercentText(_app->Store()->GetState().ContentUpdateStatus.PercentComplete));
    // The animation may still be going when the panel is shown again; stopping it by name keeps
    // two tasks from writing the status text.
    StopTask(kAnimation);
    StartTask(AnimateStatus(), kAnimation);
}

void UpdateContentPanelView::ShowCompleted() {
    // With this cleared, Update does not call here again on the next frame.
    _watchingUpdate = false;
    _sawUpdateRunning = false;
    StopTask(kAnimation);
    if (_updatePanelCancelButton) _updatePanelCancelButton->Owner().SetActive(false);
    if (_updatePanelOKButton) _updatePanelOKButton->Owner().SetActive(true);
    // Set for an update that ended with errors too; the outcome only changes the texts below.
    if (_gameDataManager) _gameDataManager->SetFreshStart(true);
    const auto& status = _app->Store()->GetState().ContentUpdateStatus;
    if (_percentageCompleteText) _percentageCompleteText->SetText(PercentText(status.PercentComplete));
    if (_statusText) _statusText->SetText(CompleteText);
    if (status.ContentUpdateCompletedWithErrors) {
        if (_statusText) _statusText->SetText(CompletedWithErrorsText);
        if (_percentageCompleteText) _percentageCompleteText->SetText(" ");
    }
}

// Leaves the animation alone: Cancel stops it itself, and ShowCompleted has already stopped it
// when it brings up OK.
void UpdateContentPanelView::Hide() {
    _watchingUpdate = false;
    if (_panel) _panel->SetActive(false);
}

void UpdateContentPanelView::OKButtonCallback() {
    if (_loadScene) _loadScene->OnLoadScene(SceneNames::Start);
    Hide();
}

void UpdateContentPanelView::CancelButtonCallback() {
    if (_app) _app->Dispatch(Actions::SettingsActionCreators::CancelContentUpdate());
    StopTask(kAnimation);
    // Hiding also clears _watchingUpdate, so the manager going idle later does not bring up the
    // completed look.
    Hide();
}

Engine::Task UpdateContentPanelView::AnimateStatus() {
    static constexpr const char* frames[] = {"Updating .", "Updating ..", "Updating ..."};
    // The index runs 0, 1, 2, 0 and so on without an end; the task lasts until it is stopped under
    // kAnimation.
    for (int i = 0;; i = (i + 1) % 3) {
        if (_statusText) _statusText->SetText(frames[i]);
        co_await Engine::WaitForSeconds{0.5f};
    }
}

}  // namespace Vell::GameControllers
