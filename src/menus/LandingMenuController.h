#pragma once
// The main menu's controller, on the scene's root UI object "Canvas": it
// slides the menu's panels on and off the screen, keeps the current screen,
// and chooses the screen the menu opens on.
//
// Index: screens and panels; navigation operations (each slides its outgoing
// panels out at once, sets the new screen, and slides the incoming panels in
// from a frame task once the panels it waits for stopped sliding); the back
// button; opening rules (OpenMenu, run when it wakes); press feedback.
//
// A guarded operation does nothing while any of the ten main panels slides
// (landing buttons, level scroll, menu buttons, back button, settings,
// about, challenge list, vocabulary, skills, episode selection). A panel that
// is already off the screen is not slid out again. A panel off the screen
// and at rest is inactive (switched off each frame, on again as it slides
// in); all are active when the menu wakes, so their views wake with it.
//
// Opening: when it wakes (before the panels' own views, which are below it)
// the collaborators are checked and EpisodeJustUnlocked is read; at its
// first frame (once the panels' sliders know their rest positions): the
// collaborators checked (no game data manager: "No GameDataManager
// specified"; no user data manager: "No UserDataManager specified"; the menu
// is then inert); MainMenuLoadedEvent; then
//   - EpisodeJustUnlocked: back button and episode selection slide in;
//   - FreshStart: cleared, and each time State.LoginData.IsLoggedIn becomes
//     true the landing buttons and the level scroll panel slide in;
//   - else (back from a challenge): back button and challenge list slide in,
//     screen ChallengeMenuView; with ProgressUpdateFailedCount >= 2 a report
//     "Progress failed limit" is made and the count set to 0. Without a
//     selected episode the selected challenge's episode is selected; with
//     neither the landing view opens.
// SecondLevel is cleared.
//
// Scene fields: the thirteen panels ("_landingBtnView", "_levelScrollView",
// "_menuBtnView", "_backBtnObject", "_settingsView", "_aboutView",
// "_challengeView", "_vocabView", "_skillView", "_specificSkillView",
// "_skillDescriptionView", "_levelPreviewView", "_episodeSelectionView"), each
// with an EaseMenu; "_oldReviewPanelButton" (a Toggle);
// "_illustrationViewAnimator".
#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "content/utilities/EaseMenu.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "menus/UserReporting.h"

namespace Vell::Engine {
class Preferences;
}
namespace Vell::Store {
class App;
class IAssetBundleDownloadManager;
}
namespace Vell::GameControllers {
class GameDataManager;
class IUserDataManager;
}

namespace Vell::UI {

class IllustrationViewAnimator;

class LandingMenuController : public Engine::Component {
public:
    enum class screenName {
        LandingView = 0, ButtonsView = 1, SettingsView = 2, AboutView = 3, SkillView = 4, VocabView = 5,
        ChallengeMenuView = 6, SpecificSkillView = 7, SkillDescriptionView = 8, LevelPreviewView = 9,
        EpisodeSelectionView = 10
    };
    enum Panel {
        LandingButtons, LevelScroll, MenuButtons, BackButton, Settings, About, ChallengeList, Vocab, Skills,
        SpecificSkill, SkillDescription, LevelPreview, EpisodeSelection, PanelCount
    };
    static constexpr const char* PressSound = "Audio/SFX/AudioFX_ID1";
    static constexpr const char* ProgressFailedSummary = "Progress failed limit";

    // --- navigation (bound to buttons) ---
    void PlayBtnCallback();
    void SettingsBtnCallback();
    void AboutBtnCallback();
    void MenuBtnCallback();  // the landing view's way to the menu buttons
    void ToDoBtnCallback();
    void backToDoBtnCallback();
    void ShowChallengeView();
    void backEpisodeSelectionViewCallback();
    void VocabBtnCallback();
    void backVocabBtnCallback();
    void SkillsBtnCallback();
    void backSkillsBtnCallback();
    void SpecificSkillCallback();
    void backSpecificSkillCallback();
    void BreakdownSkillCallback();
    void backBreakdownSkillCallback();
    void DescriptionSkillCallback();
    void backDescriptionSkillCallback();
    void showLandingView();
    void BackBtnCallback();
    // The level preview's play entry: the scene under the catalogue's
    // top-level key "4", if it names one (logged and nothing changes otherwise).
    void LevelPreviewCallback();
    // A scene change to levelID behind the fade-white transition (through the bus).
    void Test(const std::string& levelID);
    // Press feedback: the button's first label at half alpha and the press sound; back to full alpha on release.
    void OnButtonPressed(Engine::Button& button);
    void OnButtonReleased(Engine::Button& button);
    void HookPressFeedback(Engine::Button& button);

    // The controller on the scene object "Canvas", if any.
    static LandingMenuController* Find(Engine::World& world);

    screenName CurrentScreen() const { return _screenName; }
    // Whether any of the ten panels that guard the operations is sliding.
    bool AnyPanelSliding() const;
    EaseMenu* Slider(Panel panel) const { return _eases[panel]; }

    Engine::GameObject* _landingBtnView = nullptr;
    Engine::GameObject* _levelScrollView = nullptr;
    Engine::GameObject* _menuBtnView = nullptr;
    Engine::GameObject* _backBtnObject = nullptr;
    Engine::GameObject* _settingsView = nullptr;
    Engine::GameObject* _aboutView = nullptr;
    Engine::GameObject* _challengeView = nullptr;
    Engine::GameObject* _vocabView = nullptr;
    Engine::GameObject* _skillView = nullptr;
    Engine::GameObject* _specificSkillView = nullptr;
    Engine::GameObject* _skillDescriptionView = nullptr;
    Engine::GameObject* _levelPreviewView = nullptr;
    Engine::GameObject* _episodeSelectionView = nullptr;
    Engine::Toggle* _oldReviewPanelButton = nullptr;
    IllustrationViewAnimator* _illustrationViewAnimator = nullptr;

    Store::App* _app = nullptr;
    GameControllers::IUserDataManager* _userDataManager = nullptr;
    GameControllers::GameDataManager* _gameDataManager = nullptr;
    Store::IAssetBundleDownloadManager* _assetBundleDownloadManager = nullptr;
    IUserReportingManager* _userReportingManager = nullptr;
    Engine::Preferences* _preferences = nullptr;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    using Panels = std::initializer_list<Panel>;
    void OpenMenu();
    void Navigate(bool guarded, Panels out, screenName next, Panels waitFor, Panels in, const char* taskName,
                  std::function<void()> beforeIn = {});
    void SlideOut(Panel panel);
    void SlideIn(Panel panel);
    bool Sliding(Panel panel) const;
    Engine::Task SlideInWhenStill(std::vector<Panel> waitFor, std::vector<Panel> in, std::function<void()> beforeIn);
    Engine::Task FalseFreshStart();
    void ReportProgressFailures();
    void OnOldReviewToggled(bool on);

    std::array<EaseMenu*, PanelCount> _eases{};
    screenName _screenName = screenName::LandingView;
    bool _inert = false;
    bool _openOnEpisodeSelection = false;  // EpisodeJustUnlocked as it was when the menu woke
};

// Taps on entries inside the skills and level-preview panels, forwarded to
// the landing menu found on "Canvas" when they wake. SpecificSkillClick does
// nothing on a tap (that screen is entered through SpecificSkillCallback).
class SkillBreakdownClick : public Engine::Component {
public:
    void OnClick();

protected:
    void Awake() override { _controller = LandingMenuController::Find(GetWorld()); }
    LandingMenuController* _controller = nullptr;
};

class SkillDescriptionClick : public SkillBreakdownClick {
public:
    void OnClick();
};

class LevelPreviewClick : public SkillBreakdownClick {
public:
    void OnClick();
};

class SpecificSkillClick : public SkillBreakdownClick {
public:
    void OnClick() {}
};

}  // namespace Vell::UI
