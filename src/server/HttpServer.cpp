/*
 * Puts BackendService behind cpp-httplib. The constructor installs the size check, the routes and
 * the error replies; a routed request is copied into a ServiceRequest, answered by _service.Handle
 * and written back as JSON. Run and Stop share _running and _stopRequested under _mutex, which
 * settles which of the two came first.
 */
#include "server/HttpServer.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>

#include "server/FeedbackService.h"
#include "server/ServiceErrors.h"

namespace Vell::Server {

HttpServer::HttpServer(BackendService& service, std::size_t maxBodyBytes)
    : _service(service), _server(std::make_unique<httplib::Server>()) {
    // Reports carry pictures: their routes take larger bodies; every other
    // route is refused early, by its declared length, above maxBodyBytes.
    _server->set_payload_max_length(std::max(maxBodyBytes, MaxReportBodyBytes));
    // The limit is captured by value because this handler outlives the constructor. With a limit
    // of 1000, a declared length of 1000 passes and 1001 gets the 413. A request without
    // Content-Length, such as a plain GET, leaves declared at 0 and goes on to routing.
    _server->set_pre_routing_handler([maxBodyBytes](const httplib::Request& req, httplib::Response& res) {
        const std::string length = req.get_header_value("Content-Length");
        std::size_t declared = 0;
        std::from_chars(length.data(), length.data() + length.size(), declared);
        if (IsFeedbackPath(req.path) || declared <= maxBodyBytes) return httplib::Server::HandlerResponse::Unhandled;
        Backend::Json body = Backend::Json::object();
        body["@class"] = ".ErrorResponse";
        body["error"] = ErrorObject("BODY_TOO_LARGE", "the request body is larger than the service accepts");
        res.status = 413;
        res.set_content(body.dump(), "application/json");
        return httplib::Server::HandlerResponse::Handled;
    });
    _server->set_tcp_nodelay(true);  // small replies must not wait for the peer's delayed ACK
    _server->set_read_timeout(10, 0);
    _server->set_write_timeout(10, 0);
    // The library calls this from its worker threads, so _service.Handle has to cope with
    // concurrent calls. An absent header arrives as an empty string.
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        ServiceRequest request;
        request.Method = req.method;
        request.Path = req.path;
        request.Body = req.body;
        request.Authorization = req.get_header_value("Authorization");
        request.IdempotencyKey = req.get_header_value("Idempotency-Key");
        request.ContentType = req.get_header_value("Content-Type");
        request.RemoteAddress = req.remote_addr;
        ServiceResponse response = _service.Handle(request);
        res.status = response.Status;
        res.set_content(response.Body, "application/json");
    };
    for (const char* path : {"/v1/register", "/v1/authenticate", "/v1/event"}) _server->Post(path, handle);
    for (const char* path : {"/v1/account", "/v1/teams", "/v1/ping"}) _server->Get(path, handle);
    for (const char* path : {"/v1/reports", "/v1/reports/ping", "/v1/analytics"}) _server->Post(path, handle);
    // The pattern must match the whole path: GET /v1/reports/3fa9 is routed, while GET
    // /v1/reports/ping is not, since "p" is no hex digit, and ends as a 404.
    for (const char* path : {"/v1/reports", R"(/v1/reports/([0-9a-f]+))"}) _server->Get(path, handle);
    // Failures decided by the HTTP layer itself (an oversized body, an
    // unknown path) also answer with the service's error shape.
    _server->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // The library also comes here for error statuses set by the handlers above; their bodies
        // are already written and must be kept.
        if (!res.body.empty()) return;
        std::string code = res.status == 413 ? "BODY_TOO_LARGE" : res.status == 404 ? "UNKNOWN_REQUEST" : "BAD_REQUEST";
        Backend::Json body = Backend::Json::object();
        body["@class"] = ".ErrorResponse";
        body["error"] = ErrorObject(code, "the request was refused (HTTP " + std::to_string(res.status) + ")");
        res.set_content(body.dump(), "application/json");
    });
}

HttpServer::~HttpServer() { Stop(); }

int HttpServer::Bind(const std::string& host, int port) {
    if (port == 0) return _server->bind_to_any_port(host);
    return _server->bind_to_port(host, port) ? port : -1;
}

void HttpServer::Run() {
    {
        std::lock_guard lock(_mutex);
        // Tested under the same lock that sets _running, so either Run sees the request and
        // returns, or Stop sees _running and waits. Nothing clears _stopRequested, so a stopped
        // server cannot be run again.
        if (_stopRequested) return;
        _running = true;
    }
    _server->listen_after_bind();
    {
        std::lock_guard lock(_mutex);
        _running = false;
    }
    _stopped.notify_all();
}

void HttpServer::Stop() {
    std::unique_lock lock(_mutex);
    _stopRequested = true;
    // The library ignores a stop that comes before its loop has started, so
    // it is asked again until Run has returned.
    while (_running) {
        _server->stop();
        // Waiting gives up _mutex, which Run needs in order to clear _running.
        _stopped.wait_for(lock, std::chrono::milliseconds(10), [this] { return !_running; });
    }
}

bool SplitListenAddress(const std::string& address, std::string& host, int& port) {
    // The last colon splits, so "[::1]:8080" gives host "[::1]" and port 8080. "host:80x" fails
    // because parsing stops before the end, and "host:70000" fails the range test; host and port
    // may already be overwritten when the result is false.
    const auto colon = address.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = address.substr(0, colon);
    const char* begin = address.data() + colon + 1;
    const char* end = address.data() + address.size();
    auto [ptr, error] = std::from_chars(begin, end, port);
    return error == std::errc() && ptr == end && begin != end && port >= 0 && port <= 65535;
}

}  // namespace Vell::Server
