#pragma once
// The service over HTTP (cpp-httplib). TLS is left to a reverse proxy.
//
// Lifetime: Bind, then Run on one thread; Run blocks until Stop. Stop may be
// called from any thread at any time: before Run (Run then returns at
// once), while Run starts or serves (Stop returns once Run has returned), or
// after. Connections made between Bind and Run wait in the listen queue.
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "server/BackendService.h"

namespace httplib {
class Server;
}

namespace Vell::Server {

class HttpServer {
public:
    HttpServer(BackendService& service, std::size_t maxBodyBytes = ServiceOptions{}.MaxBodyBytes);
    ~HttpServer();

    // Binds host:port (port 0 picks a free one) and returns the bound port,
    // or -1 when the address cannot be bound.
    int Bind(const std::string& host, int port);
    void Run();
    // Also serves the files of root under /content/ (StaticContent.h); before Run.
    void ServeStaticContent(const std::filesystem::path& root);
    void Stop();

private:
    BackendService& _service;
    std::unique_ptr<httplib::Server> _server;
    std::mutex _mutex;
    std::condition_variable _stopped;
    bool _running = false;
    bool _stopRequested = false;
};

// Splits "HOST:PORT"; false when it is not of that form.
bool SplitListenAddress(const std::string& address, std::string& host, int& port);

}  // namespace Vell::Server
