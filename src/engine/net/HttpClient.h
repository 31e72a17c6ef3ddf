#pragma once
// An HTTP client on libcurl whose transfers run on a worker thread of its
// own and whose results come back on the owner's thread.
//
// Contract:
// - Send may be called from the owner's thread at any time; requests are
//   carried out one after another, in the order they were sent (one reused
//   connection, kept alive).
// - A callback never runs on the worker: finished requests wait in a queue
//   until the owner calls DeliverCompleted (once per frame, from the main
//   thread), which runs their callbacks in completion order. A callback may
//   call Send again.
// - Every request ends: with the server's status and body, or with Status 0
//   and an Error text (no connection, time-out, a response over the size
//   limit).
// - Destruction stops the worker after the transfer under way; callbacks
//   not yet delivered are dropped.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Vell::Engine::Net {

struct HttpRequest {
    std::string Method = "GET";
    std::string Url;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    long TimeoutMs = 10000;
    std::size_t MaxResponseBytes = 1 << 20;
};

struct HttpResponse {
    int Status = 0;  // 0 when no HTTP answer came
    std::string Body;
    std::string Error;
    bool TransportFailed() const { return Status == 0; }
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void Send(HttpRequest request, Callback onDone);
    // Runs the callbacks of the finished requests; returns how many ran.
    std::size_t DeliverCompleted();
    // Blocks until a finished request waits for delivery or timeoutMs pass;
    // for tools and tests that have no frame loop.
    bool WaitForCompleted(int timeoutMs);
    // Requests sent and not yet delivered.
    std::size_t Outstanding() const;
    // Blocks until every request sent so far has finished (its callback then
    // waits for DeliverCompleted) or timeoutMs pass; true when all finished.
    // Headless runs call it each frame so that replies keep pace with their
    // game clock, which runs far ahead of real time.
    bool WaitForAllFinished(int timeoutMs);

private:
    struct Job {
        HttpRequest Request;
        Callback OnDone;
    };
    struct Done {
        HttpResponse Response;
        Callback OnDone;
    };
    void Work();

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _completed;
    std::deque<Job> _jobs;
    std::deque<Done> _done;
    std::size_t _outstanding = 0;
    bool _stopping = false;
    std::thread _worker;
};

}  // namespace Vell::Engine::Net
