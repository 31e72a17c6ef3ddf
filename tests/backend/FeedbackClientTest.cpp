// The user-report client and the analytics client against a recording transport.
#include <gtest/gtest.h>

#include "backend/AnalyticsClient.h"
#include "backend/UserReportClient.h"
#include "backend/UserReportingManager.h"

namespace Vell::Backend {
namespace {

// Records what is posted and answers nothing by itself. Post keeps its callback in waiting, so the
// test chooses when and with what status to reply; PostDurable takes no callback, so those entries
// are only recorded.
struct RecordingTransport : IFeedbackTransport {
    struct Sent {
        std::string Path, Body, Key;
        bool Durable;
    };
    std::vector<Sent> sent;
    std::vector<std::function<void(const FeedbackReply&)>> waiting;
    void Post(const std::string& path, const std::string& body, const std::string& key,
              std::function<void(const FeedbackReply&)> onDone) override {
        sent.push_back({path, body, key, false});
        waiting.push_back(std::move(onDone));
    }
    void PostDurable(const std::string& path, const std::string& body, const std::string& key) override {
        sent.push_back({path, body, key, true});
    }
};

// A missing platform becomes Unknown and a missing version 0.0, each independently of the other,
// so the result has both parts even for empty metadata.
TEST(PlatformVersion, StandsInForWhatTheMetadataLacks) {
    struct Case {
        std::vector<UserReportNamedValue> metadata;
        std::string expected;
    } cases[] = {
        {{{"Platform", "Linux"}, {"Version", "6.1"}}, "Linux.6.1"},
        {{{"Platform", "Linux"}}, "Linux.0.0"},
        {{{"Version", "6.1"}}, "Unknown.6.1"},
        {{}, "Unknown.0.0"},
    };
    for (const auto& c : cases) {
        UserReport report;
        report.DeviceMetadata = c.metadata;
        EXPECT_EQ(PlatformVersion(report), c.expected);
    }
}

// Status 0 (no connection), 503 and 401 may pass, so the report is queued for later. Status 400
// refuses the report itself, and sending it again would not help, so it is dropped.
TEST(UserReportClient, AReportThatCannotBeSentGoesToTheOutboxUnderItsKeyAndARefusedOneDoesNot) {
    struct Case {
        int status;
        bool success, queued;
    } cases[] = {{200, true, false}, {0, false, true}, {503, false, true}, {401, false, true}, {400, false, false}};
    for (const auto& c : cases) {
        RecordingTransport transport;
        UserReportClient client(&transport, [] { return std::vector<UserReportNamedValue>{{"Platform", "Linux"}}; });
        std::shared_ptr<UserReport> created;
        client.CreateUserReport([&](std::shared_ptr<UserReport> r) { created = std::move(r); });
        EXPECT_FALSE(created);  // never inside the call
        // The creation callback runs from Update, so the client has to be updated before the
        // report can be used.
        client.Update();
        ASSERT_TRUE(created);
        created->Summary = "GS auth failed";
        std::optional<bool> result;
        client.SendUserReport(created, [&](bool ok) { result = ok; });
        ASSERT_EQ(transport.waiting.size(), 1u);
        transport.waiting[0](FeedbackReply{c.status, "{}", c.status ? "" : "no connection"});
        // False is expected even for a queued report, as it has not been sent yet. A callback that
        // never ran would leave the result empty, which also differs from false.
        EXPECT_EQ(result, c.success) << c.status;
        ASSERT_EQ(transport.sent.size(), c.queued ? 2u : 1u) << c.status;
        if (c.queued) {
            EXPECT_TRUE(transport.sent[1].Durable);
            // The second post repeats the key and body of the first, so both can be recognised as
            // one report.
            EXPECT_EQ(transport.sent[1].Key, transport.sent[0].Key);
            EXPECT_EQ(transport.sent[1].Body, transport.sent[0].Body);
        }
    }
}

TEST(AnalyticsClient, BatchesEventsAndSendsNothingWhenDisabled) {
    RecordingTransport transport;
    {
        // The fixed clock supplies the time written into the events. The batch interval is
        // measured separately, by the values passed to Update.
        AnalyticsClient client(&transport, true, [] { return std::int64_t{1'800'000'000}; });
        client.Update(10.0);
        client.SendCustomEvent("NumSpeechRequestsSent", Json{{"TotalSpeechRequests", 3}});
        client.SendCustomEvent("Custom", Json{{"a", 1}});
        // Half an interval after the first Update nothing may go out; at the full interval both
        // events leave in one durable post.
        client.Update(10.0 + AnalyticsClient::BatchSeconds / 2);
        EXPECT_TRUE(transport.sent.empty());
        client.Update(10.0 + AnalyticsClient::BatchSeconds);
        ASSERT_EQ(transport.sent.size(), 1u);
        EXPECT_TRUE(transport.sent[0].Durable);
        const Json body = Json::parse(transport.sent[0].Body);
        ASSERT_EQ(body["events"].size(), 2u);
        EXPECT_EQ(body["events"][0]["values"]["TotalSpeechRequests"], 3);
        EXPECT_EQ(body["events"][1]["time"], 1'800'000'000);
        client.SendCustomEvent("Last", Json::object());
    }  // the last event goes out with the client
    ASSERT_EQ(transport.sent.size(), 2u);
    // Each batch has its own key; with a shared one the second could be taken for a repeat of the
    // first.
    EXPECT_NE(transport.sent[1].Key, transport.sent[0].Key);

    RecordingTransport off;
    {
        AnalyticsClient client(&off, false);
        client.SendCustomEvent("NumSpeechRequestsSent", Json::object());
        // A disabled client drops the event at the call instead of holding it, so neither Flush
        // nor the destructor has anything to post.
        EXPECT_EQ(client.Pending(), 0u);
        client.Flush();
    }
    EXPECT_TRUE(off.sent.empty());
}

}  // namespace
}  // namespace Vell::Backend
