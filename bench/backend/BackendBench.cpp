// vell-bench-backend: request rates of vell-server on SQLite over loopback,
// against a bare cpp-httplib endpoint under the same client load; the
// Argon2id log-in rate; and (--soak N) N durable events through the client's
// outbox with the server process killed every 1,000.
#include <httplib.h>
#include <signal.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "backend/HttpBackendClient.h"
#include "server/BackendService.h"
#include "server/HttpServer.h"
#include "server/SqlDatabase.h"

namespace {

using namespace Vell;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Holds the outcome of one Drive call. Rps covers the whole run, from before the first thread
// starts until the last one is joined, and P99Ms is taken over the requests of all threads
// together.
struct Load {
    double Rps = 0;
    double P99Ms = 0;
};

// `threads` clients, each on one kept-alive connection, each sending
// `perThread` requests made by body(threadIndex, i) with headers(threadIndex).
Load Drive(int port, int threads, int perThread, const std::string& path,
           const std::function<httplib::Headers(int)>& headers, const std::function<std::string(int, int)>& body) {
    // Each worker appends only to its own inner vector, so no lock is needed. The outer vector
    // gets its full size here because growing it later would move the inner ones under running
    // threads.
    std::vector<std::vector<double>> latencies(threads);
    std::atomic<int> failures{0};
    const auto start = Clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is copied because the loop changes it while workers run. The rest is captured by
        // reference, which holds because every worker is joined before Drive returns. headers and
        // body are called from several threads at once, so they must not change shared state.
        workers.emplace_back([&, t] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            // Without this, small writes may be held back by Nagle's algorithm, and that wait
            // would swamp the latencies.
            client.set_tcp_nodelay(true);
            const auto h = headers(t);
            for (int i = 0; i < perThread; ++i) {
                const auto begin = Clock::now();
                // The body is built inside the timed span, so its JSON cost counts in both the
                // server's and the bare endpoint's figures.
                auto result = client.Post(path.c_str(), h, body(t, i), "application/json");
                latencies[t].push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
                // An empty result means that no response arrived. A failed request keeps its
                // latency sample and still counts towards Rps.
                if (!result || result->status != 200) ++failures;
            }
        });
    }
    for (auto& worker : workers) worker.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    if (failures) std::cerr << "vell-bench-backend: " << failures << " requests failed\n";
    // With 16,000 samples the index is 15,840. With 40 it is 39, the slowest one. Integer division
    // keeps the index below the size for any non-empty list.
    return {static_cast<double>(all.size()) / seconds, all.empty() ? 0 : all[all.size() * 99 / 100]};
}

std::string Token(int port, const std::string& name, const std::string& password) {
    httplib::Client client("127.0.0.1", port);
    auto result = client.Post("/v1/authenticate", Backend::Json{{"userName", name}, {"password", password}}.dump(),
                              "application/json");
    if (!result || result->status != 200) throw std::runtime_error("log-in failed");
    return Backend::Json::parse(result->body)["authToken"];
}

// Runs vell-server's service inside this process, so server and clients share the same cores. The
// bare server starts only after the first has stopped, so that neither takes time from the other's
// measurement.
int Rates(const fs::path& folder, int threads, int perThread) {
    auto db = Server::OpenDatabase((folder / "bench.sqlite").string());
    Server::ServiceOptions options;
    // All client threads come from the one loopback address, so a limit kept per address would
    // apply to them together. 1 << 30 is 1,073,741,824, out of reach for this load.
    options.AddressFailureLimit = 1 << 30;
    Server::BackendService service(*db, options);
    Server::HttpServer http(service);
    // Port 0 lets the system pick a free port, and the clients need the returned number.
    const int port = http.Bind("127.0.0.1", 0);
    std::thread serving([&] { http.Run(); });
    const std::string password = "bench-password-1";
    std::vector<std::string> tokens;
    // One user and one token per client thread. tokens is indexed by thread number and must be
    // complete before Drive starts, since the workers read it without a lock.
    for (int t = 0; t < threads; ++t) {
        service.AddUser("learner" + std::to_string(t), password);
        tokens.push_back(Token(port, "learner" + std::to_string(t), password));
    }
    auto auth = [&](int t) { return httplib::Headers{{"Authorization", "Bearer " + tokens[t]}}; };
    // The value cycles through 0 to 100: request 100 sends 100, request 101 sends 0 again. The
    // thread index is ignored because the token already tells the users apart.
    auto progress = [](int, int i) {
        Backend::LogEventRequest event(Backend::EventKeys::ProgressUpdate);
        event.SetEventAttribute("PATH", "overallPercentageComplete").SetEventAttribute("VAL", i % 101);
        return Backend::ToJson(event).dump();
    };
    // A tenth of the load, 200 requests per thread by default, with its result thrown away. Below
    // 10 requests per thread the division gives 0 and there is no warm-up.
    Drive(port, threads, perThread / 10, "/v1/event", auth, progress);  // warm-up
    const Load updates = Drive(port, threads, perThread, "/v1/event", auth, progress);

    // Log-ins are far slower than events because of the password hash, so at most 4 threads send
    // 10 each, 40 in all.
    const int loginThreads = std::min(threads, 4);
    const Load logins = Drive(port, loginThreads, 10, "/v1/authenticate", [](int) { return httplib::Headers{}; },
                              [&](int t, int) {
                                  return Backend::Json{{"userName", "learner" + std::to_string(t)}, {"password", password}}
                                      .dump();
                              });
    // Stop has to come before join, which waits for Run to return.
    http.Stop();
    serving.join();

    httplib::Server bare;
    bare.set_tcp_nodelay(true);
    // Answers on the same path and ignores the token and the event, so the figure shows what HTTP
    // handling and the client load cost by themselves.
    bare.Post("/v1/event", [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
    const int barePort = bare.bind_to_any_port("127.0.0.1");
    std::thread bareServing([&] { bare.listen_after_bind(); });
    Drive(barePort, threads, perThread / 10, "/v1/event", auth, progress);
    const Load bareLoad = Drive(barePort, threads, perThread, "/v1/event", auth, progress);
    bare.stop();
    bareServing.join();

    // The ratio is the service's rate over the bare one: 8,000 against 20,000 requests per second
    // prints 0.4.
    std::cout << "progress_update_rps " << updates.Rps << " req/s\n"
              << "bare_endpoint_rps " << bareLoad.Rps << " req/s\n"
              << "progress_update_ratio " << updates.Rps / bareLoad.Rps << " x\n"
              << "progress_update_p99_ms " << updates.P99Ms << " ms\n"
              << "bare_endpoint_p99_ms " << bareLoad.P99Ms << " ms\n"
              << "login_rps " << logins.Rps << " req/s\n";
    return 0;
}

// The soak: `total` durable events (each a distinct challenge id) through
// the real client and outbox to a vell-server process that is killed with
// SIGKILL after every `killEvery` events recorded, then restarted.
int Soak(const fs::path& folder, const std::string& program, int total, int killEvery) {
    const std::string db = (folder / "soak.sqlite").string();
    const std::string password = "soak-password-1";
    std::string out, err;
    if (Testing::RunProgram({program, "user", "add", "soak", "--db", db}, password + "\n", out, err) != 0) {
        std::cerr << err;
        return 1;
    }
    // 0 only for the first start. start() stores the port the server reports, so each restart asks
    // for the same one and the client's BaseUrl, set once, stays valid.
    int port = 0;
    std::unique_ptr<Testing::ChildProcess> server;
    auto start = [&] {
        // The new process is created before the old object is released, so the caller must have
        // killed and waited for the old server, or it could still hold the port.
        server = std::make_unique<Testing::ChildProcess>(
            std::vector<std::string>{program, "serve", "--db", db, "--listen", "127.0.0.1:" + std::to_string(port)});
        auto line = server->ReadLine();
        port = line ? Testing::ListeningPort(*line) : 0;
        if (port <= 0) throw std::runtime_error("vell-server did not start: " + server->Stderr());
    };
    start();
    Backend::HttpBackendOptions options;
    options.BaseUrl = "http://127.0.0.1:" + std::to_string(port);
    options.DataFolder = folder / "app";
    options.MaxRetrySeconds = 0.5;
    Backend::HttpBackendClient client(options);
    double now = 0;
    // now is a clock of its own: each step adds 0.05 however long the wait took, so 20 steps are
    // one second to the client.
    auto step = [&] {
        client.Transport().WaitForCompleted(20);
        now += 0.05;
        client.Update(now);
    };
    // Tries again until the client is authenticated. The callback writes to done by reference, so
    // the inner loop must not end before the reply has arrived.
    auto logIn = [&] {
        while (!client.IsAuthenticated()) {
            bool done = false;
            client.Authenticate({"soak", password, false}, [&](const Backend::AuthenticationReply&) { done = true; });
            while (!done) step();
        }
    };
    logIn();
    for (int i = 0; i < total; ++i) {
        // With 3,000 events and killEvery 1,000 the kills come before events 1,000 and 2,000.
        // Logged events are counted, so some may still be in the outbox at that moment.
        if (i > 0 && i % killEvery == 0) {
            // SIGKILL cannot be caught, so the server gets no chance to finish or close anything.
            server->Kill(SIGKILL);
            server->Wait();
            start();
        }
        Backend::LogEventRequest event(Backend::EventKeys::ChallengePass, true);
        event.SetEventAttribute("CHALLENGE_ID", "S" + std::to_string(i)).SetEventAttribute("SPEECH_SCORE", 1)
            .SetEventAttribute("TIME_TAKEN", 1);
        client.LogEvent(event, nullptr);
        step();
        if (!client.IsAuthenticated()) logIn();
    }
    // Counting has to wait until the outbox is empty, or events still waiting would show up as
    // lost.
    while (client.OutboxSize() > 0) {
        step();
        if (!client.IsAuthenticated()) logIn();
    }
    // The server must have exited before the counts are read, so that it no longer writes to the
    // database.
    server->Kill(SIGTERM);
    server->Wait();

    auto database = Server::OpenSqlite(db);
    std::int64_t rows = 0, distinct = 0;
    database->Run([&](Server::ISqlConnection& conn) {
        // For 5,000 events, 5,001 rows with 4,999 distinct ids would mean 1 lost and 2 duplicated.
        // The ids run from S0 upwards without repeats, and the database is new for each run.
        auto r = conn.Query("SELECT COUNT(*), COUNT(DISTINCT challenge_id) FROM challenge_results");
        rows = r[0].Int(0);
        distinct = r[0].Int(1);
    });
    std::cout << "lost " << (total - distinct) << " duplicated " << (rows - distinct) << "\n";
    std::cout << "soak_events " << total << " events\n";
    return total == distinct && rows == distinct ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"vell-bench-backend: vell-server request rates on loopback; --soak N sends N durable events with "
                 "the server killed every 1,000"};
    int threads = 8, perThread = 2000, soak = 0, killEvery = 1000;
    std::string program = VELL_SERVER_PROGRAM;
    app.add_option("--threads", threads, "Client threads")->capture_default_str();
    app.add_option("--requests", perThread, "Requests per client thread")->capture_default_str();
    app.add_option("--soak", soak, "Run the soak with this many durable events instead of the rates");
    app.add_option("--kill-every", killEvery, "Events between server kills in the soak")->capture_default_str();
    app.add_option("--server", program, "The vell-server program for the soak")->capture_default_str();
    // On --help or a bad option this macro returns from main, before the temporary folder exists.
    CLI11_PARSE(app, argc, argv);

    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/vell-bench-backend-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path folder = pattern;
    // Stays 1 when an exception ends the run, so the exit status reports the failure.
    int status = 1;
    try {
        status = soak > 0 ? Soak(folder, program, soak, killEvery) : Rates(folder, threads, perThread);
    } catch (const std::exception& error) {
        std::cerr << "vell-bench-backend: " << error.what() << '\n';
    }
    // With an error code, a failed clean-up neither throws nor changes the status.
    std::error_code ec;
    fs::remove_all(folder, ec);
    return status;
}
