// The content fetcher and the static host it talks to: addresses, ranges and
// resumed downloads, ETags, refused paths, errors and limits.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <thread>

#include "content/download/ContentHost.h"
#include "engine/net/ContentFetcher.h"
#include "support/TempFolder.h"

namespace Vell::Testing {
namespace {

namespace fs = std::filesystem;
using Engine::Net::ContentFetcher;
using Engine::Net::FetchLimits;
using Engine::Net::FetchResult;

// A status of 0 means that no HTTP reply arrived.
struct RawReply {
    long status = 0;
    std::string body;
    std::string headers;
};

// Sends one request straight through libcurl, past the fetcher, so the host tests can see the raw
// status and headers and choose their own request headers.
RawReply Get(const std::string& url, const std::vector<std::string>& requestHeaders = {}) {
    RawReply reply;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // libcurl would otherwise resolve "../" and "./" before sending, and the host would never be
    // asked for the paths the tests are about.
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    // The plus turns the lambda into a plain function pointer, which the variadic curl_easy_setopt
    // needs. Returning a count other than the one received would make libcurl abort the transfer.
    auto append = +[](char* data, std::size_t size, std::size_t count, void* user) {
        static_cast<std::string*>(user)->append(data, size * count);
        return size * count;
    };
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, append);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
    curl_slist* list = nullptr;
    // curl_slist_append copies the text and returns the head of the list. libcurl does not copy
    // the list itself, so it may be freed only after the transfer.
    for (const auto& header : requestHeaders) list = curl_slist_append(list, header.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return reply;
}

// Finds the first header of this name, ignoring case, and returns an empty string if there is
// none. The colon must follow directly, so a longer name with the same beginning does not match.
std::string Header(const RawReply& reply, const std::string& name) {
    std::istringstream lines(reply.headers);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() > name.size() && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0 && line[name.size()] == ':') {
            // getline has removed the newline but leaves the carriage return that ends HTTP header
            // lines. It has to go, since the ETag is sent back in a later request.
            std::string value = line.substr(name.size() + 1);
            while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
            while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
            return value;
        }
    }
    return {};
}

// Gives each test its own served folder, running host and empty package cache. Tests build their
// own ContentFetcher on the cache, which lets them choose the limits.
class ContentFetcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteTestHost(_folder / "host", 1);
        // The change from b to c at offset 100000 makes it visible which bytes a range or a
        // resumed download delivered.
        WriteFile(_folder / "host/big.bin", std::string(100000, 'b') + std::string(100000, 'c'));
        // This file lies beside the served folder, and the link below leads to it from inside. Its
        // text is what refused replies are searched for.
        WriteFile(_folder / "outside.txt", "secret");
        fs::create_symlink(_folder / "outside.txt", _folder / "host/link.txt");
        _host = std::make_unique<ContentHostProcess>(_folder / "host", _folder / "server.sqlite");
    }
    // Turns a callback request into a plain return value. The callback writes to locals of this
    // function, so it may not return before done is set, and the loop ends only once the request
    // has called back, whether it succeeded or failed.
    FetchResult Wait(ContentFetcher& fetcher, const std::function<void(ContentFetcher::Callback)>& ask) {
        FetchResult result;
        bool done = false;
        ask([&](const FetchResult& r) {
            result = r;
            done = true;
        });
        while (!done) {
            fetcher.WaitForAllFinished(10000);
            fetcher.DeliverCompleted();
        }
        return result;
    }

    // Declared first because the members below are built from its path. Members are destroyed in
    // reverse order, so the cache and the host go before the folder does.
    TempFolder _folder{"vell-fetch"};
    std::unique_ptr<ContentHostProcess> _host;
    Engine::PackageCache _cache{_folder / "cache"};
};

TEST(ResolveUrlTest, AddressesRelativeToTheListing) {
    struct Case {
        const char* base;
        const char* ref;
        const char* expected;
    };
    // "../" climbs from /content/ to the root. A file: address and a base that is no address both
    // give an empty string, which stands for refusal.
    const Case cases[] = {
        {"http://h:8/content/assetbundles.json", "packages/A.zip", "http://h:8/content/packages/A.zip"},
        {"http://h:8/content/assetbundles.json", "EP3_A/", "http://h:8/content/EP3_A/"},
        {"http://h:8/content/assetbundles.json", "/other/A.zip", "http://h:8/other/A.zip"},
        {"http://h:8/content/assetbundles.json", "../A.zip", "http://h:8/A.zip"},
        {"http://h:8/content/assetbundles.json", "https://cdn.example/A.zip", "https://cdn.example/A.zip"},
        {"http://h:8/content/assetbundles.json", "file:///etc/passwd", ""},
        {"not an address", "A.zip", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Engine::Net::ResolveUrl(c.base, c.ref), c.expected) << c.base << " + " << c.ref;
}

TEST_F(ContentFetcherTest, HostAnswersRangesAndETagsAndRefusesPathsOutsideItsFolder) {
    const auto whole = Get(_host->Url("big.bin"));
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body.size(), 200000u);
    const std::string tag = Header(whole, "ETag");
    EXPECT_FALSE(tag.empty());
    EXPECT_EQ(Header(whole, "Accept-Ranges"), "bytes");
    // Sending the tag back asks for the file only if it has changed, so the host answers 304.
    EXPECT_EQ(Get(_host->Url("big.bin"), {"If-None-Match: " + tag}).status, 304);

    // Both ends of a range are included: offsets 99998 to 100001 are four bytes, the last two b's
    // and the first two c's.
    const auto part = Get(_host->Url("big.bin"), {"Range: bytes=99998-100001"});
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, "bbcc");
    // The file has 200000 bytes, so a range starting at 300000 cannot be met.
    EXPECT_EQ(Get(_host->Url("big.bin"), {"Range: bytes=300000-"}).status, 416);

    // These try dots, a link, a folder with and without its slash, a missing file and encoded
    // dots. "./big.bin" and "packages//EP9_P1.zip" would lead to files that exist, yet are refused
    // for the way they are written.
    for (const char* path : {"../outside.txt", "link.txt", "packages", "packages/", "nothing.zip", "./big.bin",
                             "packages//EP9_P1.zip", "%2e%2e/outside.txt"}) {
        const auto refused = Get(_host->Url(path));
        EXPECT_EQ(refused.status, 404) << path;
        EXPECT_EQ(refused.body.find("secret"), std::string::npos) << path;
    }
    // Built from the port by hand, so the dots follow /content/ exactly as written here.
    EXPECT_EQ(Get("http://127.0.0.1:" + std::to_string(_host->Port()) + "/content/../outside.txt").status, 404);
}

TEST_F(ContentFetcherTest, FileDownloadsResumeFromTheirPartAndReachTheirDestinationWhole) {
    ContentFetcher fetcher(_cache);
    const fs::path destination = _folder / "out/big.bin";
    // An earlier attempt stopped after 100001 bytes; the host holds the rest.
    WriteFile(fs::path(destination.string() + ".part"), std::string(100000, 'b') + "c");
    auto result = Wait(fetcher, [&](auto done) { fetcher.FetchFile(_host->Url("big.bin"), destination, done); });
    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(ReadFile(destination), std::string(100000, 'b') + std::string(100000, 'c'));
    EXPECT_FALSE(fs::exists(destination.string() + ".part"));

    // A part longer than the file (the file changed on the host) is dropped and fetched whole.
    WriteFile(fs::path(destination.string() + ".part"), std::string(300000, 'x'));
    result = Wait(fetcher, [&](auto done) { fetcher.FetchFile(_host->Url("big.bin"), destination, done); });
    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(ReadFile(destination).size(), 200000u);
}

TEST_F(ContentFetcherTest, ErrorsEndEveryRequestAndLeaveNoFile) {
    FetchLimits small;
    // Far below the 200000 bytes of big.bin, so the file limit is hit during an otherwise good
    // download.
    small.MaxFileBytes = 1000;
    small.MaxTextBytes = 10;
    ContentFetcher fetcher(_cache, small);
    // Each case wraps its request in a function, so file, text and package fetches run through the
    // same loop. The error is looked for as a part of the message.
    struct Case {
        const char* label;
        std::function<void(ContentFetcher::Callback)> ask;
        const char* error;
        fs::path mustNotExist;
    };
    // The over-limit case names the .part file, since that is where unfinished bytes would be left
    // behind.
    const std::vector<Case> cases = {
        {"missing file", [&](auto done) { fetcher.FetchFile(_host->Url("nothing.m4a"), _folder / "a.m4a", done); },
         "HTTP 404", _folder / "a.m4a"},
        {"file over the limit", [&](auto done) { fetcher.FetchFile(_host->Url("big.bin"), _folder / "b.bin", done); },
         "larger than 1000 bytes", _folder / "b.bin.part"},
        {"text over the limit", [&](auto done) { fetcher.FetchText(_host->Url("assetbundles.json"), done); },
         "larger than 10 bytes", {}},
        {"host down", [&](auto done) { fetcher.FetchText("http://127.0.0.1:9/content/x.json", done); }, "", {}},
        {"package not found",
         [&](auto done) { fetcher.FetchPackage(_host->Url("packages/nothing.zip"), 1, done); }, "HTTP 404", {}},
    };
    for (const auto& c : cases) {
        // One fetcher serves all the cases, so a failed request must also leave it able to take
        // the next.
        const auto result = Wait(fetcher, c.ask);
        EXPECT_FALSE(result.Ok) << c.label;
        EXPECT_FALSE(result.Error.empty()) << c.label;
        EXPECT_NE(result.Error.find(c.error), std::string::npos) << c.label << ": " << result.Error;
        // Text and package requests name no file here and skip this check.
        if (!c.mustNotExist.empty()) {
            EXPECT_FALSE(fs::exists(c.mustNotExist)) << c.label;
        }
    }
}

TEST_F(ContentFetcherTest, ACachedPackageIsAnsweredWithoutTheHost) {
    ContentFetcher fetcher(_cache);
    // Taken while the host is still there, because _host is null after the reset below.
    const std::string url = _host->Url("packages/EP9_P1.zip");
    auto result = Wait(fetcher, [&](auto done) { fetcher.FetchPackage(url, 1, done); });
    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(ReadFile(result.Folder / "Scenes/EP9_P1.json"), TestSceneText("EP9_P1"));
    _host.reset();  // the host goes away
    // With no host to ask, success can only come from the cache.
    result = Wait(fetcher, [&](auto done) { fetcher.FetchPackage(url, 1, done); });
    ASSERT_TRUE(result.Ok) << result.Error;
    // The version is part of what identifies a cached package: the same address with version 2 has
    // to go to the host, and fails.
    result = Wait(fetcher, [&](auto done) { fetcher.FetchPackage(url, 2, done); });
    EXPECT_FALSE(result.Ok) << "another version is not in the cache";
}

}  // namespace
}  // namespace Vell::Testing
