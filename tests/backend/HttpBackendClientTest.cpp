/*
 * Runs the HTTP client against a real server inside the test process and checks what reaches the
 * app: replies, availability changes and the outbox of durable requests. Calls only start work;
 * their callbacks run while the pump updates the client, so nearly every test makes a call and
 * then pumps until an optional or a list is filled. Durable requests are stored first and wait for
 * a session, while others fail with an error reply when the server is away. The last test sends
 * the same kinds of request through the embedded backend, which has its own service and client.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "ClientPump.h"
#include "ServerHarness.h"
#include "backend/EmbeddedBackend.h"
#include "backend/HttpBackendClient.h"

namespace Vell::Testing {
namespace {

using namespace Vell::Backend;

constexpr const char* Password = "Learner-Pass-31";

// Opened as binary so that the bytes come through unchanged. A file that does not exist yields an
// empty string, not an error.
std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The client is declared after the server and so is destroyed before it, while its server still
// exists.
struct HttpBackendClientTest : ::testing::Test {
    TempFolder folder;
    std::unique_ptr<ServerHarness> server;
    std::unique_ptr<HttpBackendClient> client;
    ClientPump pump;

    void SetUp() override {
        std::string reason;
        server = std::make_unique<ServerHarness>(NewDatabaseAddress(StoreKind::Sqlite, reason));
        // The account is added directly through the service, so the tests can log in without any
        // registration request.
        server->Service().AddUser("aiko", Password);
        client = MakeClient();
    }
    std::unique_ptr<HttpBackendClient> MakeClient() {
        HttpBackendOptions options;
        options.BaseUrl = "http://127.0.0.1:" + std::to_string(server->Port());
        options.DataFolder = folder.Path() / "data";
        return std::make_unique<HttpBackendClient>(options);
    }
    AuthenticationReply LogIn(const std::string& password) {
        std::optional<AuthenticationReply> reply;
        client->Authenticate({"aiko", password, false}, [&](const AuthenticationReply& r) { reply = r; });
        // A non-fatal check, because a fatal one cannot be used in a function that returns a
        // value. After a timeout the caller gets a default reply.
        EXPECT_TRUE(pump.Until(*client, [&] { return reply.has_value(); }));
        return reply.value_or(AuthenticationReply{});
    }
};

TEST_F(HttpBackendClientTest, RepliesCarryWhatTheAppReads) {
    std::vector<bool> availability;
    auto watching = client->AddAvailabilityHandler([&](bool available) { availability.push_back(available); });
    // Nothing is available until the client has been pumped: it has to reach the server first.
    ASSERT_TRUE(pump.Until(*client, [&] { return client->IsAvailable(); }));
    EXPECT_EQ(availability, std::vector<bool>{true});

    const AuthenticationReply login = LogIn(Password);
    ASSERT_FALSE(login.HasErrors) << login.JSONString;
    EXPECT_TRUE(client->IsAuthenticated());
    EXPECT_FALSE(login.UserId.empty());
    // The session token stays inside the client; the text passed to the app must not contain it.
    EXPECT_EQ(login.JSONString.find("authToken"), std::string::npos);

    // Done on the server side before the teams are requested, so that exactly one team is there to
    // be found.
    server->Service().JoinTeam("aiko", "TOEIC500");
    std::optional<AccountDetailsReply> account;
    std::optional<GetMyTeamsReply> teams;
    std::vector<LogEventReply> events;
    client->AccountDetails({true}, [&](const AccountDetailsReply& r) { account = r; });
    client->GetMyTeams({true}, [&](const GetMyTeamsReply& r) { teams = r; });
    LogEventRequest update(EventKeys::ProgressUpdate, true);
    update.SetEventAttribute("PATH", "HighestChallengeCompleted500").SetEventAttribute("VAL", 6);
    client->LogEvent(update, [&](const LogEventReply& r) { events.push_back(r); });
    LogEventRequest query(EventKeys::ProgressQuery);
    query.SetEventAttribute("PATH", "").SetEventAttribute("PLAYER_ID", "");
    // The update must be answered before the query is made, or the query could read the progress
    // without the new value 6.
    ASSERT_TRUE(pump.Until(*client, [&] { return events.size() == 1; }));  // durable ones first, in order
    client->LogEvent(query, [&](const LogEventReply& r) { events.push_back(r); });
    ASSERT_TRUE(pump.Until(*client, [&] { return account && teams && events.size() == 2; }));

    EXPECT_EQ(account->UserId, login.UserId);
    ASSERT_EQ(teams->Teams.size(), 1u);
    EXPECT_EQ(teams->Teams[0].TeamType, "TOEIC500");
    EXPECT_FALSE(events[0].HasErrors) << events[0].JSONString;
    ASSERT_FALSE(events[1].HasErrors) << events[1].JSONString;
    EXPECT_EQ(events[1].ScriptData["data"][0]["HighestChallengeCompleted500"], 6);
    EXPECT_EQ(events[1].ScriptData["data"][0]["displayName"], "aiko");
    // An answered durable request leaves the outbox, so nothing remains to be sent again.
    EXPECT_EQ(client->OutboxSize(), 0u);
}

TEST_F(HttpBackendClientTest, AFailedLoginIsAnErrorReplyAndLeavesTheClientUnauthenticated) {
    const AuthenticationReply reply = LogIn("not-the-password");
    EXPECT_TRUE(reply.HasErrors);
    EXPECT_NE(reply.JSONString.find("UNRECOGNISED"), std::string::npos);
    EXPECT_FALSE(client->IsAuthenticated());
}

// An error reply is still an answer: the event reaches its handler once and leaves the outbox.
// Keeping it would repeat a request that the server refuses each time.
TEST_F(HttpBackendClientTest, ErrorRepliesOfDurableEventsAreDeliveredAndNotRetried) {
    LogIn(Password);
    std::optional<LogEventReply> reply;
    client->LogEvent(LogEventRequest("NO_SUCH_EVENT", true), [&](const LogEventReply& r) { reply = r; });
    ASSERT_TRUE(pump.Until(*client, [&] { return reply.has_value(); }));
    EXPECT_TRUE(reply->HasErrors);
    EXPECT_NE(reply->JSONString.find("UNKNOWN_EVENT"), std::string::npos);
    EXPECT_EQ(client->OutboxSize(), 0u);
}

// The updates write 0, 1 and 2 to the same path. The stored value ends as 2 only if they are sent
// in the order in which they were made.
TEST_F(HttpBackendClientTest, DurableRequestsWaitForALoginAndThePasswordStaysOutOfTheOutbox) {
    std::vector<LogEventReply> replies;
    for (int i = 0; i < 3; ++i) {
        LogEventRequest update(EventKeys::ProgressUpdate, true);
        update.SetEventAttribute("PATH", "overallPercentageComplete").SetEventAttribute("VAL", i);
        client->LogEvent(update, [&](const LogEventReply& r) { replies.push_back(r); });
    }
    EXPECT_EQ(client->OutboxSize(), 3u);  // written before the calls returned
    // Twenty rounds without a log-in must bring no reply, and the three requests must still be
    // there afterwards.
    EXPECT_FALSE(pump.Until(*client, [&] { return !replies.empty(); }, 20));
    EXPECT_EQ(client->OutboxSize(), 3u);

    LogIn(Password);
    ASSERT_TRUE(pump.Until(*client, [&] { return replies.size() == 3; }));
    EXPECT_EQ(server->Service().ProgressOf("aiko"), (Json{{"overallPercentageComplete", 2}}));  // in order
    // SQLite can keep recent writes in the -wal file next to the database, so both are searched.
    // If there is no such file, the search runs on an empty string.
    for (const char* suffix : {"", "-wal"}) {
        EXPECT_EQ(FileBytes(folder.Path() / "data" / (std::string("outbox.sqlite") + suffix)).find(Password),
                  std::string::npos);
    }
}

// At start the app logs in and files its report in the same moment; the
// report used to reach the server before the session and was refused.
TEST_F(HttpBackendClientTest, AFeedbackPostMadeDuringALogInGoesWithItsSession) {
    // With the service already available, the log-in below is under way when the post is made,
    // which is the moment this test needs.
    ASSERT_TRUE(pump.Until(*client, [&] { return client->IsAvailable(); }));
    std::optional<AuthenticationReply> login;
    client->Authenticate({"aiko", Password, false}, [&](const AuthenticationReply& r) { login = r; });
    std::optional<FeedbackReply> posted;
    client->Post("/v1/analytics", R"({"events": [{"name": "Opened", "values": {}, "time": 1}]})", "feedback-key-1",
                 [&](const FeedbackReply& r) { posted = r; });
    ASSERT_TRUE(pump.Until(*client, [&] { return posted.has_value(); }));
    // The post's reply has arrived, so the log-in must have been answered by now: the post waited
    // for it and went out with its session, hence the 200.
    ASSERT_TRUE(login.has_value());
    EXPECT_FALSE(login->HasErrors);
    EXPECT_EQ(posted->Status, 200) << posted->Body;

    // Without a log-in on its way a post goes at once, and is refused for want of a session.
    auto fresh = MakeClient();
    std::optional<FeedbackReply> refused;
    fresh->Post("/v1/analytics", R"({"events": []})", "feedback-key-2", [&](const FeedbackReply& r) { refused = r; });
    ASSERT_TRUE(pump.Until(*fresh, [&] { return refused.has_value(); }));
    EXPECT_EQ(refused->Status, 401);
}

TEST_F(HttpBackendClientTest, AnUnreachableServerIsReportedAndRequestsFailWithAReason) {
    ASSERT_TRUE(pump.Until(*client, [&] { return client->IsAvailable(); }));
    // The handler is added after the service became available, so the list holds only the later
    // change, a single false.
    std::vector<bool> availability;
    auto watching = client->AddAvailabilityHandler([&](bool available) { availability.push_back(available); });
    server.reset();
    std::optional<AccountDetailsReply> reply;
    // This request is not durable, so it must end in an error reply and not wait for the server to
    // return.
    client->AccountDetails({false}, [&](const AccountDetailsReply& r) { reply = r; });
    ASSERT_TRUE(pump.Until(*client, [&] { return reply.has_value(); }));
    EXPECT_TRUE(reply->HasErrors);
    EXPECT_NE(reply->JSONString.find("UNREACHABLE"), std::string::npos);
    EXPECT_FALSE(client->IsAvailable());
    EXPECT_EQ(availability, std::vector<bool>{false});
}

TEST_F(HttpBackendClientTest, DisconnectAndConnectRaiseTheAvailabilityNotification) {
    ASSERT_TRUE(pump.Until(*client, [&] { return client->IsAvailable(); }));
    std::vector<bool> availability;
    auto watching = client->AddAvailabilityHandler([&](bool available) { availability.push_back(available); });
    client->Disconnect();
    // Disconnect takes effect within the call, with no pumping. Connect only begins, and the
    // service counts as available again after some rounds.
    EXPECT_FALSE(client->IsAvailable());
    client->Connect();
    ASSERT_TRUE(pump.Until(*client, [&] { return client->IsAvailable(); }));
    EXPECT_EQ(availability, (std::vector<bool>{false, true}));
}

TEST_F(HttpBackendClientTest, AnEndedAvailabilityHandleIsNotCalledAndMayOutliveTheClient) {
    ASSERT_TRUE(pump.Until(*client, [&] { return client->IsAvailable(); }));
    std::vector<bool> kept, ended;
    auto keeping = client->AddAvailabilityHandler([&](bool available) { kept.push_back(available); });
    auto ending = client->AddAvailabilityHandler([&](bool available) { ended.push_back(available); });
    // Ended before the disconnect, so its list must stay empty. The other handler's single false
    // proves that a notification did go out.
    ending.Dispose();
    client->Disconnect();
    EXPECT_EQ(kept, std::vector<bool>{false});
    EXPECT_TRUE(ended.empty());
    // The client goes while one handle is still active, so that handle must not reach back into it
    // when it is disposed.
    client.reset();
    keeping.Dispose();  // the client is gone: nothing to do, nothing to crash
    EXPECT_TRUE(keeping.IsDisposed());
}

TEST(EmbeddedBackend, ServesTheSameRequestsInProcess) {
    TempFolder folder;
    EmbeddedBackend backend(folder.Path());
    backend.Service().AddUser("aiko", Password);
    ClientPump pump;
    std::optional<AuthenticationReply> login;
    backend.Authenticate({"aiko", Password, false}, [&](const AuthenticationReply& r) { login = r; });
    // The pump drives the client inside the embedded backend; without those updates no callback
    // would run.
    ASSERT_TRUE(pump.Until(backend.Client(), [&] { return login.has_value(); }));
    ASSERT_FALSE(login->HasErrors) << login->JSONString;
    std::optional<LogEventReply> reply;
    LogEventRequest update(EventKeys::ProgressUpdate, true);
    update.SetEventAttribute("PATH", "HighestChallengeCompleted730").SetEventAttribute("VAL", 3);
    backend.LogEvent(update, [&](const LogEventReply& r) { reply = r; });
    ASSERT_TRUE(pump.Until(backend.Client(), [&] { return reply.has_value(); }));
    EXPECT_FALSE(reply->HasErrors);
    // The value is read from the service directly, so it shows what was stored and not just what
    // the reply said.
    EXPECT_EQ(backend.Service().ProgressOf("aiko"), (Json{{"HighestChallengeCompleted730", 3}}));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "backend.sqlite"));
}

}  // namespace
}  // namespace Vell::Testing
