/*
 * Checks the in-memory record of a running conversation: the spoken lines, with a list of right
 * and a list of wrong word indexes for each line. The fixture registers the event bus with a
 * world, adds the manager to an object and steps the world once, so the tests begin with a started
 * manager. Word reports carry no line number and go to the line added last, so a line has to be
 * added before words are reported. The last test reaches the manager through the bus and the world
 * instead of calling it.
 */
#include <gtest/gtest.h>

#include "PersistenceSupport.h"
#include "persistence/GameDataManager.h"
#include "engine/core/World.h"
#include "services/events/EventController.h"

using namespace Vell;
using Vell::GameControllers::GameDataManager;
using Vell::Testing::Captured;

namespace {

struct GameDataFixture : ::testing::Test {
    Engine::World world;
    Events::EventController bus;
    // Points to a component of an object in the world, so it must not be used once that object has
    // been destroyed.
    GameDataManager* manager = nullptr;

    void SetUp() override {
        ASSERT_TRUE(bus.Register(world));
        manager = &world.CreateObject("Game Controller").AddComponent<GameDataManager>();
        world.Step(1.0 / 60.0);  // Start
    }
    static DataContainers::DialogueData Line(const std::string& english) {
        DataContainers::DialogueData line;
        line.English = english;
        return line;
    }
};

TEST_F(GameDataFixture, ARightWordCorrectsOneEarlierWrongReportOfTheSameWord) {
    manager->addDialogueToConversation(Line("Nice to meet you"));
    Captured log;
    manager->addIncorrectWordIndexToConversation(3);
    manager->addCorrectWordIndexToConversation(3);
    // The right report takes the wrong 3 out and then records its own 3, so a word said right on a
    // second try does not count both ways.
    EXPECT_TRUE(manager->OnGoingIncorrectWordIndex()[0].empty());
    EXPECT_EQ(manager->OnGoingCorrectWordIndex()[0], std::vector<int>{3});
    EXPECT_TRUE(log.Has(Engine::LogLevel::Info, "correction for index 3"));

    manager->addDialogueToConversation(Line("How are you"));
    manager->addIncorrectWordIndexToConversation(1);
    manager->addIncorrectWordIndexToConversation(1);
    manager->addIncorrectWordIndexToConversation(2);
    manager->addCorrectWordIndexToConversation(1);
    // No wrong report of index 0 exists, so nothing is taken out and the index is just appended.
    manager->addCorrectWordIndexToConversation(0);
    EXPECT_EQ(manager->OnGoingIncorrectWordIndex()[1], (std::vector<int>{1, 2}));  // one of the two wrong 1s left
    EXPECT_EQ(manager->OnGoingCorrectWordIndex()[1], (std::vector<int>{1, 0}));     // in recognition order
    EXPECT_EQ(manager->OnGoingCorrectWordIndex()[0], std::vector<int>{3});           // earlier lines untouched
    EXPECT_EQ(manager->OnGoingDialogueList().size(), 2u);
}

TEST_F(GameDataFixture, LinesAreRecordedAsCopies) {
    auto line = Line("Hello");
    manager->addDialogueToConversation(line);
    line.English = "changed";
    EXPECT_EQ(manager->OnGoingDialogueList()[0].English, "Hello");
}

TEST_F(GameDataFixture, ClearDataEmptiesTheListsAndKeepsTheRest) {
    manager->SetCurrentLevelID("EP1_Meeting");
    manager->SetSkillsLearnedList({"Introductions"});
    manager->SetVocabLearnedList({Line("meet")});
    manager->SetFreshStart(false);
    manager->addDialogueToConversation(Line("Hello"));
    manager->addIncorrectWordIndexToConversation(0);
    manager->ClearData();
    EXPECT_TRUE(manager->OnGoingDialogueList().empty());
    EXPECT_TRUE(manager->OnGoingIncorrectWordIndex().empty());
    EXPECT_TRUE(manager->OnGoingCorrectWordIndex().empty());
    // From here on: the clearing covers the conversation only. What was set about the level, the
    // learner's skills and vocabulary and the fresh start must survive it.
    EXPECT_EQ(manager->CurrentLevelID(), "EP1_Meeting");
    EXPECT_EQ(manager->SkillsLearnedList(), std::vector<std::string>{"Introductions"});
    EXPECT_EQ(manager->VocabLearnedList().size(), 1u);
    EXPECT_FALSE(manager->FreshStart());
    EXPECT_TRUE(manager->SecondLevel());
}

TEST_F(GameDataFixture, AWordReportBeforeAnyLineIsLoggedAndIgnored) {
    Captured log;
    manager->addIncorrectWordIndexToConversation(2);
    manager->addCorrectWordIndexToConversation(4);
    // An entry made here would have no line to belong to, and the three lists are matched by
    // position.
    EXPECT_TRUE(manager->OnGoingIncorrectWordIndex().empty());
    EXPECT_TRUE(manager->OnGoingCorrectWordIndex().empty());
    EXPECT_TRUE(log.Has(Engine::LogLevel::Warning, "wrong word 2 reported before any line was recorded"));
    EXPECT_TRUE(log.Has(Engine::LogLevel::Warning, "right word 4 reported before any line was recorded"));
}

TEST_F(GameDataFixture, LevelUnlockedEventsSetTheFlagWhileTheManagerLives) {
    EXPECT_FALSE(manager->LevelJustUnlocked);
    bus.Publish(Controllers::LevelUnlockedEvent(3));
    EXPECT_TRUE(manager->LevelJustUnlocked);
    EXPECT_EQ(bus.HandlerCount(typeid(Controllers::LevelUnlockedEvent)), 1u);
    world.Destroy(&manager->Owner());
    world.Step(1.0 / 60.0);
    // The count is read after another step, so the test does not rely on Destroy taking effect at
    // once.
    EXPECT_EQ(bus.HandlerCount(typeid(Controllers::LevelUnlockedEvent)), 0u);
    bus.Publish(Controllers::LevelUnlockedEvent(4));  // nobody listens; no crash
}

}  // namespace
