// Durable requests against a real vell-server process that is killed and
// restarted, with the client restarted too: every request arrives once.
#include <gtest/gtest.h>
#include <signal.h>

#include <map>

#include "ChildProcess.h"
#include "ClientPump.h"
#include "ServerHarness.h"
#include "backend/HttpBackendClient.h"
#include "server/SqlDatabase.h"

namespace Vell::Testing {
namespace {

using namespace Vell::Backend;

constexpr const char* Password = "Durable-Pass-55";

// The database file and the app's data folder stay in place for the whole test, while the server
// process and the client are replaced around them. Whatever survives a restart has therefore been
// written to disk.
struct DurableDelivery : ::testing::Test {
    TempFolder folder;
    std::string db = (folder.Path() / "server.sqlite").string();
    std::unique_ptr<ChildProcess> server;
    // Zero lets the system choose a free port at the first start. The number is then kept, so a
    // restarted server listens where existing clients already look for it.
    int port = 0;
    ClientPump pump;

    void SetUp() override {
        // The password goes in through standard input, ended by a newline, and not as an argument.
        std::string out, err;
        ASSERT_EQ(RunProgram({VELL_SERVER_PROGRAM, "user", "add", "aiko", "--db", db}, std::string(Password) + "\n",
                             out, err),
                  0)
            << err;
        StartServer();
    }
    void StartServer() {
        server = std::make_unique<ChildProcess>(std::vector<std::string>{
            VELL_SERVER_PROGRAM, "serve", "--db", db, "--listen", "127.0.0.1:" + std::to_string(port)});
        // Reading this line holds the test until the server has announced its address, and the
        // port is taken from it.
        auto line = server->ReadLine();
        ASSERT_TRUE(line) << server->Stderr();
        port = ListeningPort(*line);
        ASSERT_GT(port, 0);
    }
    // SIGKILL cannot be caught, so the server has no chance to finish its work. Waiting afterwards
    // makes sure that the process is gone before another one takes its port and database.
    void KillServer() {
        server->Kill(SIGKILL);
        server->Wait();
    }
    std::unique_ptr<HttpBackendClient> MakeClient() {
        HttpBackendOptions options;
        options.BaseUrl = "http://127.0.0.1:" + std::to_string(port);
        // The same folder for each client, so a new one finds the requests that its predecessor
        // left in the outbox.
        options.DataFolder = folder.Path() / "app";
        options.MaxRetrySeconds = 2;
        return std::make_unique<HttpBackendClient>(options);
    }
    void LogIn(HttpBackendClient& client) {
        std::optional<AuthenticationReply> reply;
        // A login is not durable: the app tries again (here: until one succeeds).
        for (int attempt = 0; attempt < 50 && !(reply && !reply->HasErrors); ++attempt) {
            // Cleared before each try; otherwise the wait below would end at once on the previous
            // error reply.
            reply.reset();
            client.Authenticate({"aiko", Password, false}, [&](const AuthenticationReply& r) { reply = r; });
            ASSERT_TRUE(pump.Until(client, [&] { return reply.has_value(); }));
        }
        ASSERT_TRUE(client.IsAuthenticated());
    }
    // Each number gets its own challenge id, C0, C1 and so on, so a lost request shows as a
    // missing id and a repeated one as a count of 2.
    static LogEventRequest Pass(int i) {
        LogEventRequest event(EventKeys::ChallengePass, true);
        event.SetEventAttribute("CHALLENGE_ID", "C" + std::to_string(i))
            .SetEventAttribute("SPEECH_SCORE", i)
            .SetEventAttribute("TIME_TAKEN", 10);
        return event;
    }
    // Reads the results straight from the database file, past the server and the client. An id
    // without a row is simply absent from the map.
    std::map<std::string, int> ArrivedCounts() {
        std::map<std::string, int> counts;
        auto database = Server::OpenSqlite(db);
        database->Run([&](Server::ISqlConnection& conn) {
            for (const auto& row : conn.Query("SELECT challenge_id, COUNT(*) FROM challenge_results GROUP BY challenge_id")) {
                counts[row.Text(0)] = static_cast<int>(row.Int(1));
            }
        });
        return counts;
    }
};

// Requests 0 to 9 meet a running server, 10 to 19 a dead one, 20 to 29 a new server and a new
// client, and from 30 on a server that was killed and started again under the same client.
TEST_F(DurableDelivery, TheServerAndTheClientRestartAndEveryRequestArrivesOnce) {
    constexpr int total = 40;
    auto client = MakeClient();
    std::vector<bool> availability;
    auto watching = client->AddAvailabilityHandler([&](bool available) { availability.push_back(available); });
    LogIn(*client);
    int delivered = 0;
    for (int i = 0; i < total; ++i) {
        if (i == 10) KillServer();
        if (i == 20) {
            client.reset();  // the app ends with requests still queued
            StartServer();
            client = MakeClient();
            auto watching = client->AddAvailabilityHandler([&](bool available) { availability.push_back(available); });
            LogIn(*client);
        }
        if (i == 30) {
            KillServer();
            StartServer();
        }
        client->LogEvent(Pass(i), [&](const LogEventReply& reply) { delivered += reply.HasErrors ? 0 : 1; });
        // The condition never holds, so this runs exactly two rounds. That is too little to
        // promise a reply, and so the kills can fall on requests at different stages.
        pump.Until(*client, [] { return false; }, 2);
    }
    ASSERT_TRUE(pump.Until(*client, [&] { return client->OutboxSize() == 0; })) << client->OutboxSize();

    const auto counts = ArrivedCounts();
    EXPECT_EQ(counts.size(), static_cast<std::size_t>(total));
    // A missing id counts as 0 and fails like a duplicate would; at() alone would throw on it.
    for (int i = 0; i < total; ++i) EXPECT_EQ(counts.count("C" + std::to_string(i)) ? counts.at("C" + std::to_string(i)) : 0, 1) << i;
    // The second client sends requests 20 to 39, hence at least 20 good replies. Handlers given to
    // the first client ended with it, so their replies are not counted on, although the requests
    // still have to arrive.
    EXPECT_GE(delivered, total - 20);  // replies to the second run's requests reach their handlers
    // The first client saw the server go; the second saw it come back (and go and come again).
    ASSERT_GE(availability.size(), 3u);
    EXPECT_EQ(availability[0], true);
    EXPECT_EQ(availability[1], false);
    EXPECT_EQ(availability.back(), true);
}

TEST_F(DurableDelivery, ARequestAppliedWhoseReplyWasLostIsNotAppliedAgain) {
    auto client = MakeClient();
    LogIn(*client);
    // The service must be known to be available first, so that the request below is really sent
    // and not just queued.
    ASSERT_TRUE(pump.Until(*client, [&] { return client->IsAvailable(); }));
    client->LogEvent(Pass(1), nullptr);
    // Waits on the transport without calling Update, so the server has applied the request while
    // the client has not yet seen the answer. Dropping the client now loses the reply but leaves
    // the request in the outbox.
    ASSERT_TRUE(client->Transport().WaitForCompleted(20000));  // answered, never delivered
    EXPECT_EQ(ArrivedCounts()["C1"], 1);
    client.reset();

    client = MakeClient();
    EXPECT_EQ(client->OutboxSize(), 1u);
    LogIn(*client);
    ASSERT_TRUE(pump.Until(*client, [&] { return client->OutboxSize() == 0; }));
    // The new client sent the request a second time, and the count must still be 1: the server has
    // to recognise the repeat.
    EXPECT_EQ(ArrivedCounts()["C1"], 1);
}

}  // namespace
}  // namespace Vell::Testing
