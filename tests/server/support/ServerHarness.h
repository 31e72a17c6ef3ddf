#pragma once
// A vell-server in the test process: the service on a database of the
// chosen kind, served over loopback HTTP on its own thread, with a clock the
// test steps. Requests go through a real HTTP client.
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "backend/BackendTypes.h"
#include "support/TempFolder.h"
#include "server/BackendService.h"
#include "server/HttpServer.h"
#include "server/SqlDatabase.h"

namespace Vell::Testing {

enum class StoreKind { Sqlite, Postgres };
std::string StoreKindName(StoreKind kind);

// A fresh, empty database address of that kind; empty (with the reason in
// skipReason) when it cannot be had.
std::string NewDatabaseAddress(StoreKind kind, std::string& skipReason);

struct HttpResult {
    int Status = 0;
    Backend::Json Body;
    std::string Text;
    bool HasError() const { return Body.is_object() && Body.contains("error"); }
    std::string ErrorCode() const;
};

class ServerHarness {
public:
    ServerHarness(const std::string& dbAddress, Server::ServiceOptions options = {});
    ~ServerHarness();

    int Port() const { return _port; }
    Server::BackendService& Service() { return *_service; }
    Server::ISqlDatabase& Database() { return *_db; }
    void AdvanceClock(std::int64_t seconds) { _now += seconds; }

    HttpResult Post(const std::string& path, const std::string& body, const std::string& token = "",
                    const std::string& idempotencyKey = "");
    HttpResult Get(const std::string& path, const std::string& token = "");
    // Registers (or logs in) and returns the token.
    std::string Register(const std::string& name, const std::string& password);
    HttpResult Event(const std::string& token, const Backend::LogEventRequest& event, const std::string& key = "");

private:
    std::unique_ptr<Server::ISqlDatabase> _db;
    std::unique_ptr<Server::BackendService> _service;
    std::unique_ptr<Server::HttpServer> _http;
    std::thread _thread;
    std::atomic<std::int64_t> _now{1'800'000'000};
    int _port = 0;
};

}  // namespace Vell::Testing
