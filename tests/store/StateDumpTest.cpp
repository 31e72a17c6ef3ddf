/*
 * Checks the JSON picture of a store state that StateDump builds, from a fresh state, from one
 * loaded through the app and from one filled by hand. Member order is part of the contract, so
 * names are collected by iteration and nested parts are compared as dumped text. User data appears
 * in the same form as in its file, except that the password is left out altogether.
 */
#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "store/App.h"
#include "store/StateDump.h"
#include "store/UserDataFile.h"

using namespace Vell;
using Vell::Engine::Json;

// Absent values appear as null and not as missing members, so the list of names is the same for a
// fresh state. An empty scene name stays an empty string, and -1 stands for no selected challenge.
TEST(StateDump, FreshStateHasEveryFieldInOrderWithNulls) {
    Store::State state;
    Json dump = Store::StateDump(state);
    std::vector<std::string> names;
    for (auto it = dump.begin(); it != dump.end(); ++it) names.push_back(it.key());
    EXPECT_EQ(names, (std::vector<std::string>{"UserData", "LoginData", "ContentUpdateStatus", "Challenges",
                                               "TargetSceneName", "TransitionType", "SelectedEpisode",
                                               "SelectedChallenge", "EpisodeJustUnlocked", "ProgressUpdateFailedCount",
                                               "ChallengeIdJustUnlocked", "CurrentDifficultyLevel",
                                               "CurrentConversation", "AnalyticsEvent",
                                               "LastChallengeCompletedSuccesfully"}));
    EXPECT_EQ(dump["TargetSceneName"], "");
    EXPECT_TRUE(dump["TransitionType"].is_null());
    EXPECT_TRUE(dump["AnalyticsEvent"].is_null());
    EXPECT_EQ(dump["SelectedChallenge"], -1);
    EXPECT_TRUE(dump["LoginData"]["DisplayText"].is_null());
}

TEST(StateDump, UserDataInStoredFormWithoutPasswordAndChallengesInCatalogueOrder) {
    Testing::TempFolder data;
    std::filesystem::copy_file(Testing::Fixture("userData_sample.json"), data.Path() / "userData.json");
    DataContainers::InMemoryCredentialStore credentials;
    credentials.Set(DataContainers::PasswordCredentialKey, "secret");
    Store::App app({}, {.DataFolder = data.Path(), .Credentials = &credentials});
    app.Initialize();
    // Makes sure the password really is in memory; without it the two searches below would pass
    // with nothing to leave out.
    ASSERT_EQ(app.Store()->GetState().UserData.Password, "secret");

    Json dump = Store::StateDump(app.Store()->GetState());
    const std::string text = dump.dump();
    EXPECT_EQ(text.find("Password"), std::string::npos);
    EXPECT_EQ(text.find("secret"), std::string::npos);

    Json expected = Json::parse(Testing::ReadFile(Testing::Fixture("userData_sample.json")));
    // The file form keeps a Password member, while the dump has none, so it is removed before the
    // texts are compared.
    expected.erase("Password");
    EXPECT_EQ(dump["UserData"].dump(), expected.dump());  // same members, order and numbers
    // Key 4 comes first because the table keeps the order of the file and is not sorted by key.
    EXPECT_EQ(dump["UserData"]["LevelProgress"][0]["_key"], 4);
    EXPECT_EQ(dump["UserData"]["ChallengeRewardsViewed"][1]["_value"], Json::parse("[true,true]"));

    ASSERT_EQ(dump["Challenges"].size(), 7u);
    EXPECT_EQ(dump["Challenges"][0].dump(),
              R"({"_id":1,"_challengeName":"Meeting a New Client","_episodeName":"Episode 1",)"
              R"("_sceneName":"EP1_Meeting","_difficultyLevels":3})");
    EXPECT_EQ(dump["Challenges"][5]["_id"], 6);
}

// The state is filled directly, without an app, to cover the two parts that a freshly loaded state
// leaves empty.
TEST(StateDump, AnalyticsEventAndConversation) {
    Store::State state;
    state.AnalyticsEvent = DataContainers::AnalyticsEvent("NumSpeechRequestsSent", Json{{"Count", 3}});
    DataContainers::DialogueData line;
    line.English = "Nice to meet you.";
    state.CurrentConversation.Dialogue.push_back(line);
    state.CurrentConversation.NumberOfDifficultyLevels = 3;
    Json dump = Store::StateDump(state);
    EXPECT_EQ(dump["AnalyticsEvent"]["EventName"], "NumSpeechRequestsSent");
    EXPECT_EQ(dump["AnalyticsEvent"]["EventData"]["Count"], 3);
    EXPECT_EQ(dump["CurrentConversation"]["Dialogue"][0]["_english"], "Nice to meet you.");
    EXPECT_EQ(dump["CurrentConversation"]["NumberOfDifficultyLevels"], 3);
}
