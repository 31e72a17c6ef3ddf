/*
 * Runs fetches one at a time on a worker thread and hands the results back to the owner. Each
 * public fetch wraps its work in a closure that Enqueue puts in _jobs; Run takes it out, performs
 * it with the one curl handle and moves the result to _done, where it stays until DeliverCompleted
 * calls its callback. _mutex guards both queues, _stopping and _outstanding, while _curl is used
 * on the worker alone. Text is gathered in memory; files and packages go through DownloadFile,
 * which writes or resumes a part file.
 */
#include "engine/net/ContentFetcher.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <system_error>

namespace Vell::Engine::Net {
namespace {

// State kept across the WriteFile calls of one transfer. The flags tell DownloadFile why a call
// returned 0, since libcurl itself reports just a write error.
struct FileSink {
    std::FILE* file = nullptr;
    const std::filesystem::path* path = nullptr;
    CURL* curl = nullptr;
    std::size_t written = 0;  // including the part resumed from
    std::size_t limit = 0;
    bool resumed = false;
    bool overflow = false;
    bool writeFailed = false;
};

// Opens the file when the first body bytes arrive, because the status that decides between
// appending and starting over is known by then. Returning fewer bytes than were given makes
// libcurl end the transfer.
std::size_t WriteFile(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<FileSink*>(user);
    const std::size_t bytes = size * count;
    if (!sink->file) {
        long status = 0;
        curl_easy_getinfo(sink->curl, CURLINFO_RESPONSE_CODE, &status);
        // A host that ignores the range sends the whole file again.
        const bool append = sink->resumed && status == 206;
        // The old part is about to be truncated, so its bytes no longer count: with 1000 bytes on
        // disk and a 200 answer, counting restarts at 0.
        if (!append) sink->written = 0;
        sink->file = std::fopen(sink->path->c_str(), append ? "ab" : "wb");
        if (!sink->file) {
            sink->writeFailed = true;
            return 0;
        }
    }
    // The limit covers the whole file, resumed part included; a file of exactly limit bytes
    // passes.
    if (sink->written + bytes > sink->limit) {
        sink->overflow = true;
        return 0;
    }
    if (std::fwrite(data, 1, bytes, sink->file) != bytes) {
        sink->writeFailed = true;
        return 0;
    }
    sink->written += bytes;
    return bytes;
}

struct TextSink {
    std::string text;
    std::size_t limit = 0;
    bool overflow = false;
};

std::size_t WriteText(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<TextSink*>(user);
    const std::size_t bytes = size * count;
    if (sink->text.size() + bytes > sink->limit) {
        sink->overflow = true;
        return 0;
    }
    sink->text.append(data, bytes);
    return bytes;
}

// libcurl calls this during a transfer, even while no data arrives. A non-zero answer ends the
// transfer, so the destructor need not wait for a long download.
int AbortWhenStopping(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

void CommonOptions(CURL* curl, const std::string& url, const FetchLimits& limits, char* errorBuffer,
                   const std::atomic<bool>* stopping) {
    // The handle is reused, so options of the previous job, such as a resume offset, must go. Open
    // connections survive the reset.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for time-outs, which do not suit a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.ConnectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.TotalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // libcurl counts whole seconds here and takes 0 as no check at all: 20000 ms gives 20, while
    // 500 ms would divide to 0 and is raised to 1.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, limits.StallTimeoutMs / 1000));
    // Turns a status of 400 or more into CURLE_HTTP_RETURNED_ERROR, so an error page does not pass
    // for content.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // Without this libcurl would not call the progress callback, and a transfer could not be
    // aborted.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &AbortWhenStopping);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, stopping);
    // libcurl does not fill the buffer for every failure; TransferError takes an empty one as the
    // sign to use the generic text.
    errorBuffer[0] = 0;
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
}

std::string TransferError(CURL* curl, CURLcode code, const char* errorBuffer) {
    if (code == CURLE_HTTP_RETURNED_ERROR) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        return "HTTP " + std::to_string(status);
    }
    return errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(code));
}

}  // namespace

std::string ResolveUrl(const std::string& base, const std::string& ref) {
    CURLU* handle = curl_url();
    if (!handle) return {};
    std::string result;
    // The second set resolves ref against the address already in the handle: a base path of
    // /a/list.txt with ref b.ogg gives /a/b.ogg.
    if (curl_url_set(handle, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(handle, CURLUPART_URL, ref.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* full = nullptr;
        if (curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            (std::string(scheme) == "http" || std::string(scheme) == "https") &&
            curl_url_get(handle, CURLUPART_URL, &full, 0) == CURLUE_OK) {
            result = full;
        }
        curl_free(scheme);
        curl_free(full);
    }
    curl_url_cleanup(handle);
    return result;
}

ContentFetcher::ContentFetcher(PackageCache& cache, FetchLimits limits) : _cache(cache), _limits(limits) {
    // The static makes this run once however many fetchers are built, and before this one's worker
    // creates its handle.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
    _worker = std::thread([this] { Run(); });
}

ContentFetcher::~ContentFetcher() {
    {
        // Set under the lock, so the worker cannot test its wait condition, miss the change and
        // then sleep through the notification.
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _abort = true;
    _wake.notify_all();
    _worker.join();
}

void ContentFetcher::Enqueue(std::function<FetchResult()> work, Callback onDone) {
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back({std::move(work), std::move(onDone)});
        ++_outstanding;
    }
    _wake.notify_one();
}

void ContentFetcher::FetchText(std::string url, Callback onDone) {
    Enqueue(
        [this, url = std::move(url)] {
            FetchResult result;
            auto* curl = static_cast<CURL*>(_curl);
            char errorBuffer[CURL_ERROR_SIZE];
            CommonOptions(curl, url, _limits, errorBuffer, &_abort);
            TextSink sink;
            sink.limit = _limits.MaxTextBytes;
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteText);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
            const CURLcode code = curl_easy_perform(curl);
            if (code != CURLE_OK) {
                // An overflow reaches libcurl as a plain write error, so the sink is asked first
                // for the real cause.
                result.Error = sink.overflow ? "larger than " + std::to_string(_limits.MaxTextBytes) + " bytes"
                                             : TransferError(curl, code, errorBuffer);
                return result;
            }
            result.Ok = true;
            result.Text = std::move(sink.text);
            return result;
        },
        std::move(onDone));
}

FetchResult ContentFetcher::DownloadFile(const std::string& url, const std::filesystem::path& part) {
    FetchResult result;
    auto* curl = static_cast<CURL*>(_curl);
    std::error_code ec;
    std::filesystem::create_directories(part.parent_path(), ec);
    for (int attempt = 0; attempt < 2; ++attempt) {
        char errorBuffer[CURL_ERROR_SIZE];
        CommonOptions(curl, url, _limits, errorBuffer, &_abort);
        FileSink sink;
        sink.path = &part;
        sink.curl = curl;
        sink.limit = _limits.MaxFileBytes;
        const auto have = std::filesystem::is_regular_file(part, ec) ? std::filesystem::file_size(part, ec) : 0;
        // A missing or empty part, or one whose size cannot be read, means a fetch from the start.
        if (!ec && have > 0) {
            sink.resumed = true;
            sink.written = have;
            curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(have));
        }
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteFile);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        const CURLcode code = curl_easy_perform(curl);
        bool closedOk = true;
        // Closing flushes buffered bytes, so a full disk may show up only here. It must also come
        // before the part is removed, renamed or installed.
        if (sink.file) closedOk = std::fclose(sink.file) == 0;
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        // A resumed transfer that the host answered with neither the rest
        // (206) nor the whole file (200) — libcurl takes 416 for "complete" —
        // drops the part and fetches the file whole once.
        if (code == CURLE_OK && closedOk && sink.resumed && status != 206 && status != 200 && attempt == 0) {
            std::filesystem::remove(part, ec);
            continue;
        }
        if (code == CURLE_OK && closedOk) {
            if (!sink.file) {  // an empty body: nothing was written
                // The caller still needs a file to move or install. Append mode keeps the bytes of
                // a resumed part, while write mode leaves an empty file.
                std::FILE* empty = std::fopen(part.c_str(), sink.resumed ? "ab" : "wb");
                if (empty) std::fclose(empty);
            }
            result.Ok = true;
            return result;
        }
        if (sink.overflow || sink.writeFailed || !closedOk) {
            std::filesystem::remove(part, ec);
            result.Error = sink.overflow ? "larger than " + std::to_string(_limits.MaxFileBytes) + " bytes"
                                         : "cannot write " + part.string();
            return result;
        }
        // A part the host will not continue (416: the range is past its
        // file, which changed) is dropped and the file fetched whole once.
        if (sink.resumed && (status == 416 || code == CURLE_RANGE_ERROR) && attempt == 0) {
            std::filesystem::remove(part, ec);
            continue;
        }
        result.Error = TransferError(curl, code, errorBuffer);
        // An HTTP error drops the part. After a lost connection, a time-out or an abort it stays,
        // and the next request for the same file resumes from it.
        if (code == CURLE_HTTP_RETURNED_ERROR) std::filesystem::remove(part, ec);
        return result;
    }
    result.Error = "the host refused to resume";
    return result;
}

void ContentFetcher::FetchFile(std::string url, std::filesystem::path destination, Callback onDone) {
    Enqueue(
        [this, url = std::move(url), destination = std::move(destination)] {
            auto part = destination;
            part += ".part";
            FetchResult result = DownloadFile(url, part);
            if (!result.Ok) return result;
            std::error_code ec;
            // The part lies in the destination's own folder, so this is a plain rename that
            // replaces an older file of that name. If it fails, the part is left where it is.
            std::filesystem::rename(part, destination, ec);
            if (ec) {
                result.Ok = false;
                result.Error = "cannot move " + part.string() + " into place: " + ec.message();
            }
            return result;
        },
        std::move(onDone));
}

void ContentFetcher::FetchPackage(std::string url, int version, Callback onDone) {
    Enqueue(
        [this, url = std::move(url), version] {
            FetchResult result;
            if (auto folder = _cache.Find(url, version)) {
                result.Ok = true;
                result.Folder = *folder;
                return result;
            }
            const auto part = _cache.DownloadFile(url, version);
            result = DownloadFile(url, part);
            if (!result.Ok) return result;
            std::string error;
            if (auto folder = _cache.Install(url, version, part, error)) {
                // Ok is already true from DownloadFile; a refused install has to take it back.
                result.Folder = *folder;
            } else {
                result.Ok = false;
                result.Error = "package " + url + " refused: " + error;
            }
            return result;
        },
        std::move(onDone));
}

std::size_t ContentFetcher::DeliverCompleted() {
    std::deque<Done> done;
    {
        std::lock_guard lock(_mutex);
        if (_done.empty()) return 0;
        // Taking the queue out under the lock lets callbacks run without it. A callback that asks
        // for another fetch locks _mutex in Enqueue and would otherwise deadlock.
        done.swap(_done);
        _outstanding -= done.size();
    }
    for (auto& item : done) {
        if (item.OnDone) item.OnDone(item.Result);
    }
    return done.size();
}

std::size_t ContentFetcher::Outstanding() const {
    std::lock_guard lock(_mutex);
    return _outstanding;
}

bool ContentFetcher::WaitForAllFinished(int timeoutMs) {
    std::unique_lock lock(_mutex);
    // _outstanding counts queued, running and undelivered requests, so with three asked and one
    // finished, 1 >= 3 keeps waiting. With nothing outstanding, 0 >= 0 returns true at once.
    return _completed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [this] { return _done.size() >= _outstanding; });
}

void ContentFetcher::Run() {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    _curl = curl.get();
    for (;;) {
        Job job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            // Tested before the queue, so jobs still waiting at destruction are dropped, not run.
            if (_stopping) return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        FetchResult result;
        if (curl) {
            result = job.Work();
        } else {
            // Without a handle each job is still answered, so _outstanding can return to zero.
            result.Error = "libcurl could not be initialised";
        }
        {
            std::lock_guard lock(_mutex);
            _done.push_back({std::move(result), std::move(job.OnDone)});
        }
        _completed.notify_all();
    }
}

}  // namespace Vell::Engine::Net
