#pragma once
// The backend run inside the app: the vell-server service on an SQLite file
// in the data folder, served on a loopback port of its own, and reached by
// the same HttpBackendClient as a remote server. Needs no server of its own.
//
// Lifetime: the server thread starts with the object and stops with it;
// the contract of HttpBackendClient holds unchanged (Update once per frame).
#include <filesystem>
#include <memory>
#include <thread>

#include "backend/HttpBackendClient.h"

namespace Vell::Server {
class ISqlDatabase;
class BackendService;
class HttpServer;
}  // namespace Vell::Server

namespace Vell::Backend {

class EmbeddedBackend final : public IBackendClient {
public:
    // The database is "backend.sqlite" and the outbox "outbox.sqlite" in dataFolder.
    explicit EmbeddedBackend(const std::filesystem::path& dataFolder);
    ~EmbeddedBackend() override;

    void Authenticate(const AuthenticationRequest& r, ReplyHandler<AuthenticationReply> h) override { _client->Authenticate(r, std::move(h)); }
    void AccountDetails(const AccountDetailsRequest& r, ReplyHandler<AccountDetailsReply> h) override { _client->AccountDetails(r, std::move(h)); }
    void GetMyTeams(const GetMyTeamsRequest& r, ReplyHandler<GetMyTeamsReply> h) override { _client->GetMyTeams(r, std::move(h)); }
    void LogEvent(const LogEventRequest& r, ReplyHandler<LogEventReply> h) override { _client->LogEvent(r, std::move(h)); }
    bool IsAvailable() const override { return _client->IsAvailable(); }
    bool IsAuthenticated() const override { return _client->IsAuthenticated(); }
    void Connect() override { _client->Connect(); }
    void Disconnect() override { _client->Disconnect(); }
    Engine::Rx::Subscription AddAvailabilityHandler(AvailabilityHandler handler) override {
        return _client->AddAvailabilityHandler(std::move(handler));
    }

    void Update(double nowSeconds) { _client->Update(nowSeconds); }
    bool WaitForReplies(int timeoutMs) { return _client->WaitForReplies(timeoutMs); }
    HttpBackendClient& Client() { return *_client; }
    // Accounts are made here (or with "vell-server user add --db" on the same file).
    Server::BackendService& Service() { return *_service; }
    int Port() const { return _port; }

private:
    std::unique_ptr<Server::ISqlDatabase> _db;
    std::unique_ptr<Server::BackendService> _service;
    std::unique_ptr<Server::HttpServer> _http;
    std::thread _thread;
    int _port = 0;
    std::unique_ptr<HttpBackendClient> _client;
};

}  // namespace Vell::Backend
