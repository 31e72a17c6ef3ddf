/*
 * Starts the service on its database and HTTP server, then points a client at the port obtained.
 */
#include "backend/EmbeddedBackend.h"

#include <stdexcept>

#include "server/BackendService.h"
#include "server/HttpServer.h"
#include "server/SqlDatabase.h"

namespace Vell::Backend {

EmbeddedBackend::EmbeddedBackend(const std::filesystem::path& dataFolder) {
    std::filesystem::create_directories(dataFolder);
    _db = Server::OpenDatabase((dataFolder / "backend.sqlite").string());
    _service = std::make_unique<Server::BackendService>(*_db);
    _http = std::make_unique<Server::HttpServer>(*_service);
    // Port 0 lets the system pick a free port, which BaseUrl needs below.
    _port = _http->Bind("127.0.0.1", 0);
    if (_port <= 0) throw std::runtime_error("the embedded backend cannot bind a loopback port");
    _thread = std::thread([this] { _http->Run(); });
    HttpBackendOptions options;
    options.BaseUrl = "http://127.0.0.1:" + std::to_string(_port);
    options.DataFolder = dataFolder;
    _client = std::make_unique<HttpBackendClient>(std::move(options));
}

EmbeddedBackend::~EmbeddedBackend() {
    // The client goes while its server still runs; Stop precedes join, which waits for Run to
    // return.
    _client.reset();
    _http->Stop();
    _thread.join();
}

}  // namespace Vell::Backend
