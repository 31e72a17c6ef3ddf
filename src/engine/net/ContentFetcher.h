#pragma once
// Downloads of content: a listing (text), files (dialogue audio) and content
// packages (through the package cache), on a worker thread of their own with
// libcurl; results come back on the owner's thread.
//
// Contract:
// - Fetch* may be called from the owner's thread at any time; transfers run
//   one at a time, in the order asked for.
// - Callbacks run only inside DeliverCompleted (once per frame, owner's
//   thread), in completion order; a callback may ask for more.
// - Every request ends, with Ok or with an Error text: no connection, an
//   HTTP status of 400 or more ("HTTP 404"), the time-out, the size limit, a
//   package that fails its checks (the check's reason).
// - Files and packages are downloaded into a ".part" file first; when one is
//   there from an earlier attempt the transfer resumes from its end where
//   the host answers ranges (206), else starts again. A file reaches its
//   destination by one rename, a package its cache folder by the cache's
//   install; neither is ever half there.
// - A package already in the cache in the asked version is answered without
//   network access.
// - Destruction aborts the transfer under way and stops the worker;
//   callbacks not yet delivered are dropped.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/storage/PackageCache.h"

namespace Vell::Engine::Net {

struct FetchLimits {
    long ConnectTimeoutMs = 10000;
    // A transfer slower than 1 byte a second for this long is given up.
    long StallTimeoutMs = 20000;
    long TotalTimeoutMs = 300000;
    std::size_t MaxTextBytes = 4u << 20;
    std::size_t MaxFileBytes = 256u << 20;
};

struct FetchResult {
    bool Ok = false;
    std::string Error;
    std::string Text;               // FetchText
    std::filesystem::path Folder;   // FetchPackage: the installed package
};

// The address ref as seen from base (an absolute ref is kept as it is);
// empty when either is not a valid http(s) address.
std::string ResolveUrl(const std::string& base, const std::string& ref);

class ContentFetcher {
public:
    using Callback = std::function<void(const FetchResult&)>;

    explicit ContentFetcher(PackageCache& cache, FetchLimits limits = {});
    ~ContentFetcher();
    ContentFetcher(const ContentFetcher&) = delete;
    ContentFetcher& operator=(const ContentFetcher&) = delete;

    void FetchText(std::string url, Callback onDone);
    void FetchFile(std::string url, std::filesystem::path destination, Callback onDone);
    void FetchPackage(std::string url, int version, Callback onDone);

    std::size_t DeliverCompleted();
    std::size_t Outstanding() const;
    // Blocks until every request asked so far has finished or timeoutMs
    // pass; for headless runs, whose game clock runs ahead of real time.
    bool WaitForAllFinished(int timeoutMs);

    PackageCache& Cache() { return _cache; }

private:
    struct Job {
        std::function<FetchResult()> Work;
        Callback OnDone;
    };
    struct Done {
        FetchResult Result;
        Callback OnDone;
    };
    void Enqueue(std::function<FetchResult()> work, Callback onDone);
    void Run();
    FetchResult DownloadFile(const std::string& url, const std::filesystem::path& part);

    PackageCache& _cache;
    FetchLimits _limits;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _completed;
    std::deque<Job> _jobs;
    std::deque<Done> _done;
    std::size_t _outstanding = 0;
    bool _stopping = false;
    std::atomic<bool> _abort{false};  // read by the transfer in progress
    void* _curl = nullptr;  // the worker's handle
    std::thread _worker;
};

}  // namespace Vell::Engine::Net
