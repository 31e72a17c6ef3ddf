/*
 * Checks that a server's Run returns after Stop at different points of its life, and that listen
 * addresses split into host and port or are refused. The stop test gives Run its own thread and
 * joins it, so a Run that never ended would hang the test.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <thread>

#include "ServerHarness.h"
#include "server/HttpServer.h"

namespace Vell::Testing {
namespace {

// Stop ends Run whenever it comes: before Run, while Run starts, while it serves.
TEST(HttpServer, StopEndsRunWheneverItComes) {
    std::string reason;
    auto db = Server::OpenDatabase(NewDatabaseAddress(StoreKind::Sqlite, reason));
    Server::BackendService service(*db);
    enum class When { BeforeRun, AsRunStarts, WhileServing };
    for (When when : {When::BeforeRun, When::AsRunStarts, When::WhileServing}) {
        Server::HttpServer server(service);
        // Port 0 lets the system pick a free port, and Bind returns the one chosen.
        const int port = server.Bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        // This round calls Stop twice, here and below, so a repeated Stop has to be accepted.
        if (when == When::BeforeRun) server.Stop();
        std::thread running([&] { server.Run(); });
        if (when == When::WhileServing) {
            httplib::Client client("127.0.0.1", port);
            auto ping = client.Get("/v1/ping");
            ASSERT_TRUE(ping);
            EXPECT_EQ(ping->status, 200);
        }
        server.Stop();
        running.join();  // returns: Run has ended
    }
}

TEST(ListenAddress, SplitsHostAndPort) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    // Port 0 is accepted, 99999 exceeds 65535, and 8x has text after the number.
    const Case cases[] = {{"127.0.0.1:0", true, "127.0.0.1", 0}, {"0.0.0.0:8080", true, "0.0.0.0", 8080},
                          {"localhost", false, "", 0},         {":80", false, "", 0},
                          {"h:99999", false, "", 0},           {"h:8x", false, "", 0},
                          {"h:", false, "", 0}};
    for (const auto& c : cases) {
        std::string host;
        int port = -1;
        EXPECT_EQ(Server::SplitListenAddress(c.text, host, port), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}

}  // namespace
}  // namespace Vell::Testing
