/*
 * Checks which episodes and challenges are open for a given progress, and how the challenge list
 * looks and moves after a level is passed. The first tests hand a bare state to static functions
 * of the views and need no scene. The others run the real menu scene through a fixture that opens
 * the menu, overwrites the catalogue and the progress in the store, and opens the menu again so
 * that the list is drawn from them. They then read the buttons, colours, bars and scroll position,
 * and step time forward to catch the wait, the scroll, the bar and the slide-in in that order.
 * Entry pointers are good only until the list is redrawn.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MenuWorld.h"
#include "engine/ui/text/RichTextLabel.h"
#include "menus/EpisodeSelectionView.h"
#include "store/actions/EpisodeActions.h"

using namespace Vell;
using DataContainers::Challenge;
using Vell::Testing::MenuWorld;
using UI::ChallengeButtonItem;
using UI::ChallengeSelectionView;
using UI::EpisodeSelectionView;

namespace {

// The largest float below 1. Challenges and episodes treat it differently: a challenge at this
// value counts as complete, but an episode holding one does not open the next.
const float kJustBelowOne = std::nextafter(1.0f, 0.0f);

// Keys each challenge by its own id, the same id under which the cases give progress.
Store::ChallengeTable Catalogue(const std::vector<Challenge>& challenges) {
    Store::ChallengeTable table;
    for (const Challenge& c : challenges) table.Set(c.Id(), c);
    return table;
}

// Episodes are open in name order, each once the one before is wholly complete.
TEST(EpisodeListTest, EpisodesOpenInNameOrderWhenTheOneBeforeIsComplete) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, float>> progress;
        std::vector<std::pair<std::string, bool>> episodes;
    };
    // Ids 1 and 2 belong to A, 3 and 4 to B, 5 to C. A is open in every case. In the last one C is
    // open although B is closed, because only the episode directly before it counts. An id without
    // progress is not complete, as 4 in the second case.
    const Case cases[] = {
        {"nothing done", {}, {{"A", true}, {"B", false}, {"C", false}}},
        {"A complete, B half", {{1, 1}, {2, 1}, {3, 0.5f}}, {{"A", true}, {"B", true}, {"C", false}}},
        {"A just below complete", {{1, 1}, {2, kJustBelowOne}}, {{"A", true}, {"B", false}, {"C", false}}},
        {"all complete", {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}, {{"A", true}, {"B", true}, {"C", true}}},
        {"B complete, A not", {{3, 1}, {4, 1}}, {{"A", true}, {"B", false}, {"C", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store::State state;
        // Listed out of name order: the list sorts them.
        state.Challenges = Catalogue({{3, "b1", "B", "S", 1}, {4, "b2", "B", "S", 1}, {1, "a1", "A", "S", 1},
                                      {2, "a2", "A", "S", 2}, {5, "c1", "C", "S", 1}});
        for (auto [id, value] : c.progress) state.UserData.LevelProgress.Set(id, value);
        EXPECT_EQ(EpisodeSelectionView::EpisodesOf(state), c.episodes);
    }
}

// Compared as text, "10" comes before "2" because '1' sorts before '2'. Without ignoring case,
// "episode 1" would come last, since small letters follow capitals in ASCII.
TEST(EpisodeListTest, NamesSortAsTextWithoutCase) {
    std::vector<std::string> names{"Episode 2", "episode 1", "Episode 10", "Bonus"};
    std::sort(names.begin(), names.end(), EpisodeSelectionView::EpisodeOrder);
    EXPECT_EQ(names, (std::vector<std::string>{"Bonus", "episode 1", "Episode 10", "Episode 2"}));
}

TEST(ChallengeCompletionTest, ProgressWithinTheFloatToleranceOfOneIsComplete) {
    const Challenge challenge(7, "X", "E", "S", 3);
    // The tolerance is narrow: it takes in the float next to 1 but not 0.999.
    const std::pair<float, bool> cases[] = {{1.0f, true}, {kJustBelowOne, true}, {0.999f, false}, {0.0f, false}};
    for (auto [progress, complete] : cases) {
        Store::State state;
        state.UserData.LevelProgress.Set(7, progress);
        EXPECT_EQ(ChallengeSelectionView::IsChallengeComplete(state, challenge), complete) << progress;
    }
}

// The real menu scene with a catalogue of one episode "Work": X, Y (two levels), Z.
class ChallengeListScreen : public MenuWorld {
protected:
    // Sets the store up as if a challenge had just been left. The defaults describe a plain visit:
    // nothing selected, nothing passed, and -1 for no newly unlocked challenge. The state is
    // written directly, without actions, so the list shows it only when the menu is opened the
    // second time.
    void OpenWith(std::vector<std::pair<int, float>> progress, int selected = -1, bool passed = false,
                  int justUnlocked = -1) {
        OpenMenu();  // the first visit builds the store
        Store::State& state = WritableState();
        state.Challenges = Catalogue({{11, "X", "Work", "SX", 1}, {12, "Y", "Work", "SY", 2}, {13, "Z", "Work", "SZ", 1},
                                      {21, "Other", "Zeta", "SO", 1}});
        for (auto [id, value] : progress) state.UserData.LevelProgress.Set(id, value);
        state.SelectedChallenge = selected;
        state.LastChallengeCompletedSuccesfully = passed;
        state.ChallengeIdJustUnlocked = justUnlocked;
        App().Dispatch(Actions::SelectEpisodeAction("Work"));
        OpenMenu();  // back from a challenge: the list is drawn as it wakes
    }
    std::vector<ChallengeButtonItem*> Entries() { return ChallengeList().Entries(); }
    // Returns null for a name not in the list. The helpers below dereference the result, so they
    // may only be given names that are shown.
    ChallengeButtonItem* Entry(const std::string& name) {
        for (ChallengeButtonItem* item : Entries())
            if (item->ChallengeName() == name) return item;
        return nullptr;
    }
    bool Tappable(const std::string& name) { return Entry(name)->GetButton()->Interactable(); }
    Engine::Color LabelColour(const std::string& name) { return Entry(name)->_textObj->GetColor(); }
    // 1 is the top of the list, and the value falls as it scrolls down.
    float ScrollPosition() {
        return ChallengeList()._scrollViewContent->GetComponentInParent<Engine::ScrollRect>()->VerticalNormalizedPosition();
    }
};

TEST_F(ChallengeListScreen, OnlyTheFirstChallengeAndThoseAfterACompleteOneAreOpen) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, float>> progress;
        std::vector<bool> tappable;   // X, Y, Z
        // Complete and locked entries share one colour, so colour alone does not tell them apart.
        // With X complete, X is struck but can be tapped, Y is plain and open, and Z is struck and
        // closed.
        std::vector<bool> struck;     // greyed as complete (or locked)
    };
    const Case cases[] = {
        {"nothing done", {}, {true, false, false}, {false, true, true}},
        {"X complete", {{11, 1}}, {true, true, false}, {true, false, true}},
        {"X just below 1 counts as complete", {{11, kJustBelowOne}}, {true, true, false}, {true, false, true}},
        {"X and Y complete", {{11, 1}, {12, 1}}, {true, true, true}, {true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world = std::make_unique<Engine::World>();
        // Services belong to a world, so the new world of each case needs the start-up options
        // again before the menu opens in it.
        world->Services().Set<GameControllers::StartupOptions>(options);
        sounds.Dispose();
        OpenWith(c.progress);
        ASSERT_EQ(Entries().size(), 3u);
        std::vector<bool> tappable, struck;
        for (const char* name : {"X", "Y", "Z"}) {
            tappable.push_back(Tappable(name));
            struck.push_back(LabelColour(name) == ChallengeButtonItem::StruckColour);
        }
        EXPECT_EQ(tappable, c.tappable);
        EXPECT_EQ(struck, c.struck);
        world.reset();
    }
}

TEST_F(ChallengeListScreen, TheHeaderShowsTheEpisodeInCapitalsAndBarsShowProgress) {
    OpenWith({{11, 1}, {12, 0.5f}});
    EXPECT_EQ(world->Find("ChallengeView", true)->FindChild("Header/Title")->GetComponent<Engine::RichTextLabel>()->Text(), "WORK");
    EXPECT_FLOAT_EQ(Entry("X")->BarValue(), 1.0f);
    EXPECT_FLOAT_EQ(Entry("Y")->BarValue(), 0.5f);
    EXPECT_NE(world->Find("Y"), nullptr);  // found by its name
}

TEST_F(ChallengeListScreen, ATapLoadsTheChallengeAtTheDifficultyOfItsProgress) {
    OpenWith({{11, 1}, {12, 0.5f}});
    // X is complete, so Y is open. Y has two levels and stands at 0.5, which is one level done,
    // and the tap therefore starts at difficulty 1.
    Entry("Y")->GetButton()->Press();
    EXPECT_EQ(State().SelectedChallenge, 12);
    EXPECT_EQ(State().CurrentDifficultyLevel, 1);
    EXPECT_EQ(State().TargetSceneName, std::optional<std::string>("SY"));
}

// The times add up: the checks fall at 0.95, 1.55, 2.05, 2.45 and 4.45 seconds after the list is
// drawn. Changing one step moves all the later ones.
TEST_F(ChallengeListScreen, ReturningFromAPassedLevelScrollsAnimatesTheBarOnceAndResets) {
    OpenWith({{11, 1}, {12, 0.5f}}, 12, true);
    ChallengeButtonItem* y = Entry("Y");
    // Y has two levels, so the one just passed is worth 0.5, and the bar starts at 0.5 - 0.5 = 0
    // although the stored progress is already 0.5.
    EXPECT_FLOAT_EQ(y->BarValue(), 0.0f);  // the level just passed is still to come
    Seconds(0.95);
    EXPECT_FLOAT_EQ(ScrollPosition(), 1.0f);  // the first second waits
    Seconds(0.6);
    EXPECT_LT(ScrollPosition(), 1.0f);  // scrolling to Y (entry 1 of 3)
    EXPECT_FLOAT_EQ(y->BarValue(), 0.0f);  // the bar waits for the scroll
    Seconds(0.5);
    // Y has index 1 among three entries, so the scroll ends at 1 - 1/3, about 0.667.
    EXPECT_NEAR(ScrollPosition(), 1.0f - 1.0f / 3.0f, 0.01f);
    Seconds(0.4);
    EXPECT_GT(y->BarValue(), 0.0f);  // the bar grows
    // The handle shows only while the bar moves; it is hidden again once the bar has reached its
    // value.
    EXPECT_TRUE(y->_handle->ActiveSelf());
    Seconds(2.0);
    EXPECT_FLOAT_EQ(y->BarValue(), 0.5f);
    EXPECT_FALSE(y->_handle->ActiveSelf());
    // Both marks are cleared after the animation. This is what keeps the bar from growing again on
    // the next visit; the selected challenge stays, so the scroll does repeat.
    EXPECT_FALSE(State().LastChallengeCompletedSuccesfully);
    EXPECT_EQ(State().ChallengeIdJustUnlocked, -1);

    // The menu opened again: it scrolls to Y again but shows its bar at 0.5 at once.
    OpenMenu();
    EXPECT_FLOAT_EQ(Entry("Y")->BarValue(), 0.5f);
    Seconds(2.2);
    EXPECT_NEAR(ScrollPosition(), 1.0f - 1.0f / 3.0f, 0.01f);
    EXPECT_FLOAT_EQ(Entry("Y")->BarValue(), 0.5f);
}

TEST_F(ChallengeListScreen, AChallengeJustUnlockedSlidesInFromTheLeftAfterTheBar) {
    OpenWith({{11, 1}, {12, 1}}, 12, true, 13);
    Engine::GameObject& z = Entry("Z")->Owner();
    // The start position is -(750 + 660) / 2 = -705, with half a unit of tolerance.
    EXPECT_NEAR(z.Rect().anchoredPosition.x, -(750.0f + 660.0f) / 2, 0.5f);
    // The entry can be tapped from the start, before it has slid into place.
    EXPECT_TRUE(Tappable("Z"));
    EXPECT_EQ(LabelColour("Y"), ChallengeButtonItem::StruckColour);
    Seconds(2.0 + 0.75 + 1.0 + 0.1);  // wait, scroll, bar, its pause
    // 3.85 seconds have passed here. The next step brings it to 4.95, by which time the entry
    // rests at 0.
    EXPECT_LT(z.Rect().anchoredPosition.x, -100.0f);  // not yet
    Seconds(1.1);
    EXPECT_FLOAT_EQ(z.Rect().anchoredPosition.x, 0.0f);
    EXPECT_EQ(State().ChallengeIdJustUnlocked, -1);
}

TEST_F(ChallengeListScreen, SelectingTheSameEpisodeAgainDoesNotRedraw) {
    OpenWith({{11, 1}});
    // Holds the entry pointers themselves, so an equal list means the same objects and not merely
    // the same names. It is compared before another episode is selected, because that rebuilds the
    // list.
    const auto before = Entries();
    App().Dispatch(Actions::SelectEpisodeAction("Work"));
    Frames(1);
    EXPECT_EQ(Entries(), before);
    App().Dispatch(Actions::SelectEpisodeAction("Zeta"));
    Frames(1);
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries().front()->ChallengeName(), "Other");
}

// Without progress Work is incomplete, which closes Zeta's button. Dispatching the action still
// selects Zeta, so that pressing Work afterwards is a real change of episode.
TEST_F(ChallengeListScreen, AnEpisodeButtonShowsItsNameAndAClosedOneCannotBeTapped) {
    OpenWith({});
    Engine::GameObject* work = world->Find("Work", true);
    Engine::GameObject* zeta = world->Find("Zeta", true);
    ASSERT_NE(work, nullptr);
    ASSERT_NE(zeta, nullptr);
    EXPECT_EQ(work->GetComponentInChildren<Engine::RichTextLabel>(true)->Text(), "Work");
    EXPECT_TRUE(work->GetComponent<Engine::Button>()->Interactable());
    EXPECT_FALSE(zeta->GetComponent<Engine::Button>()->Interactable());
    // A tap selects the episode and shows its challenges.
    App().Dispatch(Actions::SelectEpisodeAction("Zeta"));
    SettleSlides();
    Menu().PlayBtnCallback();
    SettleSlides();
    // The list may have been redrawn meanwhile (start-up's content count
    // changes the learner's data): the button is looked up again.
    work = world->Find("Work", true);
    ASSERT_NE(work, nullptr);
    work->GetComponent<Engine::Button>()->Press();
    // The selection is in the state as soon as the button is pressed; the screen is checked after
    // the slides have settled.
    EXPECT_EQ(State().SelectedEpisode, std::optional<std::string>("Work"));
    SettleSlides();
    EXPECT_EQ(Menu().CurrentScreen(), UI::LandingMenuController::screenName::ChallengeMenuView);
}

}  // namespace
