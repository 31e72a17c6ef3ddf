/*
 * Carries out HTTP requests one by one on a worker thread. Send queues a request, Work passes it
 * to Perform with a curl handle that lives as long as the thread, and the response waits in _done
 * until DeliverCompleted runs its callback on the calling thread. _mutex guards the queues, the
 * stop flag and the count of undelivered requests; it is not held during transfers or callbacks.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <memory>

namespace Vell::Engine::Net {
namespace {

struct Sink {
    std::string Body;
    std::size_t Limit = 0;
    bool Overflow = false;
};

std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const std::size_t bytes = size * count;
    // Checked before appending, so Body never grows past Limit; a response of exactly Limit bytes
    // is accepted.
    if (sink->Body.size() + bytes > sink->Limit) {
        sink->Overflow = true;
        return 0;  // aborts the transfer
    }
    sink->Body.append(data, bytes);
    return bytes;
}

// Error statuses are not failures here: a 404 comes back with Status 404 and its body. Redirects
// are not followed, so a 302 is returned as it is.
HttpResponse Perform(CURL* curl, const HttpRequest& request) {
    curl_easy_reset(curl);
    Sink sink;
    sink.Limit = request.MaxResponseBytes;
    curl_easy_setopt(curl, CURLOPT_URL, request.Url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.TimeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.TimeoutMs);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    if (request.Method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying, so the request must outlive the transfer. It
        // is set even for an empty body, as libcurl would otherwise try to read the data through
        // its read callback.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.Body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
    } else if (request.Method != "GET") {
        // Replaces just the method name. For a PUT with a body, the fields below make libcurl send
        // it as it would a POST, but under the name PUT.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.Method.c_str());
        if (!request.Body.empty()) {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.Body.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
        }
    }
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.Headers) headers = curl_slist_append(headers, (name + ": " + value).c_str());
    headers = curl_slist_append(headers, "Expect:");  // no 100-continue round trip
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    const CURLcode code = curl_easy_perform(curl);
    // The handle refers to this list during the transfer, so it can be freed only afterwards.
    curl_slist_free_all(headers);
    HttpResponse response;
    // Status stays 0 and any partial body is dropped, even when the server had begun to answer.
    if (code != CURLE_OK) {
        response.Error = sink.Overflow ? "the response is larger than " + std::to_string(request.MaxResponseBytes) +
                                             " bytes"
                                       : std::string(curl_easy_strerror(code));
        return response;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.Status = static_cast<int>(status);
    response.Body = std::move(sink.Body);
    return response;
}

}  // namespace

HttpClient::HttpClient() {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
    _worker = std::thread([this] { Work(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    // The running transfer is not aborted, so this can block for as long as that request's
    // TimeoutMs allows.
    _worker.join();
}

void HttpClient::Send(HttpRequest request, Callback onDone) {
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back({std::move(request), std::move(onDone)});
        ++_outstanding;
    }
    _wake.notify_one();
}

std::size_t HttpClient::DeliverCompleted() {
    std::deque<Done> done;
    {
        std::lock_guard lock(_mutex);
        if (_done.empty()) return 0;
        done.swap(_done);
        // Lowered before the callbacks run, so a request sent from inside one is counted afresh
        // and Outstanding leaves out the batch being delivered.
        _outstanding -= done.size();
    }
    for (auto& item : done) {
        if (item.OnDone) item.OnDone(item.Response);
    }
    return done.size();
}

bool HttpClient::WaitForCompleted(int timeoutMs) {
    std::unique_lock lock(_mutex);
    // Returns at once when a result is already waiting; with nothing sent it waits the full time
    // and answers false.
    return _completed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !_done.empty(); });
}

bool HttpClient::WaitForAllFinished(int timeoutMs) {
    std::unique_lock lock(_mutex);
    return _completed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [this] { return _done.size() >= _outstanding; });
}

std::size_t HttpClient::Outstanding() const {
    std::lock_guard lock(_mutex);
    return _outstanding;
}

void HttpClient::Work() {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            // Requests still queued are dropped here without a response.
            if (_stopping) return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        HttpResponse response;
        if (curl) {
            response = Perform(curl.get(), job.Request);
        } else {
            response.Error = "libcurl could not be initialised";
        }
        {
            std::lock_guard lock(_mutex);
            _done.push_back({std::move(response), std::move(job.OnDone)});
        }
        _completed.notify_all();
    }
}

}  // namespace Vell::Engine::Net
