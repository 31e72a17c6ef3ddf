// Every vell-server request body, on a real (in-memory) SQLite store with one
// account: the first byte picks the route, the second the caller (none, a
// valid session, a forged token), the rest is the body. Every reply is JSON
// with "@class", and a refused request carries an error code.
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "server/BackendService.h"
#include "server/SqlDatabase.h"

namespace {

struct Server {
    std::unique_ptr<Vell::Server::ISqlDatabase> db = Vell::Server::OpenDatabase(":memory:");
    std::unique_ptr<Vell::Server::BackendService> service;
    std::string token;

    Server() {
        Vell::Server::ServiceOptions options;
        options.Now = [] { return std::int64_t{1'800'000'000}; };
        options.Log = [](const std::string&) {};
        // Log-in limits would soon refuse every fuzzed log-in; the fuzzer is one caller.
        options.AccountFailureLimit = 1 << 30;
        options.AddressFailureLimit = 1 << 30;
        service = std::make_unique<Vell::Server::BackendService>(*db, options);
        service->AddUser("fuzz-learner", "fuzz-password-1");
        auto reply = service->Handle({"POST", "/v1/authenticate",
                                      R"({"userName": "fuzz-learner", "password": "fuzz-password-1"})", "", "",
                                      "127.0.0.1"});
        token = nlohmann::json::parse(reply.Body).value("authToken", "");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Vell::Fuzz::QuietProcessSetup();
    static Server server;
    if (size < 2) return 0;
    static const char* const routes[][2] = {
        {"POST", "/v1/register"}, {"POST", "/v1/authenticate"}, {"GET", "/v1/account"}, {"GET", "/v1/teams"},
        {"POST", "/v1/event"},    {"GET", "/v1/ping"},          {"POST", "/v1/ping"},   {"POST", "/v1/nowhere"},
    };
    const auto& route = routes[data[0] % (sizeof routes / sizeof routes[0])];
    Vell::Server::ServiceRequest request;
    request.Method = route[0];
    request.Path = route[1];
    switch (data[1] % 3) {
        case 0: break;
        case 1: request.Authorization = "Bearer " + server.token; break;
        default: request.Authorization = "Bearer " + std::string(Vell::Fuzz::AsText(data + 2, std::min<size_t>(size - 2, 64))); break;
    }
    request.IdempotencyKey = (data[1] & 0x80) ? "fuzz-key" : "";
    request.RemoteAddress = "127.0.0.1";
    request.Body = std::string(Vell::Fuzz::AsText(data + 2, size - 2));
    auto reply = server.service->Handle(request);
    auto body = nlohmann::json::parse(reply.Body, nullptr, false);
    if (body.is_discarded() || !body.contains("@class")) __builtin_trap();
    if (reply.Status >= 400 && !body.contains("error")) __builtin_trap();
    return 0;
}
