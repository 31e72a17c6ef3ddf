/*
 * Runs the main menu as a set of sliding panels and a record of the current screen, _screenName.
 * Awake gathers services and the panels' EaseMenu components, Start picks the opening panels from
 * the store and the run's flags, and from then on the button callbacks go mostly through Navigate.
 * Navigate slides panels out, records the new screen and starts a task that waits for them to rest
 * before sliding the next ones in. Back reads _screenName to choose the return path, so that value
 * must match what is shown. If a required service is missing, the menu turns inert and does not
 * open.
 */
#include "menus/LandingMenuController.h"

#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/log/Log.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/Resources.h"
#include "navigation/CommonPaths.h"
#include "engine/ui/text/RichTextLabel.h"
#include "menus/IllustrationViewAnimator.h"
#include "menus/UserReporting.h"
#include "persistence/GameDataManager.h"
#include "persistence/IUserDataManager.h"
#include "services/events/AudioEvents.h"
#include "services/events/EventController.h"
#include "services/events/SceneEvents.h"
#include "store/App.h"
#include "store/IAssetBundleDownloadManager.h"
#include "store/actions/EpisodeActions.h"
#include "store/actions/NavigationActions.h"

namespace Vell::UI {

using Engine::Log;

namespace {
// Panels whose movement blocks a guarded navigation. SpecificSkill, SkillDescription and
// LevelPreview are not listed, so a slide of one of those alone does not hold a guarded call back.
constexpr LandingMenuController::Panel kGuarding[] = {
    LandingMenuController::LandingButtons, LandingMenuController::LevelScroll, LandingMenuController::MenuButtons,
    LandingMenuController::BackButton,     LandingMenuController::Settings,    LandingMenuController::About,
    LandingMenuController::ChallengeList,  LandingMenuController::Vocab,       LandingMenuController::Skills,
    LandingMenuController::EpisodeSelection};
}  // namespace

// The component must sit on the "Canvas" object itself; the result is null when either the object
// or the component is absent.
LandingMenuController* LandingMenuController::Find(Engine::World& world) {
    Engine::GameObject* canvas = world.Find("Canvas", true);
    return canvas ? canvas->GetComponent<LandingMenuController>() : nullptr;
}

void LandingMenuController::Awake() {
    if (auto* container = GetWorld().Services().TryGet<Engine::Di::Container>()) {
        // A service that is already set is kept; the container only fills the gaps.
        if (!_app) _app = container->TryResolve<Store::App>();
        if (!_userDataManager) _userDataManager = container->TryResolve<GameControllers::IUserDataManager>();
        if (!_gameDataManager) _gameDataManager = container->TryResolve<GameControllers::GameDataManager>();
        if (!_assetBundleDownloadManager)
            _assetBundleDownloadManager = container->TryResolve<Store::IAssetBundleDownloadManager>();
        if (!_userReportingManager) _userReportingManager = container->TryResolve<IUserReportingManager>();
        if (!_preferences) _preferences = container->TryResolve<Engine::Preferences>();
    }
    // Second source for the reporter, used when the container is absent or has none.
    if (!_userReportingManager) _userReportingManager = GetWorld().Services().TryGet<IUserReportingManager>();
    // The downloader and the reporter are optional: the menu works without them.
    const char* missing = !_gameDataManager ? "No GameDataManager specified"
                          : !_userDataManager ? "No UserDataManager specified"
                          : !_app || !_app->Store() ? "No App specified"
                                                    : nullptr;
    if (missing) {
        Log::Error(std::string("LandingMenuController: ") + missing);
        _inert = true;
        return;
    }
    // The order must follow the Panel values, since _eases is later indexed by Panel. Adding a
    // panel means adding it at the same position here. A null object, or one without EaseMenu,
    // leaves a null entry that the slide methods skip.
    Engine::GameObject* objects[PanelCount] = {
        _landingBtnView, _levelScrollView, _menuBtnView,       _backBtnObject,    _settingsView,
        _aboutView,      _challengeView,   _vocabView,         _skillView,        _specificSkillView,
        _skillDescriptionView, _levelPreviewView, _episodeSelectionView};
    for (int i = 0; i < PanelCount; ++i) _eases[i] = objects[i] ? objects[i]->GetComponent<EaseMenu>() : nullptr;
    // Covers the buttons that exist now. Those made later need their own call, as
    // EpisodeSelectionView does for each copy it creates.
    for (Engine::Button* button : Owner().GetComponentsInChildren<Engine::Button>(true)) HookPressFeedback(*button);
    // Read now, before the episode selection (below this object) clears the flag when it wakes.
    _openOnEpisodeSelection = _app->Store()->GetState().EpisodeJustUnlocked;
}

// The panels' sliders have woken by now (they are below this object), so
// their rest positions are known before anything slides.
void LandingMenuController::Start() {
    if (!_inert) OpenMenu();
}

void LandingMenuController::OpenMenu() {
    if (_oldReviewPanelButton) {
        _oldReviewPanelButton->OnValueChanged().AddListener([this](bool on) { OnOldReviewToggled(on); }).AddTo(Disposables());
    }
    if (auto* bus = Events::EventController::Instance(GetWorld())) bus->Publish(Events::MainMenuLoadedEvent());
    const Store::State& state = _app->Store()->GetState();
    // An unlocked episode takes precedence over a fresh start, and this branch leaves the fresh
    // start flag as it was.
    if (_openOnEpisodeSelection) {
        SlideIn(BackButton);
        SlideIn(EpisodeSelection);
        _screenName = screenName::EpisodeSelectionView;
    } else if (_gameDataManager->FreshStart()) {
        // Cleared at once, so the next opening of the menu in this run takes the last branch and
        // returns to the challenge list where it can.
        _gameDataManager->SetFreshStart(false);
        // The first start ever opens the tutorial, once; the flag reaches the
        // user data file with the scene request's dispatch.
        if (!_userDataManager->HasViewedTutorial()) {
            _userDataManager->SetHasViewedTutorial(true);
            // Repeated here because the return below skips the same call at the end of the method.
            _gameDataManager->SetSecondLevel(false);
            _app->Dispatch(Actions::ChangeSceneAction("Tutorial", std::nullopt));
            return;
        }
        // The landing panels wait for a login. DistinctUntilChanged keeps unrelated state changes
        // from starting the slide again, and Where drops the logged-out value; logging out and in
        // again does slide them in once more.
        _app->Store()
            ->AsObservable()
            .Select([](const Store::State& s) { return s.LoginData.IsLoggedIn; })
            .DistinctUntilChanged()
            .Where([](bool loggedIn) { return loggedIn; })
            .Subscribe([this](bool) {
                SlideIn(LandingButtons);
                SlideIn(LevelScroll);
            })
            .AddTo(Disposables());
    } else {
        if (!state.SelectedEpisode || state.SelectedEpisode->empty()) {
            // With no episode selected, it is derived from the selected challenge. If that
            // challenge is not in the catalogue, nothing is dispatched and the landing panels are
            // shown below.
            if (const auto* challenge = state.Challenges.Find(state.SelectedChallenge)) {
                _app->Dispatch(Actions::SelectEpisodeAction(challenge->EpisodeName()));
            }
        }
        // Read from the store again because the dispatch above may just have filled it in.
        const auto& episode = _app->Store()->GetState().SelectedEpisode;
        if (!episode || episode->empty()) {
            SlideIn(LandingButtons);
            SlideIn(LevelScroll);
        } else {
            SlideIn(BackButton);
            SlideIn(ChallengeList);
            ReportProgressFailures();
            // Without this _screenName would not name the challenge list, and Back would not lead
            // from it to the episode selection.
            StartTask(FalseFreshStart(), "FalseFreshStart");
        }
    }
    _gameDataManager->SetSecondLevel(false);
}

void LandingMenuController::ReportProgressFailures() {
    Store::State& state = _app->Store()->MutableStateForDirectWrite();
    // One failure is passed over; from the second on, a report is made. The count returns to 0
    // afterwards even if there was no report service and the text was only logged, so the same
    // failures are not reported twice.
    if (state.ProgressUpdateFailedCount < 2) return;
    const std::string description = "Progress failed count: " + std::to_string(state.ProgressUpdateFailedCount) +
                                    ", most recent challenge: " + state.UserData.MostRecentlyCompletedChallenge.value_or("");
    if (_userReportingManager) {
        _userReportingManager->CreateUserReport(ProgressFailedSummary, description);
    } else {
        Log::Warning(std::string(ProgressFailedSummary) + " (no report service): " + description);
    }
    state.ProgressUpdateFailedCount = 0;
}

Engine::Task LandingMenuController::FalseFreshStart() {
    _screenName = screenName::ChallengeMenuView;
    co_return;
}

void LandingMenuController::OnOldReviewToggled(bool on) {
    if (!_preferences) {
        Log::Warning("LandingMenuController: no preferences; the review choice is not kept");
        return;
    }
    _preferences->SetInt("OldReviewPanel", on ? 1 : 0);
    _preferences->Save();
}

// ---- sliding ----------------------------------------------------------------

bool LandingMenuController::Sliding(Panel panel) const { return _eases[panel] && _eases[panel]->IsEasing(); }

bool LandingMenuController::AnyPanelSliding() const {
    for (Panel panel : kGuarding)
        if (Sliding(panel)) return true;
    return false;
}

void LandingMenuController::SlideOut(Panel panel) {
    // Panels that are not on screen are left alone, so callers may list a panel without knowing
    // whether it is showing.
    if (_eases[panel] && _eases[panel]->OnScreen()) _eases[panel]->ReverseEase();
}

void LandingMenuController::SlideIn(Panel panel) {
    if (!_eases[panel]) return;
    // Update switches resting panels off, so the object has to be active again before its slide
    // starts.
    _eases[panel]->Owner().SetActive(true);
    _eases[panel]->StartEase();
}

// A panel off the screen and at rest is switched off, so that it costs
// nothing per frame and none of its buttons can be reached.
void LandingMenuController::Update() {
    if (_inert) return;
    for (EaseMenu* ease : _eases) {
        // The IsEasing test keeps a panel active until its slide out has ended; switching it off
        // earlier would cut the movement short.
        if (ease && !ease->OnScreen() && !ease->IsEasing() && ease->Owner().ActiveSelf()) ease->Owner().SetActive(false);
    }
}

void LandingMenuController::Navigate(bool guarded, Panels out, screenName next, Panels waitFor, Panels in,
                                     const char* taskName, std::function<void()> beforeIn) {
    // A guarded call made during a slide is dropped, not queued, so a second quick tap has no
    // effect.
    if (_inert || (guarded && AnyPanelSliding())) return;
    for (Panel panel : out) SlideOut(panel);
    // Set at once, not when the slide ends, so _screenName already names the destination while the
    // panels are still moving.
    _screenName = next;
    // The lists are copied into vectors because the task may run on for several frames after the
    // caller's lists are gone.
    StartTask(SlideInWhenStill(std::vector<Panel>(waitFor), std::vector<Panel>(in), std::move(beforeIn)), taskName);
}

Engine::Task LandingMenuController::SlideInWhenStill(std::vector<Panel> waitFor, std::vector<Panel> in,
                                                     std::function<void()> beforeIn) {
    for (;;) {
        bool sliding = false;
        // Checked afresh every frame. Panels that never moved count as still, so with nothing
        // sliding the task goes straight on without waiting a frame.
        for (Panel panel : waitFor) sliding = sliding || Sliding(panel);
        if (!sliding) break;
        co_await Engine::NextFrame{};
    }
    // Runs when the old panels are at rest and before the new ones move, which is the moment to
    // change what lies behind them.
    if (beforeIn) beforeIn();
    for (Panel panel : in) SlideIn(panel);
}

// ---- navigation operations ------------------------------------------------------

void LandingMenuController::PlayBtnCallback() {
    // For example, a tap on the landing view slides out two panels, sets EpisodeSelectionView,
    // waits until both rest, then brings in the episode list and the back button.
    Navigate(true, {LandingButtons, LevelScroll}, screenName::EpisodeSelectionView, {LandingButtons, LevelScroll},
             {EpisodeSelection, BackButton}, "PlayBtnPressed");
}

void LandingMenuController::SettingsBtnCallback() {
    Navigate(true, {LandingButtons, LevelScroll}, screenName::SettingsView, {LandingButtons, LevelScroll},
             {Settings, BackButton}, "SettingsBtnPressed");
}

void LandingMenuController::AboutBtnCallback() {
    // The about view's contact form (hidden here) comes with the about view's contents.
    Navigate(true, {LandingButtons, LevelScroll}, screenName::AboutView, {LandingButtons, LevelScroll},
             {About, BackButton}, "AboutBtnPressed");
}

void LandingMenuController::MenuBtnCallback() {
    Navigate(true, {LandingButtons, LevelScroll}, screenName::ButtonsView, {LandingButtons, LevelScroll},
             {MenuButtons, BackButton}, "MenuBtnPressed");
}

void LandingMenuController::ToDoBtnCallback() {
    // The back button is not listed because it came in with the menu buttons and stays on screen.
    Navigate(true, {MenuButtons}, screenName::EpisodeSelectionView, {MenuButtons}, {EpisodeSelection},
             "ToDoBtnPressed");
}

void LandingMenuController::backToDoBtnCallback() {
    // The level scroll panel comes back too, so the landing view is whole again.
    Navigate(false, {EpisodeSelection, BackButton}, screenName::LandingView, {EpisodeSelection},
             {LevelScroll, LandingButtons}, "backToDoBtnPressed");
}

void LandingMenuController::ShowChallengeView() {
    Navigate(true, {EpisodeSelection}, screenName::ChallengeMenuView, {EpisodeSelection}, {ChallengeList},
             "ChallengeButtonPressed");
}

void LandingMenuController::backEpisodeSelectionViewCallback() {
    Navigate(false, {ChallengeList}, screenName::EpisodeSelectionView, {ChallengeList}, {EpisodeSelection},
             "backEpisodeSelectionPressed");
}

void LandingMenuController::VocabBtnCallback() {
    Navigate(true, {MenuButtons}, screenName::VocabView, {MenuButtons}, {Vocab}, "VocabBtnPressed");
}

void LandingMenuController::backVocabBtnCallback() {
    // Goes back to the menu buttons, one level up, and leaves the back button in place for the
    // next step to the landing view.
    Navigate(false, {Vocab}, screenName::ButtonsView, {Vocab}, {MenuButtons}, "backVocabBtnPressed");
}

void LandingMenuController::SkillsBtnCallback() {
    Navigate(true, {MenuButtons}, screenName::SkillView, {MenuButtons}, {Skills}, "SkillsBtnPressed");
}

void LandingMenuController::backSkillsBtnCallback() {
    Navigate(false, {Skills}, screenName::ButtonsView, {Skills}, {MenuButtons}, "backSkillsBtnPressed");
}

void LandingMenuController::SpecificSkillCallback() {
    Navigate(true, {Skills}, screenName::SpecificSkillView, {Skills}, {SpecificSkill}, "SpecificSkillPressed");
}

void LandingMenuController::backSpecificSkillCallback() {
    Navigate(true, {SpecificSkill}, screenName::SkillView, {SpecificSkill}, {Skills}, "backSpecificSkillPressed");
}

void LandingMenuController::BreakdownSkillCallback() {
    Navigate(true, {SpecificSkill}, screenName::SkillDescriptionView, {SpecificSkill}, {SkillDescription},
             "breakdownSkillPressed");
}

void LandingMenuController::backBreakdownSkillCallback() {
    Navigate(true, {SkillDescription}, screenName::SpecificSkillView, {SkillDescription}, {SpecificSkill},
             "backbreakdownSkillPressed");
}

void LandingMenuController::DescriptionSkillCallback() {
    // The picture is swapped in the step between the two slides, once the description has gone and
    // before the preview arrives.
    Navigate(true, {SkillDescription}, screenName::LevelPreviewView, {SkillDescription}, {LevelPreview},
             "descriptionSkillPressed", [this] {
                 if (_illustrationViewAnimator) _illustrationViewAnimator->setImageForLevelPreview();
             });
}

void LandingMenuController::backDescriptionSkillCallback() {
    Navigate(true, {LevelPreview}, screenName::SkillDescriptionView, {LevelPreview}, {SkillDescription},
             "backdescriptionSkillPressed", [this] {
                 // Undoes the swap made on the way in, so the blinking light and the monitors are
                 // back before the description returns.
                 if (_illustrationViewAnimator) _illustrationViewAnimator->setImageForMenuBG();
             });
}

void LandingMenuController::showLandingView() {
    if (_inert) return;
    switch (_screenName) {
        case screenName::ButtonsView: SlideOut(MenuButtons); break;
        case screenName::SettingsView:
            // Leaving the settings cancels a content download that is still active; without a
            // downloader this is skipped.
            if (_assetBundleDownloadManager && _assetBundleDownloadManager->downloadIsActive())
                _assetBundleDownloadManager->CancelUpdateContent();
            SlideOut(Settings);
            break;
        case screenName::AboutView: SlideOut(About); break;
        case screenName::EpisodeSelectionView: SlideOut(EpisodeSelection); break;
        default: break;
    }
    SlideOut(BackButton);
    _screenName = screenName::LandingView;
    // Waits on every panel that may have been sent out above; those that did not move add no
    // delay. There is no check here for slides already under way, as BackBtnCallback makes it
    // before calling.
    StartTask(SlideInWhenStill({MenuButtons, EpisodeSelection, Settings, About, BackButton}, {LevelScroll, LandingButtons},
                               {}),
              "ShowingLandingScreen");
}

void LandingMenuController::BackBtnCallback() {
    // Checked once for all the cases below, including those whose own navigation is unguarded.
    if (_inert || AnyPanelSliding()) return;
    switch (_screenName) {
        case screenName::ButtonsView:
        case screenName::SettingsView:
        case screenName::AboutView: showLandingView(); break;
        case screenName::SkillView: backSkillsBtnCallback(); break;
        case screenName::VocabView: backVocabBtnCallback(); break;
        case screenName::ChallengeMenuView: backEpisodeSelectionViewCallback(); break;
        case screenName::SpecificSkillView: backSpecificSkillCallback(); break;
        case screenName::SkillDescriptionView: backBreakdownSkillCallback(); break;
        case screenName::LevelPreviewView: backDescriptionSkillCallback(); break;
        // The way in is not remembered: an episode list opened from the menu buttons also goes
        // back to the landing view, not to the buttons.
        case screenName::EpisodeSelectionView: backToDoBtnCallback(); break;
        case screenName::LandingView: break;
    }
}

void LandingMenuController::Test(const std::string& levelID) {
    // Without an event controller the request is dropped and the scene stays as it is.
    if (auto* bus = Events::EventController::Instance(GetWorld())) {
        bus->Publish(Events::LoadSceneTransitionEvent(GameControllers::CommonPaths::SCENE_TRANSITION_FADE_WHITE, levelID));
    }
}

void LandingMenuController::LevelPreviewCallback() {
    const auto text = Engine::Resources::ReadText(GameControllers::CommonPaths::ChallengeDetailsResourcePath);
    if (!text || text->empty()) {
        Log::Error("challengeDetails Json not found");
        return;
    }
    // The last argument turns parse exceptions off, so malformed text gives a value that is not an
    // object and ends in the warning below.
    const Engine::Json catalogue = Engine::Json::parse(*text, nullptr, false);
    const auto entry = catalogue.is_object() ? catalogue.find("4") : catalogue.end();
    // The order of the tests matters: the entry is looked into only after it is known to exist,
    // and read as a string only after its type is checked.
    if (!catalogue.is_object() || entry == catalogue.end() || !entry->is_string() || entry->get<std::string>().empty()) {
        // A scene change without a scene would go nowhere.
        Log::Warning("Level preview: the catalogue names no scene to play");
        return;
    }
    Test(entry->get<std::string>());
}

void SkillBreakdownClick::OnClick() {
    // A click with no controller set does nothing; the two click handlers below behave the same
    // way.
    if (_controller) _controller->BreakdownSkillCallback();
}

void SkillDescriptionClick::OnClick() {
    if (_controller) _controller->DescriptionSkillCallback();
}

void LevelPreviewClick::OnClick() {
    if (_controller) _controller->LevelPreviewCallback();
}

// ---- press feedback -------------------------------------------------------------

void LandingMenuController::HookPressFeedback(Engine::Button& button) {
    // The listeners hold a weak handle and look the button up on each event, so a button that is
    // gone is skipped. They are tied to the button's own disposables, not to the menu's.
    Engine::Weak<Engine::Button> weak(&button);
    button.OnPress().AddListener([this, weak] { if (auto* b = weak.Get()) OnButtonPressed(*b); }).AddTo(button.Disposables());
    button.OnRelease().AddListener([this, weak] { if (auto* b = weak.Get()) OnButtonReleased(*b); }).AddTo(button.Disposables());
}

void LandingMenuController::OnButtonPressed(Engine::Button& button) {
    if (auto* label = button.Owner().GetComponentInChildren<Engine::RichTextLabel>()) {
        Engine::Color colour = label->GetColor();
        // Only the alpha changes, so the label keeps its own colour while it is dimmed.
        colour.a = 0.5f;
        label->SetColor(colour);
    }
    if (auto* bus = Events::EventController::Instance(GetWorld())) bus->Publish(Events::PlayAudioEvent(PressSound));
}

void LandingMenuController::OnButtonReleased(Engine::Button& button) {
    if (auto* label = button.Owner().GetComponentInChildren<Engine::RichTextLabel>()) {
        Engine::Color colour = label->GetColor();
        // Restores full opacity, not the alpha from before the press, so a label designed to be
        // translucent is opaque after its first press.
        colour.a = 1.0f;
        label->SetColor(colour);
    }
}

}  // namespace Vell::UI
