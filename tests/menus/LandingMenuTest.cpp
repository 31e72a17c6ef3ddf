/*
 * Drives the landing menu through its button callbacks and checks the current screen and the
 * panels left showing. A test opens the menu with OpenMenu, presses buttons, lets the slides
 * settle, then compares CurrentScreen and Shown. Opening the menu a second time in the same world
 * stands for coming back from another scene, so state written between the two calls decides which
 * screen comes up. Startup options have to be registered in the world's services before OpenMenu.
 * Cases that loop build a new world for each round, so no panel or state carries over from the
 * round before.
 */
#include <gtest/gtest.h>

#include "MenuWorld.h"
#include "engine/log/Log.h"
#include "engine/storage/Preferences.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/text/RichTextLabel.h"
#include "menus/UserReporting.h"
#include "store/IAssetBundleDownloadManager.h"
#include "store/actions/EpisodeActions.h"
#include "store/actions/LoginActions.h"
#include "store/actions/SettingsActions.h"
#include "support/LogCapture.h"

using namespace Vell;
using Vell::Testing::MenuWorld;
using L = UI::LandingMenuController;
using Screen = L::screenName;

namespace {

class LandingMenu : public MenuWorld {};

TEST_F(LandingMenu, AFirstStartLogsInLocallyAndShowsTheLandingButtons) {
    OpenMenu();
    EXPECT_TRUE(State().LoginData.IsLoggedIn);  // no backend client
    EXPECT_FALSE(GameData().FreshStart());
    EXPECT_FALSE(GameData().SecondLevel());
    EXPECT_EQ(Menu().CurrentScreen(), Screen::LandingView);
    EXPECT_EQ(Shown(), (std::vector<L::Panel>{L::LandingButtons, L::LevelScroll}));
}

// Panels slide in on the change from logged out to logged in, not on the login action itself. A
// repeated login moves nothing and a logout moves nothing, but the login after that logout starts
// the slides again.
TEST_F(LandingMenu, WithoutLogInNoPanelSlidesInUntilTheLearnerIsLoggedInEachTime) {
    options.LocalLoginWithoutBackend = false;
    // The changed options are registered again before the menu opens, because the login choice is
    // made while it starts.
    world->Services().Set<GameControllers::StartupOptions>(options);
    OpenMenu();
    Seconds(2);
    EXPECT_TRUE(Shown().empty());
    App().Dispatch(Actions::ForceLoginAction("learner"));
    EXPECT_TRUE(Menu().Slider(L::LandingButtons)->IsEasing());
    EXPECT_TRUE(Menu().Slider(L::LevelScroll)->IsEasing());
    // The first slides must be over here, or the check after the repeated login would see them
    // still moving and fail.
    SettleSlides();
    App().Dispatch(Actions::ForceLoginAction("learner"));  // still logged in: no change
    EXPECT_FALSE(Menu().AnyPanelSliding());
    App().Dispatch(Actions::LogoutUserAction());
    EXPECT_FALSE(Menu().AnyPanelSliding());
    App().Dispatch(Actions::ForceLoginAction("learner"));
    EXPECT_TRUE(Menu().Slider(L::LandingButtons)->IsEasing());
}

// Each road through the menu, by its buttons, and where it ends.
TEST_F(LandingMenu, NavigationOperationsShowTheirPanelsAndTheBackButtonReturns) {
    // One row of the table: the callbacks are pressed in order, then Back is pressed once. The
    // last two fields describe the menu after that single press, which need not be the landing
    // view.
    struct Road {
        const char* name;
        std::vector<void (L::*)()> steps;
        Screen screen;
        std::vector<L::Panel> shown;
        Screen afterBack;
        std::vector<L::Panel> shownAfterBack;
    };
    // Shown is compared as a vector, so order counts as well as content. The lists here must
    // follow the order in which Shown reports the panels.
    const std::vector<L::Panel> landing{L::LandingButtons, L::LevelScroll};
    // Back does not simply undo the last press. Menu then To-do ends on the episode selection, and
    // Back goes from there to the landing view, skipping the menu buttons. Menu then Vocabulary
    // goes back to the menu buttons, and a specific skill goes back to the skill list.
    const Road roads[] = {
        {"Play", {&L::PlayBtnCallback}, Screen::EpisodeSelectionView, {L::BackButton, L::EpisodeSelection},
         Screen::LandingView, landing},
        {"Settings", {&L::SettingsBtnCallback}, Screen::SettingsView, {L::BackButton, L::Settings}, Screen::LandingView,
         landing},
        {"About", {&L::AboutBtnCallback}, Screen::AboutView, {L::BackButton, L::About}, Screen::LandingView, landing},
        {"Menu", {&L::MenuBtnCallback}, Screen::ButtonsView, {L::MenuButtons, L::BackButton}, Screen::LandingView,
         landing},
        {"Menu, To-do", {&L::MenuBtnCallback, &L::ToDoBtnCallback}, Screen::EpisodeSelectionView,
         {L::BackButton, L::EpisodeSelection}, Screen::LandingView, landing},
        {"Menu, Vocabulary", {&L::MenuBtnCallback, &L::VocabBtnCallback}, Screen::VocabView, {L::BackButton, L::Vocab},
         Screen::ButtonsView, {L::MenuButtons, L::BackButton}},
        {"Menu, Skills", {&L::MenuBtnCallback, &L::SkillsBtnCallback}, Screen::SkillView, {L::BackButton, L::Skills},
         Screen::ButtonsView, {L::MenuButtons, L::BackButton}},
        {"Menu, Skills, a skill", {&L::MenuBtnCallback, &L::SkillsBtnCallback, &L::SpecificSkillCallback},
         Screen::SpecificSkillView, {L::BackButton, L::SpecificSkill}, Screen::SkillView, {L::BackButton, L::Skills}},
        {"Play, an episode", {&L::PlayBtnCallback, &L::ShowChallengeView}, Screen::ChallengeMenuView,
         {L::BackButton, L::ChallengeList}, Screen::EpisodeSelectionView, {L::BackButton, L::EpisodeSelection}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // Each road starts from a new world, so it begins on the landing view whatever screen the
        // previous road ended on. The options belong to the old world's services and have to be
        // set again.
        world = std::make_unique<Engine::World>();
        world->Services().Set<GameControllers::StartupOptions>(options);
        // The sounds belong to the fixture and outlive the world just replaced, so they are
        // disposed before the menu opens in the new one.
        sounds.Dispose();
        OpenMenu();
        SettleSlides();
        // Presses are ignored while panels slide, so every step has to settle before the next.
        // Without the wait, the second step of a road such as Menu then Skills would do nothing.
        for (auto step : road.steps) {
            (Menu().*step)();
            SettleSlides();
        }
        EXPECT_EQ(Menu().CurrentScreen(), road.screen);
        EXPECT_EQ(Shown(), road.shown);
        Menu().BackBtnCallback();
        SettleSlides();
        EXPECT_EQ(Menu().CurrentScreen(), road.afterBack);
        EXPECT_EQ(Shown(), road.shownAfterBack);
    }
}

TEST_F(LandingMenu, ASecondTapWhileSlidingDoesNothing) {
    OpenMenu();
    SettleSlides();
    Menu().PlayBtnCallback();
    // Three frames are enough for the landing panels to be moving but not yet gone, so the next
    // three presses all fall inside the slide.
    Frames(3);
    Menu().PlayBtnCallback();
    Menu().SettingsBtnCallback();
    Menu().BackBtnCallback();
    EXPECT_EQ(Menu().CurrentScreen(), Screen::EpisodeSelectionView);
    // The episode selection slides in once, as soon as the landing panels are off.
    int frames = 0;
    // The frame limit turns a panel that never arrives into a failed check below instead of an
    // endless loop.
    while (!Menu().Slider(L::EpisodeSelection)->IsEasing() && frames < 120) {
        Frames(1);
        ++frames;
    }
    // The landing panels take 0.4 s to leave, which is 24 frames at 60 a second. Three frames
    // passed before the extra presses, so the loop should count about 21, and 19 to 23 is
    // accepted. A restarted slide would push the sum above that.
    EXPECT_NEAR(3 + frames, 0.4 * 60, 2);
    SettleSlides();
    EXPECT_EQ(Shown(), (std::vector<L::Panel>{L::BackButton, L::EpisodeSelection}));
}

// The landing view is the root of the menu, so Back has nowhere to go. It must not even start a
// slide, which is why the check comes straight after the press.
TEST_F(LandingMenu, BackOnTheLandingViewDoesNothing) {
    OpenMenu();
    SettleSlides();
    Menu().BackBtnCallback();
    EXPECT_FALSE(Menu().AnyPanelSliding());
    EXPECT_EQ(Menu().CurrentScreen(), Screen::LandingView);
    EXPECT_EQ(Shown(), (std::vector<L::Panel>{L::LandingButtons, L::LevelScroll}));
}

// A download manager that does no work: the test sets whether a download is active, and the fake
// counts how often it is asked to cancel.
class FakeDownloads : public Store::IAssetBundleDownloadManager {
public:
    void StartUpdateContent() override {}
    void CancelUpdateContent() override { ++cancels; }
    void DeleteAssetBundleDataFromDisk() override {}
    bool downloadIsActive() const override { return active; }
    bool active = false;
    int cancels = 0;
};

TEST_F(LandingMenu, BackFromSettingsCancelsOnlyARunningDownload) {
    for (bool running : {false, true}) {
        SCOPED_TRACE(running ? "download running" : "no download");
        // The menu gets a plain pointer to this local object, so it must live as long as the world
        // that uses it.
        FakeDownloads downloads;
        downloads.active = running;
        options.DownloadManager = &downloads;
        world = std::make_unique<Engine::World>();
        world->Services().Set<GameControllers::StartupOptions>(options);
        sounds.Dispose();
        OpenMenu();
        SettleSlides();
        Menu().SettingsBtnCallback();
        SettleSlides();
        Menu().BackBtnCallback();
        // The count is read before the slides settle, so the cancel has to happen during the Back
        // press itself and not when the settings panel has left.
        EXPECT_EQ(downloads.cancels, running ? 1 : 0);
        SettleSlides();
        EXPECT_EQ(Menu().CurrentScreen(), Screen::LandingView);
        // The world is destroyed first, while the fake it was given still exists. Leaving it to
        // the next round would let the old menu outlive its download manager.
        world.reset();
    }
}

TEST_F(LandingMenu, AfterAnEpisodeUnlockItOpensOnTheEpisodesWithTheUnlockSound) {
    // The first opening gives the test a running application whose state can be written. The
    // second one is the opening under test.
    OpenMenu();
    WritableState().EpisodeJustUnlocked = true;
    // A normal first start clears this flag. Setting it here shows that opening after an unlock
    // takes another path, which leaves it alone.
    GameData().SetFreshStart(true);
    OpenMenu();
    EXPECT_EQ(Menu().CurrentScreen(), Screen::EpisodeSelectionView);
    EXPECT_EQ(Shown(), (std::vector<L::Panel>{L::BackButton, L::EpisodeSelection}));
    EXPECT_TRUE(GameData().FreshStart());  // untouched
    // The unlock flag is used up by this opening, so a later one does not land on the episodes for
    // the same unlock.
    EXPECT_FALSE(State().EpisodeJustUnlocked);
    // Other clips may be in the log too, so only this one is counted, and it must have played
    // exactly once.
    EXPECT_EQ(std::count(soundLog.clips.begin(), soundLog.clips.end(), "Audio/SFX/AudioFX_ID13"), 1);
}

// One failed progress update is only remembered. From two on, a report is sent and the count goes
// back to zero: a count of 1 stays 1 without a report, while 2 and 3 each give one report naming
// that number and end at 0.
TEST_F(LandingMenu, BackFromAChallengeOpensTheChallengeListAndReportsRepeatedProgressFailures) {
    struct Case {
        int failures;
        std::vector<std::string> reports;
        int countAfter;
    };
    const Case cases[] = {
        {0, {}, 0},
        {1, {}, 1},
        {2, {"User report: Progress failed limit - Progress failed count: 2, most recent challenge: EP1_Meeting"}, 0},
        {3, {"User report: Progress failed limit - Progress failed count: 3, most recent challenge: EP1_Meeting"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failures);
        world = std::make_unique<Engine::World>();
        world->Services().Set<GameControllers::StartupOptions>(options);
        sounds.Dispose();
        OpenMenu();
        // With an episode selected, the next opening goes to that episode's challenge list instead
        // of the landing view.
        App().Dispatch(Actions::SelectEpisodeAction("Episode 1"));
        WritableState().ProgressUpdateFailedCount = c.failures;
        WritableState().UserData.MostRecentlyCompletedChallenge = "EP1_Meeting";
        // The scene's own report manager (on the Game Controller) takes the report.
        Testing::LogCapture log;
        OpenMenu();  // back from a challenge
        std::vector<std::string> reports;
        // Opening the menu may log other lines, so only those with the report prefix are kept. The
        // comparison then checks the number of reports as well as their text.
        for (const auto& text : log.Texts()) {
            if (text.rfind("User report: ", 0) == 0) reports.push_back(text);
        }
        EXPECT_EQ(reports, c.reports);
        EXPECT_EQ(State().ProgressUpdateFailedCount, c.countAfter);
        EXPECT_EQ(Menu().CurrentScreen(), Screen::ChallengeMenuView);
        EXPECT_EQ(Shown(), (std::vector<L::Panel>{L::BackButton, L::ChallengeList}));
        world.reset();
    }
}

TEST_F(LandingMenu, BackFromAChallengeOpenedWithoutTheListSelectsItsEpisode) {
    OpenMenu();
    // Only the challenge is set and no episode, so the menu has to look up the episode from the
    // challenge before it can fill the list.
    WritableState().SelectedChallenge = 1;  // as `vell --scene EP1_Meeting` leaves it
    OpenMenu();
    EXPECT_EQ(State().SelectedEpisode, std::optional<std::string>("Episode 1"));
    EXPECT_EQ(Menu().CurrentScreen(), Screen::ChallengeMenuView);
    std::size_t inEpisode = 0;  // the catalogue's challenges of Episode 1
    for (const auto& [id, challenge] : State().Challenges) inEpisode += challenge.EpisodeName() == "Episode 1" ? 1 : 0;
    // This guards the comparison below, which would also hold if both the catalogue and the list
    // were empty.
    EXPECT_GE(inEpisode, 3u);
    EXPECT_EQ(ChallengeList().Entries().size(), inEpisode);
}

TEST_F(LandingMenu, TheOldReviewToggleWritesThePreferenceOnlyWhenFlipped) {
    OpenMenu();
    auto& prefs = Container().Resolve<Engine::Preferences>();
    // The stored value is the opposite of the toggle's own position, so a toggle that loaded the
    // preference on opening would show up as on.
    prefs.SetInt("OldReviewPanel", 1);
    prefs.Save();
    OpenMenu();
    auto* toggle = world->Find("OldReviewToggle", true)->GetComponent<Engine::Toggle>();
    EXPECT_FALSE(toggle->IsOn());  // its own position, not the stored one
    toggle->SetIsOn(true);
    // A new Preferences object reads the file again, so this checks what reached the disk and not
    // a value held in memory. The default of -1 would reveal a missing key.
    EXPECT_EQ(Engine::Preferences(data.Path() / "preferences.json").GetInt("OldReviewPanel", -1), 1);
    toggle->SetIsOn(false);
    EXPECT_EQ(Engine::Preferences(data.Path() / "preferences.json").GetInt("OldReviewPanel", -1), 0);
}

TEST_F(LandingMenu, APressedButtonDimsItsLabelAndPlaysThePressSound) {
    OpenMenu();
    auto* button = world->Find("PlayButton")->GetComponent<Engine::Button>();
    auto* label = world->Find("PlayButton")->GetComponentInChildren<Engine::RichTextLabel>();
    Engine::PointerEventData event;
    button->OnPointerDown(event);
    EXPECT_FLOAT_EQ(label->GetColor().a, 0.5f);
    EXPECT_FLOAT_EQ(label->GetColor().r, 1.0f);  // the colour keeps its RGB
    // The whole log is compared, so opening the menu must not have played a clip before the press.
    EXPECT_EQ(soundLog.clips, std::vector<std::string>{"Audio/SFX/AudioFX_ID1"});
    button->OnPointerUp(event);
    EXPECT_FLOAT_EQ(label->GetColor().a, 1.0f);
}

TEST_F(LandingMenu, TheLandingMenuButtonsShowTheirLabels) {
    OpenMenu();
    const std::pair<const char*, const char*> buttons[] = {
        {"PlayButton", "Play"}, {"SettingsButton", "Settings"}, {"AboutButton", "About"},
        {"ToDoButton", "To-do"}, {"VocabularyButton", "Vocabulary"}, {"SkillsButton", "Skills"}};
    for (const auto& [object, text] : buttons) {
        SCOPED_TRACE(object);
        Engine::GameObject* found = world->Find(object, true);  // panels off the screen are inactive
        // A missing object ends the test here, since the next line goes through the pointer.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetComponentInChildren<Engine::RichTextLabel>(true)->Text(), text);
    }
    EXPECT_NE(world->Find("BackButton", true)->GetComponent<Engine::Button>(), nullptr);
}

}  // namespace

namespace {

TEST_F(LandingMenu, TheLevelPreviewPlaysNothingWhenTheCatalogueNamesNoSceneAndTestChangesScene) {
    OpenMenu();
    std::vector<std::string> lines;
    // The observer is declared after the vector and so is destroyed before it, which keeps the
    // reference in its lambda valid for as long as the observer exists.
    auto observer = Engine::Log::AddObserver([&](Engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    Menu().LevelPreviewCallback();  // the built-in catalogue has no top-level "4"
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Level preview: the catalogue names no scene to play"), lines.end());
    // The fade object marks a scene change under way. Its absence shows that the preview stopped
    // at the log line.
    EXPECT_EQ(world->Find("trans_fade_white"), nullptr);
    Menu().Test("EpisodeUnlocked");
    EXPECT_NE(world->Find("trans_fade_white"), nullptr);
    // The fade appears at once but the scene changes some frames later, so the test steps until
    // the name matches, for at most 120 frames.
    for (int i = 0; i < 120 && world->ActiveScene().Name() != "EpisodeUnlocked"; ++i) Frames(1);
    EXPECT_EQ(world->ActiveScene().Name(), "EpisodeUnlocked");
}

}  // namespace
