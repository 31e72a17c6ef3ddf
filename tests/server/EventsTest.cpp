/*
 * Sends log events to a running server and checks both the replies and what they leave in the
 * store. A test first registers its learners and keeps the session tokens; later calls act as the
 * account behind their token. Requests go out through Event, or through Post where the raw body
 * matters, and results are read from the HttpResult, from the service object or by SQL through
 * Rows and Count. Expectations build on the requests before them, so the order of the steps
 * counts.
 */
#include "ServiceTestFixture.h"

namespace Vell::Testing {
namespace {

using Backend::Json;
using Backend::LogEventRequest;
namespace Keys = Backend::EventKeys;

// ProgressUpdate keeps one value per account and path. Three updates go in, 3 then 5 for the first
// path and 2 for the second, and the query must give back 5 and 2.
TEST_P(ServiceTest, ProgressUpdatesAreAnsweredByTheProgressQuery) {
    const std::string token = Server->Register("aiko", KnownPassword);
    ASSERT_EQ(Server->Event(token, Progress("HighestChallengeCompleted500", 3)).Status, 200);
    ASSERT_EQ(Server->Event(token, Progress("HighestChallengeCompleted500", 5)).Status, 200);  // replaces
    ASSERT_EQ(Server->Event(token, Progress("HighestChallengeCompleted730", 2)).Status, 200);

    LogEventRequest query(Keys::ProgressQuery);
    query.SetEventAttribute("PATH", "").SetEventAttribute("PLAYER_ID", "");
    HttpResult reply = Server->Event(token, query);
    ASSERT_EQ(reply.Status, 200) << reply.Text;
    EXPECT_EQ(reply.Body["@class"], ".LogEventResponse");
    // This refers into reply.Body, so reply has to stay alive and unchanged while the row is
    // checked.
    const Json& data = reply.Body["scriptData"]["data"];
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0]["displayName"], "aiko");
    EXPECT_EQ(data[0]["HighestChallengeCompleted500"], 5);
    EXPECT_EQ(data[0]["HighestChallengeCompleted730"], 2);

    query.SetEventAttribute("PATH", "HighestChallengeCompleted730");
    // A copy is taken because the reply is a temporary that ends with this statement. Comparing
    // whole objects also proves that HighestChallengeCompleted500 is absent.
    const Json one = Server->Event(token, query).Body["scriptData"]["data"][0];
    EXPECT_EQ(one, (Json{{"displayName", "aiko"}, {"HighestChallengeCompleted730", 2}}));
    EXPECT_EQ(Server->Service().ProgressOf("aiko"),
              (Json{{"HighestChallengeCompleted500", 5}, {"HighestChallengeCompleted730", 2}}));
}

TEST_P(ServiceTest, LeaderboardUpdatesFeedCourseCompleted) {
    const std::string aiko = Server->Register("aiko", KnownPassword);
    const std::string ken = Server->Register("ken", KnownPassword);
    LogEventRequest score(Keys::LeaderboardUpdate);
    score.SetEventAttribute("SCORER", 30).SetEventAttribute("TEAM_TYPE", "teamtype");
    ASSERT_EQ(Server->Event(aiko, score).Status, 200);
    // The request object is reused: only SCORER changes here, so TEAM_TYPE is still teamtype on
    // the second send.
    score.SetEventAttribute("SCORER", 40);
    ASSERT_EQ(Server->Event(aiko, score).Status, 200);  // one entry per learner, the latest score
    score.SetEventAttribute("SCORER", 10).SetEventAttribute("TEAM_TYPE", "TOEIC500");
    ASSERT_EQ(Server->Event(ken, score).Status, 200);

    const Json board = Server->Service().Leaderboard()["COURSE_COMPLETED"];
    ASSERT_EQ(board.size(), 2u);
    EXPECT_EQ(board[0]["displayName"], "aiko");
    EXPECT_EQ(board[0]["SCORER"], 40);
    EXPECT_EQ(board[0]["TEAM_TYPE"], "teamtype");
    EXPECT_EQ(board[1]["SCORER"], 10);
    EXPECT_EQ(board[1]["TEAM_TYPE"], "TOEIC500");
}

// Covers two kinds of storage: app state is one row that a later update overwrites, while
// challenge results gain a row per event.
TEST_P(ServiceTest, AppStateAndChallengeResultsAreStored) {
    const std::string token = Server->Register("aiko", KnownPassword);
    LogEventRequest state(Keys::UpdateAppState);
    state.SetEventAttribute("HIGHEST_CHALL_COMP", 4).SetEventAttribute("NUM_ASSETS_ON_DISK", 2).SetEventAttribute("TOEIC_LEVEL", 1);
    ASSERT_EQ(Server->Event(token, state).Status, 200);
    state.SetEventAttribute("HIGHEST_CHALL_COMP", 6);
    ASSERT_EQ(Server->Event(token, state).Status, 200);
    // Rows gives columns as text, so the expected numbers are quoted. A second row here would mean
    // that the update had inserted instead of replaced.
    EXPECT_EQ(Rows("SELECT highest_challenge, assets_on_disk, toeic_level FROM app_state").dump(),
              R"([["6","2","1"]])");

    for (const char* key : {Keys::ChallengePass, Keys::ChallengeFail}) {
        LogEventRequest result(key);
        result.SetEventAttribute("CHALLENGE_ID", "EP1_Conversation1").SetEventAttribute("SPEECH_SCORE", 87)
            .SetEventAttribute("TIME_TAKEN", 95);
        ASSERT_EQ(Server->Event(token, result).Status, 200) << key;
    }
    // Ordering by passed makes the result stable: the failure, 0, is listed first although it was
    // posted second.
    EXPECT_EQ(Rows("SELECT challenge_id, passed, speech_score, time_taken FROM challenge_results ORDER BY passed").dump(),
              R"([["EP1_Conversation1","0","87","95"],["EP1_Conversation1","1","87","95"]])");
}

// Both learners get the same progress and score, so that each reset by aiko can be checked against
// ken's untouched data. The logout comes last because the resets need aiko's session.
TEST_P(ServiceTest, ResetsAndLogoutActOnTheCallersOwnAccount) {
    const std::string aiko = Server->Register("aiko", KnownPassword);
    const std::string ken = Server->Register("ken", KnownPassword);
    LogEventRequest score(Keys::LeaderboardUpdate);
    score.SetEventAttribute("SCORER", 50).SetEventAttribute("TEAM_TYPE", "teamtype");
    for (const auto& token : {aiko, ken}) {
        Server->Event(token, Progress("overallPercentageComplete", 50));
        Server->Event(token, score);
    }

    ASSERT_EQ(Server->Event(aiko, LogEventRequest(Keys::ResetProgress)).Status, 200);
    EXPECT_EQ(Server->Service().ProgressOf("aiko"), Json::object());
    EXPECT_EQ(Server->Service().ProgressOf("ken"), (Json{{"overallPercentageComplete", 50}}));

    // The event names the whole board by its short code, yet for a learner it removes just the
    // caller's entry: two rows become one, and that one is ken's.
    LogEventRequest reset(Keys::ResetLeaderboard);
    reset.SetEventAttribute("LDRBOARD_SHORTCODE", "COURSE_COMPLETED");
    ASSERT_EQ(Server->Event(aiko, reset).Status, 200);
    const Json board = Server->Service().Leaderboard()["COURSE_COMPLETED"];
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0]["displayName"], "ken");

    ASSERT_EQ(Server->Event(aiko, LogEventRequest(Keys::UserLogout)).Status, 200);
    // The token that worked a moment ago now gets 401, so logging out ended the session on the
    // server. Ken's session is separate and still answers.
    EXPECT_EQ(Server->Get("/v1/account", aiko).Status, 401);
    EXPECT_EQ(Server->Get("/v1/account", ken).Status, 200);
}

// Ken is registered so that the counts tell deleting one account from clearing the tables: one
// account and one session remain, both ken's, while progress, which held only aiko's row, falls to
// zero.
TEST_P(ServiceTest, DeletingOneselfRemovesTheAccountAndItsData) {
    const std::string aiko = Server->Register("aiko", KnownPassword);
    Server->Register("ken", KnownPassword);
    Server->Event(aiko, Progress("overallPercentageComplete", 50));
    HttpResult deleted = Server->Event(aiko, WithPlayer(Keys::DeletePlayer, ""));
    ASSERT_EQ(deleted.Status, 200) << deleted.Text;
    EXPECT_EQ(Count("accounts"), 1);
    EXPECT_EQ(Count("progress"), 0);
    EXPECT_EQ(Count("sessions"), 1);
    EXPECT_EQ(Server->Post("/v1/authenticate", Json{{"userName", "aiko"}, {"password", KnownPassword}}.dump()).Status, 401);
}

TEST_P(ServiceTest, ALearnerCannotActOnAnotherAccountButAnAdministratorCan) {
    const std::string aiko = Server->Register("aiko", KnownPassword);
    const std::string ken = Server->Register("ken", KnownPassword);
    const std::string boss = Server->Register("boss", KnownPassword);
    // Boss registered before being promoted, and that same token is used below, so the
    // administrator's right applies to a session already open.
    Server->Service().MakeAdmin("boss");
    const std::string aikoId = UserId(aiko);
    Server->Event(aiko, Progress("HighestChallengeCompleted500", 7));

    struct Case {
        const char* key;
        int adminStatus;
    };
    const Case cases[] = {{Keys::ProgressQuery, 200}, {Keys::UnlockPlayer, 200}, {Keys::DeletePlayer, 200}};
    // Each refusal is followed at once by a look at the data, so an event that answers 403 but
    // still acts is caught under its own key. The count stays 3 and aiko's progress stays 7.
    for (const auto& c : cases) {
        HttpResult refused = Server->Event(ken, WithPlayer(c.key, aikoId));
        EXPECT_EQ(refused.Status, 403) << c.key;
        EXPECT_EQ(refused.ErrorCode(), "FORBIDDEN") << c.key;
        EXPECT_EQ(Count("accounts"), 3) << c.key;
        EXPECT_EQ(Server->Service().ProgressOf("aiko"), (Json{{"HighestChallengeCompleted500", 7}})) << c.key;
    }
    // The query that ken was refused now returns aiko's row, not one for boss: PLAYER_ID picks the
    // account, and the token decides whether that is allowed.
    HttpResult query = Server->Event(boss, WithPlayer(Keys::ProgressQuery, aikoId));
    ASSERT_EQ(query.Status, 200);
    EXPECT_EQ(query.Body["scriptData"]["data"][0]["displayName"], "aiko");
    EXPECT_EQ(query.Body["scriptData"]["data"][0]["HighestChallengeCompleted500"], 7);
    EXPECT_EQ(Server->Event(boss, WithPlayer(Keys::DeletePlayer, aikoId)).Status, 200);
    EXPECT_EQ(Count("accounts"), 2);
    EXPECT_EQ(Server->Event(boss, WithPlayer(Keys::DeletePlayer, aikoId)).ErrorCode(), "UNKNOWN_PLAYER");

    // A learner resets only their own leaderboard entry; an administrator the board.
    LogEventRequest score(Keys::LeaderboardUpdate);
    score.SetEventAttribute("SCORER", 5).SetEventAttribute("TEAM_TYPE", "teamtype");
    Server->Event(ken, score);
    Server->Event(boss, score);
    LogEventRequest reset(Keys::ResetLeaderboard);
    reset.SetEventAttribute("LDRBOARD_SHORTCODE", "COURSE_COMPLETED");
    // Ken and boss each have an entry by now, so a count of 0 shows that the reset went beyond the
    // caller's own.
    EXPECT_EQ(Server->Event(boss, reset).Status, 200);
    EXPECT_EQ(Count("leaderboard"), 0);
}

TEST_P(ServiceTest, ARepeatedIdempotencyKeyIsAnsweredFromTheStoredReplyAndAppliedOnce) {
    const std::string aiko = Server->Register("aiko", KnownPassword);
    const std::string ken = Server->Register("ken", KnownPassword);
    LogEventRequest pass(Keys::ChallengePass);
    pass.SetEventAttribute("CHALLENGE_ID", "EP1_Conversation1").SetEventAttribute("SPEECH_SCORE", 80)
        .SetEventAttribute("TIME_TAKEN", 60);
    // Both sends use one account, one key and one body. Equal reply text shows that the stored
    // answer is returned; the single row shows that the event ran once.
    HttpResult first = Server->Event(aiko, pass, "key-00000001");
    HttpResult again = Server->Event(aiko, pass, "key-00000001");
    EXPECT_EQ(first.Status, 200);
    EXPECT_EQ(again.Text, first.Text);
    EXPECT_EQ(Count("challenge_results"), 1);

    // Keys belong to an account: another learner's same key is their own request.
    EXPECT_EQ(Server->Event(ken, pass, "key-00000001").Status, 200);
    EXPECT_EQ(Count("challenge_results"), 2);

    // A refused request is refused again under its key, and still changes nothing.
    LogEventRequest bad(Keys::ProgressUpdate);
    bad.SetEventAttribute("PATH", "overallPercentageComplete");
    HttpResult refused = Server->Event(aiko, bad, "key-00000002");
    EXPECT_EQ(refused.Status, 400);
    // This body would be valid under a fresh key. It still gets the earlier refusal word for word,
    // because the key and not the body selects the stored reply, and the count of 0 shows that it
    // was not applied.
    EXPECT_EQ(Server->Event(aiko, Progress("overallPercentageComplete", 1), "key-00000002").Text, refused.Text);
    EXPECT_EQ(Count("progress"), 0);
}

// Every refused request answers with its error code and leaves the stored
// data as it was.
TEST_P(ServiceTest, BadRequestsGetAClearErrorAndChangeNothing) {
    const std::string token = Server->Register("aiko", KnownPassword);
    Server->Event(token, Progress("overallPercentageComplete", 50));
    // Joins the contents of five tables into one string, so a row added, removed or altered in the
    // selected columns makes the strings differ. For accounts only the names are compared. The
    // progress value stored above gives a deletion something to remove.
    const auto snapshot = [&] {
        return Rows("SELECT name FROM accounts ORDER BY name").dump() + Rows("SELECT path, val FROM progress").dump() +
               Rows("SELECT * FROM leaderboard").dump() + Rows("SELECT * FROM challenge_results").dump() +
               Rows("SELECT * FROM app_state").dump();
    };
    const std::string before = snapshot();
    // Bodies are raw text and not LogEventRequest objects, so a case can leave out or mistype
    // whatever it needs to.
    auto event = [](const std::string& fields) { return R"({"@class": ".LogEventRequest", )" + fields + "}"; };
    struct Case {
        std::string name, path, body, token, key;
        int status;
        std::string code;
    };
    const std::string big(20000, 'a');
    // SQL in a path, team type or challenge id breaks the rule for that attribute and gets 400. In
    // a player id it is simply an id that is not the caller's, so the answer is 403, as for
    // another learner's account.
    const Case cases[] = {
        {"malformed JSON", "/v1/event", R"({"@class": ".LogEventRequest", "eventKey": )", token, "", 400, "MALFORMED_JSON"},
        {"not an object", "/v1/event", "42", token, "", 400, "INVALID_REQUEST"},
        {"not a log event", "/v1/event", R"({"eventKey": "PROGRESS_UPDATE", "PATH": "a", "VAL": 1})", token, "", 400, "INVALID_REQUEST"},
        {"attribute neither text nor integer", "/v1/event", event(R"("eventKey": "PROGRESS_UPDATE", "PATH": "a", "VAL": 1.5)"), token, "", 400, "INVALID_REQUEST"},
        {"oversized body", "/v1/event", event(R"("eventKey": "PROGRESS_UPDATE", "PATH": ")" + big + R"(", "VAL": 1)"), token, "", 413, "BODY_TOO_LARGE"},
        {"unknown event code", "/v1/event", event(R"("eventKey": "GRANT_ADMIN")"), token, "", 400, "UNKNOWN_EVENT"},
        {"missing attribute", "/v1/event", event(R"("eventKey": "PROGRESS_UPDATE", "PATH": "overallPercentageComplete")"), token, "", 400, "MISSING_ATTRIBUTE"},
        {"integer where text is due", "/v1/event", event(R"("eventKey": "PROGRESS_UPDATE", "PATH": 5, "VAL": 1)"), token, "", 400, "INVALID_ATTRIBUTE"},
        {"text where an integer is due", "/v1/event", event(R"("eventKey": "PROGRESS_UPDATE", "PATH": "a", "VAL": "1")"), token, "", 400, "INVALID_ATTRIBUTE"},
        {"SQL in a path", "/v1/event", event(R"("eventKey": "PROGRESS_UPDATE", "PATH": "x'); DELETE FROM progress; --", "VAL": 1)"), token, "", 400, "INVALID_ATTRIBUTE"},
        {"SQL in a team type", "/v1/event", event(R"("eventKey": "LEADERBOARD_UPDATE", "SCORER": 1, "TEAM_TYPE": "t' OR '1'='1")"), token, "", 400, "INVALID_ATTRIBUTE"},
        {"SQL in a player id", "/v1/event", event(R"("eventKey": "DELETE_PLAYER", "PLAYER_ID": "' OR 1=1 --")"), token, "", 403, "FORBIDDEN"},
        {"SQL in a challenge id", "/v1/event", event(R"("eventKey": "CHALLENGE_PASS", "CHALLENGE_ID": "a;DROP TABLE accounts", "SPEECH_SCORE": 1, "TIME_TAKEN": 1)"), token, "", 400, "INVALID_ATTRIBUTE"},
        {"negative time taken", "/v1/event", event(R"("eventKey": "CHALLENGE_FAIL", "CHALLENGE_ID": "a", "SPEECH_SCORE": 1, "TIME_TAKEN": -1)"), token, "", 400, "INVALID_ATTRIBUTE"},
        {"unknown leaderboard", "/v1/event", event(R"("eventKey": "RESET_LEADERBOARD", "LDRBOARD_SHORTCODE": "X")"), token, "", 404, "UNKNOWN_LEADERBOARD"},
        {"bad idempotency key", "/v1/event", event(R"("eventKey": "PROGRESS_UPDATE", "PATH": "a", "VAL": 1)"), token, "k'--", 400, "INVALID_IDEMPOTENCY_KEY"},
        {"wrong token", "/v1/event", event(R"("eventKey": "RESET_PROGRESS")"), "deadbeef", "", 401, "NOT_AUTHENTICATED"},
        {"no token", "/v1/event", event(R"("eventKey": "RESET_PROGRESS")"), "", "", 401, "NOT_AUTHENTICATED"},
        {"SQL in a user name", "/v1/authenticate", R"({"userName": "' OR ''='", "password": "x"})", "", "", 400, "INVALID_USERNAME"},
        {"unknown path", "/v1/admin", "{}", token, "", 404, "UNKNOWN_REQUEST"},
    };
    for (const auto& c : cases) {
        HttpResult result = Server->Post(c.path, c.body, c.token, c.key);
        EXPECT_EQ(result.Status, c.status) << c.name << ": " << result.Text;
        EXPECT_EQ(result.ErrorCode(), c.code) << c.name << ": " << result.Text;
        EXPECT_TRUE(result.Body.contains("@class")) << c.name;
        EXPECT_EQ(snapshot(), before) << c.name;
    }
    EXPECT_EQ(Server->Event(token, Progress("overallPercentageComplete", 60)).Status, 200);  // still serving
}

}  // namespace
}  // namespace Vell::Testing
