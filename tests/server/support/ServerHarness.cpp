/*
 * Runs the real service and HTTP server inside the test process and talks to them over loopback.
 * The constructor builds database, service and server in that order, each on top of the one
 * before, then starts the server thread and pings it. Post and Get turn replies into HttpResult,
 * and Register and Event are built on Post. The test's thread and the server's thread share the
 * clock _now, which is why it is atomic.
 */
#include "ServerHarness.h"

#include <httplib.h>
#include <unistd.h>

#include <random>
#include <stdexcept>

#include "PostgresCluster.h"

namespace Vell::Testing {

std::string StoreKindName(StoreKind kind) { return kind == StoreKind::Sqlite ? "Sqlite" : "Postgres"; }

std::string NewDatabaseAddress(StoreKind kind, std::string& skipReason) {
    if (kind == StoreKind::Postgres) {
        PostgresCluster* cluster = PostgresCluster::Get();
        if (!cluster) {
            skipReason = PostgresCluster::Reason();
            return {};
        }
        return cluster->NewDatabase();
    }
    // Kept for the life of the test program; each file is fresh.
    static TempFolder folder;
    static int next = 0;
    // The counter gives db1.sqlite, db2.sqlite and so on, so no two calls share a file.
    return (folder.Path() / ("db" + std::to_string(++next) + ".sqlite")).string();
}

std::string HttpResult::ErrorCode() const {
    if (!HasError()) return {};
    const auto& error = Body["error"];
    // "?" stands for an error without a code, which keeps it apart from the empty string for no
    // error.
    return error.is_object() && error.contains("code") ? error["code"].get<std::string>() : std::string("?");
}

ServerHarness::ServerHarness(const std::string& dbAddress, Server::ServiceOptions options) {
    _db = Server::OpenDatabase(dbAddress);
    // The service's time moves only through AdvanceClock. The lambda holds this, so the service
    // must not outlive the harness.
    options.Now = [this] { return _now.load(); };
    // Read before options is moved into the service on the next line.
    const std::size_t maxBody = options.MaxBodyBytes;
    _service = std::make_unique<Server::BackendService>(*_db, std::move(options));
    _http = std::make_unique<Server::HttpServer>(*_service, maxBody);
    _port = _http->Bind("127.0.0.1", 0);
    if (_port <= 0) throw std::runtime_error("cannot bind a loopback port");
    _thread = std::thread([this] { _http->Run(); });
    if (Get("/v1/ping").Status != 200) throw std::runtime_error("the test server does not answer");
}

ServerHarness::~ServerHarness() {
    // Stop must come before join, which waits for Run to return. Only then are the members
    // destroyed, in reverse order: server, service, database.
    _http->Stop();
    _thread.join();
}

namespace {
HttpResult ToResult(const httplib::Result& result) {
    HttpResult out;
    // No reply at all leaves Status at 0, which no HTTP answer has.
    if (!result) return out;
    out.Status = result->status;
    out.Text = result->body;
    // The false argument turns off exceptions: text that is not JSON gives a discarded value, for
    // which HasError is false, while Text still holds the reply.
    out.Body = Backend::Json::parse(result->body, nullptr, false);
    return out;
}
}  // namespace

HttpResult ServerHarness::Post(const std::string& path, const std::string& body, const std::string& token,
                               const std::string& idempotencyKey) {
    httplib::Client client("127.0.0.1", _port);
    client.set_tcp_nodelay(true);
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    if (!idempotencyKey.empty()) headers.emplace("Idempotency-Key", idempotencyKey);
    return ToResult(client.Post(path.c_str(), headers, body, "application/json"));
}

HttpResult ServerHarness::Get(const std::string& path, const std::string& token) {
    httplib::Client client("127.0.0.1", _port);
    client.set_tcp_nodelay(true);
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    return ToResult(client.Get(path.c_str(), headers));
}

std::string ServerHarness::Register(const std::string& name, const std::string& password) {
    Backend::Json body = {{"userName", name}, {"password", password}};
    HttpResult result = Post("/v1/register", body.dump());
    if (result.Status != 200) throw std::runtime_error("register failed: " + result.Text);
    return result.Body["authToken"].get<std::string>();
}

HttpResult ServerHarness::Event(const std::string& token, const Backend::LogEventRequest& event,
                                const std::string& key) {
    return Post("/v1/event", Backend::ToJson(event).dump(), token, key);
}

}  // namespace Vell::Testing
