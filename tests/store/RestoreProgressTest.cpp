// RestoreProgressAction: the progress query and the handling of its reply.
#include <gtest/gtest.h>

#include "ScriptedBackend.h"
#include "StoreTestSupport.h"
#include "store/App.h"
#include "store/actions/SettingsActions.h"

using namespace Vell;
using Vell::DataContainers::Challenge;
using Vell::Engine::Json;
using Vell::Engine::LogLevel;

namespace {

// Drives the action against reducers over a scripted backend, without a store, so a test can
// inspect the state before and after the reply. The backend is declared first, so it outlives the
// settings reducers that hold its address.
class RestoreProgress : public ::testing::Test {
protected:
    // Fills the catalogue with challenges 1 to 4. Restoring works by challenge ID, so a highest ID
    // of 2 has two entries to mark completed and two to leave out.
    void SetUp() override {
        Store::AppReducers reducers;
        settings = std::make_shared<Reducers::SettingsReducers>(&backend);
        reducers.Settings = settings;
        app = std::make_unique<Store::App>(reducers);
        for (int id : {1, 2, 3, 4}) state.Challenges.Add(id, Challenge(id, "C", "Episode 1", "S", 1));
    }

    // The action lives only for this call, while the reply comes later from DeliverAll, so nothing
    // may depend on the action once the reducers return.
    void Restore() {
        Actions::RestoreProgressAction action;
        app->CombineReducers(state, &action);
    }

    // Fills both forms of a reply from one text: the parsed data the handler reads and the raw
    // string it logs when the reply is an error.
    static Backend::LogEventReply Reply(const char* scriptData, bool errors = false) {
        Backend::LogEventReply reply;
        reply.HasErrors = errors;
        reply.ScriptData = Json::parse(scriptData);
        reply.JSONString = std::string(R"({"scriptData":)") + scriptData + "}";
        return reply;
    }

    // Reads progress in ID order 1 to 4. A challenge with no entry in the table reads as 0, so the
    // result has four values even when the table is empty.
    std::vector<float> Progress() const {
        std::vector<float> values;
        for (int id : {1, 2, 3, 4}) values.push_back(state.UserData.GetLevelProgress(id));
        return values;
    }

    Testing::ScriptedBackend backend;
    std::shared_ptr<Reducers::SettingsReducers> settings;
    std::unique_ptr<Store::App> app;
    Store::State state;
    Testing::LogCapture log;
};

}  // namespace

// The target level selects the member to read. With TOEIC_730 the highest ID is 2, although the
// 500 member holds 4, so progress becomes 1, 1, 0, 0; reading the wrong member would give four
// ones.
TEST_F(RestoreProgress, SendsTheQueryAndRewritesProgressWhenTheReplyArrives) {
    state.UserData.TargetTOEICLevel = DataContainers::TargetTOEICLevel::TOEIC_730;
    backend.ScriptLogEvent(Reply(R"({"data":[{"displayName":"kenji","HighestChallengeCompleted730":2,"HighestChallengeCompleted500":4}]})"));
    Restore();
    ASSERT_EQ(backend.LogEvents.size(), 1u);
    const auto& request = backend.LogEvents[0];
    EXPECT_EQ(request.EventKey, "PROGRESS_QUERY");
    EXPECT_EQ(request.GetString("PATH"), "");
    EXPECT_EQ(request.GetString("PLAYER_ID"), "");
    EXPECT_TRUE(state.UserData.LevelProgress.Empty());  // nothing until the reply

    backend.DeliverAll();
    EXPECT_EQ(Progress(), (std::vector<float>{1, 1, 0, 0}));
    EXPECT_EQ(settings->LastCompletedChallengeKey(), 2);
    EXPECT_TRUE(log.HasText("name: kenji"));
    EXPECT_TRUE(log.HasText("HighestChallengeCompleted730: 2"));
    EXPECT_TRUE(log.HasText("Restore progress to: challenge ID 2"));
    EXPECT_TRUE(log.HasText("Completed: 2 : Challenge { Id = 2"));
    EXPECT_TRUE(log.HasText("Not completed: 3 : "));
}

// One reply and its outcome, starting from the same local progress and remembered key each time.
struct ReplyCase {
    const char* name;
    const char* scriptData;
    std::vector<float> expected;  // challenges 1..4, from local progress {0.5, 0, 1, 0.25}
    std::int32_t key;             // LastCompletedChallengeKey afterwards (7 before)
    const char* logged;
};

// The target level stays at its default here, and the 500 member is the one read. An entry holding
// only the 730 member therefore counts as having no usable key.
TEST_F(RestoreProgress, RaisesUpToTheKeyAndNeverLowersNorWipesOnAnEmptyOrMalformedReply) {
    // Cases that find a key change LastCompletedChallengeKey, even to 0; the rest leave it at 7.
    // The huge key is the largest unsigned 64-bit number; it is clamped to 2147483647 and so lies
    // above each ID, where a wrapped value would be -1 and raise nothing.
    const ReplyCase cases[] = {
        {"key 2 raises 1 and 2, keeps the rest", R"({"data":[{"HighestChallengeCompleted500":2}]})",
         {1, 1, 1, 0.25f}, 2, "Restore progress to: challenge ID 2"},
        {"key 0 lowers nothing", R"({"data":[{"HighestChallengeCompleted500":0}]})", {0.5f, 0, 1, 0.25f}, 0,
         "Restore progress to: challenge ID 0"},
        {"last usable entry wins", R"({"data":[{"HighestChallengeCompleted500":1},{"HighestChallengeCompleted500":4}]})",
         {1, 1, 1, 1}, 4, "HighestChallengeCompleted500: 4"},
        {"entry without the member is skipped", R"({"data":[{"displayName":"a","HighestChallengeCompleted500":1},{"displayName":"b"}]})",
         {1, 0, 1, 0.25f}, 1, R"(entry without an integer "HighestChallengeCompleted500" skipped: {"displayName":"b"})"},
        {"empty list", R"({"data":[]})", {0.5f, 0, 1, 0.25f}, 7, "no entry holds"},
        {"entries without the member", R"({"data":[{"displayName":"a"},{"HighestChallengeCompleted730":3}]})",
         {0.5f, 0, 1, 0.25f}, 7, "no entry holds"},
        {"member of the wrong type", R"({"data":[{"HighestChallengeCompleted500":"3"},{"HighestChallengeCompleted500":2.5}]})",
         {0.5f, 0, 1, 0.25f}, 7, "no entry holds"},
        {"entries that are not objects", R"({"data":[3, null, "x"]})", {0.5f, 0, 1, 0.25f}, 7, "no entry holds"},
        {"data not a list", R"({"data":{"HighestChallengeCompleted500":3}})", {0.5f, 0, 1, 0.25f}, 7,
         "reply has no \"data\" list"},
        {"huge key", R"({"data":[{"HighestChallengeCompleted500":18446744073709551615}]})", {1, 1, 1, 1}, INT32_MAX,
         "Restore progress to: challenge ID 2147483647"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The state and app are shared by the cases, so each one first restores key 7. That lets
        // the final check tell a key that was left alone from one that was set, and replaces the
        // key of the previous case.
        backend.ScriptLogEvent(Reply(R"({"data":[{"HighestChallengeCompleted500":7}]})"));
        Restore();
        backend.DeliverAll();  // an earlier restore found key 7
        const std::vector<float> local{0.5f, 0, 1, 0.25f};
        // Undoes the seeding restore, which raised all four challenges to 1. IDs start at 1 and
        // the vector at 0, hence the shift: challenge 4 gets local[3], 0.25.
        for (int id : {1, 2, 3, 4}) state.UserData.LevelProgress.Set(id, local[id - 1]);
        // Hides the fixture's capture, so a message logged by an earlier case cannot satisfy this
        // one; several cases expect the same text.
        Testing::LogCapture log;
        backend.ScriptLogEvent(Reply(c.scriptData));
        Restore();
        backend.DeliverAll();
        EXPECT_EQ(Progress(), c.expected);
        EXPECT_EQ(settings->LastCompletedChallengeKey(), c.key);
        EXPECT_TRUE(log.HasText(c.logged));
    }
}

TEST_F(RestoreProgress, ErrorReplyOnlyLogs) {
    state.UserData.LevelProgress.Set(1, 0.5f);
    backend.ScriptLogEvent(Reply(R"({})", true));
    Restore();
    backend.DeliverAll();
    EXPECT_EQ(Progress(), (std::vector<float>{0.5f, 0, 0, 0}));
    EXPECT_TRUE(log.Has(LogLevel::Error, R"(ERROR: ProgressQueryRequest on RestoreProgressAction: {"scriptData":{}})"));
}

TEST_F(RestoreProgress, ReplyWithoutDataListChangesNothing) {
    state.UserData.LevelProgress.Set(2, 0.5f);
    backend.ScriptLogEvent(Reply(R"({"other":1})"));
    Restore();
    backend.DeliverAll();
    EXPECT_EQ(Progress(), (std::vector<float>{0, 0.5f, 0, 0}));
    EXPECT_FALSE(log.HasText("Restore progress to"));
}

// The state outlives the app here. Key 4 would have raised all four challenges, so an empty table
// shows that the late reply was dropped.
TEST_F(RestoreProgress, ReplyAfterTheAppIsGoneWritesNothing) {
    backend.ScriptLogEvent(Reply(R"({"data":[{"HighestChallengeCompleted500":4}]})"));
    Restore();
    app.reset();  // cancels pending replies
    backend.DeliverAll();
    EXPECT_TRUE(state.UserData.LevelProgress.Empty());
}

// A default-built app has no backend to query, so the action must end in a warning and not in a
// call through a null client.
TEST(RestoreProgressWithoutBackend, WarnsAndChangesNothing) {
    Testing::LogCapture log;
    Store::App app;
    Store::State state;
    Actions::RestoreProgressAction action;
    app.CombineReducers(state, &action);
    EXPECT_TRUE(log.Has(LogLevel::Warning, "no backend client"));
}

TEST(RestoreProgressThroughTheStore, ReplyIsSeenWithTheNextDispatch) {
    Testing::TempFolder folder;
    Testing::ScriptedBackend backend;
    Store::AppReducers reducers;
    reducers.Settings = std::make_shared<Reducers::SettingsReducers>(&backend);
    Store::App app(reducers, {.DataFolder = folder.Path()});
    app.Initialize();
    // The reply below raises challenge 1, which has to be in the loaded catalogue for that to have
    // an effect.
    ASSERT_GE(app.Store()->GetState().Challenges.Count(), 2u);
    backend.ScriptLogEvent(Backend::LogEventReply{{false, "{}"}, Json::parse(R"({"data":[{"HighestChallengeCompleted500":1}]})")});
    std::vector<float> seen;
    auto subscription = app.Store()->Subscribe([&](const Store::State& s) { seen.push_back(s.UserData.GetLevelProgress(1)); });
    app.Dispatch(Actions::RestoreProgressAction());
    backend.DeliverAll();
    // The first 0 is the replay at subscription and the second comes from dispatching the action,
    // before the reply. The delivery then changes the state without notifying.
    EXPECT_EQ(seen, (std::vector<float>{0, 0}));  // written outside any dispatch
    // Serves as the next dispatch: its notification carries the state object the reply has already
    // written to.
    app.Dispatch(Actions::UpdateCompletedAction());
    EXPECT_EQ(seen.back(), 1.0f);
}
