/*
 * Runs the HTTP client against a real server on the loopback address, so requests pass through
 * actual sockets. A test sends requests with callbacks, waits until the client has something
 * completed, then delivers it on its own thread; callbacks run inside that delivery and append to
 * a local vector, which therefore needs no lock. The server listens on a thread of its own and can
 * hold one route open to provoke a time-out. Other tests cover sending from within a callback,
 * failures reported as status zero, and destroying a client with a response still undelivered.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/net/HttpClient.h"

namespace Vell::Engine::Net {
namespace {

// A loopback server: "/echo" answers with the method, the "X-Tag" header and
// the body; "/big" with 4 KiB; "/hold" waits until Release.
class LoopbackServer {
public:
    // Routes are registered before the thread starts listening. Binding happens on the calling
    // thread, so Port is known before the probe or any test builds a URL from it.
    LoopbackServer() {
        _server.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("GET " + req.get_header_value("X-Tag"), "text/plain");
        });
        _server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // Differs from the default 200, so a test can tell that the status was carried over
            // and not assumed.
            res.status = 201;
            res.set_content("POST " + req.get_header_value("X-Tag") + " " + req.body, "text/plain");
        });
        _server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'x'), "text/plain");
        });
        _server.Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(_mutex);
            // The predicate covers a Release that came before the request as well as spurious
            // wake-ups; in the first case the handler answers without waiting.
            _release.wait(lock, [this] { return _released; });
            res.set_content("late", "text/plain");
        });
        Port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        httplib::Client probe("127.0.0.1", Port);
        probe.Get("/echo");  // serving from here on
    }
    // Release comes first because stopping the server does not interrupt a handler: one still
    // waiting in "/hold" would keep the listening thread from ending, and the join would hang.
    ~LoopbackServer() {
        Release();
        _server.stop();
        _thread.join();
    }
    void Release() {
        {
            // The flag is set under the mutex so that a handler between checking it and going to
            // sleep cannot miss the notification. It is not reset, so later "/hold" requests
            // answer at once.
            std::lock_guard lock(_mutex);
            _released = true;
        }
        _release.notify_all();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(Port) + path; }
    int Port = 0;

private:
    httplib::Server _server;
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _release;
    bool _released = false;
};

// Delivers until `count` callbacks ran, waiting on the client's queue.
void DeliverUntil(HttpClient& client, const std::vector<HttpResponse>& seen, std::size_t count) {
    // Gives up after 200 rounds instead of hanging, and reports nothing when it does, so callers
    // must check the size of `seen` themselves.
    for (int round = 0; round < 200 && seen.size() < count; ++round) {
        client.WaitForCompleted(100);
        client.DeliverCompleted();
    }
}

TEST(HttpClient, CallbacksRunOnlyWhenTheOwnerDeliversThemInOrder) {
    LoopbackServer server;
    HttpClient client;
    std::vector<HttpResponse> seen;
    HttpRequest get;
    get.Url = server.Url("/echo");
    get.Headers = {{"X-Tag", "one"}};
    HttpRequest post;
    post.Method = "POST";
    post.Url = server.Url("/echo");
    post.Headers = {{"X-Tag", "two"}};
    post.Body = "{\"a\": 1}";
    client.Send(get, [&](const HttpResponse& r) { seen.push_back(r); });
    client.Send(post, [&](const HttpResponse& r) { seen.push_back(r); });
    // Counts requests whose callback has not run yet, so it falls to zero after delivery and not
    // merely when the responses have arrived.
    EXPECT_EQ(client.Outstanding(), 2u);

    ASSERT_TRUE(client.WaitForCompleted(10000));
    EXPECT_TRUE(seen.empty());  // finished, but not delivered yet
    DeliverUntil(client, seen, 2);
    ASSERT_EQ(seen.size(), 2u);
    // The GET was sent first and must be delivered first; the method, tag and body echoed back
    // show that the two requests were not mixed up.
    EXPECT_EQ(seen[0].Status, 200);
    EXPECT_EQ(seen[0].Body, "GET one");
    EXPECT_EQ(seen[1].Status, 201);
    EXPECT_EQ(seen[1].Body, "POST two {\"a\": 1}");
    EXPECT_EQ(client.Outstanding(), 0u);
}

TEST(HttpClient, ACallbackMaySendAgain) {
    LoopbackServer server;
    HttpClient client;
    std::vector<HttpResponse> seen;
    HttpRequest get;
    get.Url = server.Url("/echo");
    // The second Send happens while the client is delivering, so delivery has to cope with its
    // queue being added to. `get` is captured by reference and sent again unchanged.
    client.Send(get, [&](const HttpResponse& first) {
        seen.push_back(first);
        client.Send(get, [&](const HttpResponse& second) { seen.push_back(second); });
    });
    DeliverUntil(client, seen, 2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].Status, 200);
}

TEST(HttpClient, FailuresEndWithStatusZeroAndAReason) {
    LoopbackServer server;
    int closedPort = 0;
    {
        // Borrows a free port and closes it again at the end of the block, which leaves a port
        // number that should refuse connections.
        LoopbackServer gone;
        closedPort = gone.Port;
    }
    struct Case {
        const char* name;
        std::string url;
        long timeoutMs;
        std::size_t limit;
        std::string reason;
    };
    // The 4096-byte body of "/big" exceeds the 1024 limit, and "/hold" outlasts its 200 ms. The
    // other limits are generous, so each case fails for one cause.
    const Case cases[] = {
        {"refused", "http://127.0.0.1:" + std::to_string(closedPort) + "/echo", 5000, 1 << 20, ""},
        {"too large", server.Url("/big"), 5000, 1024, "larger than 1024 bytes"},
        {"time-out", server.Url("/hold"), 200, 1 << 20, "imeout"},
    };
    HttpClient client;
    for (const auto& c : cases) {
        std::vector<HttpResponse> seen;
        HttpRequest request;
        request.Url = c.url;
        request.TimeoutMs = c.timeoutMs;
        request.MaxResponseBytes = c.limit;
        client.Send(request, [&](const HttpResponse& r) { seen.push_back(r); });
        DeliverUntil(client, seen, 1);
        ASSERT_EQ(seen.size(), 1u) << c.name;
        EXPECT_TRUE(seen[0].TransportFailed()) << c.name;
        EXPECT_FALSE(seen[0].Error.empty()) << c.name;
        // The reason is a fragment of the message; "imeout" leaves out the first letter to match
        // either capitalisation.
        EXPECT_NE(seen[0].Error.find(c.reason), std::string::npos) << c.name << ": " << seen[0].Error;
    }
    // Lets the handler go that is still waiting after its client timed out.
    server.Release();
}

TEST(HttpClient, DestructionDropsUndeliveredCallbacks) {
    LoopbackServer server;
    bool ran = false;
    {
        HttpClient client;
        HttpRequest get;
        get.Url = server.Url("/echo");
        client.Send(get, [&](const HttpResponse&) { ran = true; });
        // Makes sure the response has finished, so the block ends with a callback ready to run and
        // not with a request still under way.
        ASSERT_TRUE(client.WaitForCompleted(10000));
    }
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace Vell::Engine::Net
