// Feedback reports and analytics events over HTTP, on both stores.
#include <httplib.h>
#include <sodium.h>

#include "ServiceTestFixture.h"
#include "server/FeedbackService.h"

namespace Vell::Testing {
namespace {

using Backend::Json;

// Encodes bytes the way the report API takes attachment data. The libsodium length macro counts
// the closing NUL, so 600 bytes need a buffer of 801: 800 characters and that NUL.
std::string Base64(const std::string& bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    // Drops the NUL, which would otherwise become part of the JSON string.
    out.resize(out.size() - 1);
    return out;
}

// A PNG signature followed by bytes of every value, so that a store that
// mangles bytes (text encodings, NULs) changes it.
std::string PngBytes(std::size_t size = 600) {
    std::string bytes = "\x89PNG\r\n\x1a\n";
    // 37 is odd, so i * 37 % 256 runs through all 256 values before it repeats: 0, 37, 74 and so
    // on, with 259 wrapping to 3 at i = 7. The default size leaves 592 bytes after the 8 of the
    // signature, more than two full rounds.
    for (std::size_t i = 0; bytes.size() < size; ++i) bytes += static_cast<char>(i * 37 % 256);
    return bytes;
}

Json Attachment(const std::string& bytes, const std::string& fileName = "Screenshot.png",
                const std::string& type = "image/png") {
    return Json{{"name", "Screenshot.png"}, {"fileName", fileName}, {"contentType", type}, {"data", Base64(bytes)}};
}

// Builds a report that is valid unless the caller's summary or attachments are not. A bad case
// made with it therefore differs from an accepted report in that one part.
Json Report(const std::string& summary, Json attachments = Json::array()) {
    return Json{{"summary", summary},
                {"fields", Json::array({Json{{"name", "Username"}, {"value", "aiko"}},
                                        Json{{"name", "Description"}, {"value", "The button is stuck"}}})},
                {"dimensions", Json::array({Json{{"name", "Platform.Version"}, {"value", "Linux.6.1"}}})},
                {"deviceMetadata", Json::array({Json{{"name", "Platform"}, {"value", "Linux"}}})},
                {"attachments", std::move(attachments)}};
}

// Adds two ready sessions to the server fixture: aiko as an ordinary learner and root as an
// administrator. The string members hold their tokens, which decide what a request may do.
struct Feedback : ServiceTest {
    std::string learner, admin;
    void SetUp() override {
        ServiceTest::SetUp();
        // GTEST_SKIP returns only from the base SetUp, so control comes back here with Server
        // still null. Without this check the next line would dereference it.
        if (IsSkipped()) return;
        learner = Server->Register("aiko", KnownPassword);
        Server->Register("root", KnownPassword);
        Server->Service().MakeAdmin("root");
        admin = Server->Post("/v1/authenticate", Json{{"userName", "root"}, {"password", KnownPassword}}.dump())
                    .Body["authToken"];
    }
    // Covers the three tables that reports and analytics write to, so one comparison shows whether
    // a refused request stored anything.
    std::string Snapshot() {
        return Rows("SELECT * FROM reports").dump() + Rows("SELECT * FROM report_attachments").dump() +
               Rows("SELECT * FROM analytics_events").dump();
    }
};

TEST_P(Feedback, AReportWithAPictureIsStoredAndReadBackByAnAdministratorByteForByte) {
    const std::string png = PngBytes();
    HttpResult posted = Server->Post("/v1/reports", Report("Contact form", Json::array({Attachment(png)})).dump(), learner);
    ASSERT_EQ(posted.Status, 200) << posted.Text;
    const std::string id = posted.Body["reportId"];

    HttpResult list = Server->Get("/v1/reports", admin);
    ASSERT_EQ(list.Status, 200) << list.Text;
    ASSERT_EQ(list.Body["reports"].size(), 1u);
    const Json& listed = list.Body["reports"][0];
    EXPECT_EQ(listed["id"], id);
    EXPECT_EQ(listed["userName"], "aiko");
    EXPECT_EQ(listed["summary"], "Contact form");
    EXPECT_EQ(listed["fields"][1]["value"], "The button is stuck");
    EXPECT_EQ(listed["dimensions"][0]["value"], "Linux.6.1");
    // The list describes attachments without their contents. The size is that of the decoded
    // picture, 600, and not of its 800 Base64 characters.
    EXPECT_FALSE(listed["attachments"][0].contains("data"));
    EXPECT_EQ(listed["attachments"][0]["size"], png.size());

    HttpResult one = Server->Get("/v1/reports/" + id, admin);
    ASSERT_EQ(one.Status, 200) << one.Text;
    EXPECT_EQ(one.Body["report"]["attachments"][0]["data"], Base64(png));
    // Read straight from the database, past the HTTP layer and its Base64, to show that the stored
    // bytes are the picture's.
    EXPECT_EQ(Server::ReportAttachment(Server->Database(), id, "Screenshot.png"), png);
}

TEST_P(Feedback, OnlyAnAdministratorListsOrReadsReports) {
    HttpResult posted = Server->Post("/v1/reports", Report("Progress failed limit").dump(), learner);
    ASSERT_EQ(posted.Status, 200) << posted.Text;
    const std::string id = posted.Body["reportId"];
    // The first element is spelled as std::string because a braced list in a range-for needs one
    // common type, and the second is a std::string already.
    for (const std::string& path : {std::string("/v1/reports"), "/v1/reports/" + id}) {
        EXPECT_EQ(Server->Get(path, learner).Status, 403) << path;
        EXPECT_EQ(Server->Get(path, "").Status, 401) << path;
        EXPECT_EQ(Server->Get(path, admin).Status, 200) << path;
    }
    EXPECT_EQ(Server->Get("/v1/reports/0123abcd", admin).ErrorCode(), "UNKNOWN_REPORT");
}

TEST_P(Feedback, ARepeatedReportWithTheSameKeyIsStoredOnce) {
    const std::string body = Report("GS auth failed").dump();
    HttpResult first = Server->Post("/v1/reports", body, learner, "report-key-0001");
    HttpResult again = Server->Post("/v1/reports", body, learner, "report-key-0001");
    ASSERT_EQ(first.Status, 200) << first.Text;
    EXPECT_EQ(again.Body["reportId"], first.Body["reportId"]);
    EXPECT_EQ(Count("reports"), 1);
    // The same body under a new key is a new report: the key, not the content, marks a resend.
    EXPECT_EQ(Server->Post("/v1/reports", body, learner, "report-key-0002").Status, 200);
    EXPECT_EQ(Count("reports"), 2);
}

TEST_P(Feedback, BadReportsGetAClearErrorAndStoreNothing) {
    const std::string before = Snapshot();
    Json traversal = Report("x", Json::array({Attachment(PngBytes(), "../../etc/passwd")}));
    Json notBase64 = Report("x", Json::array({Attachment(PngBytes())}));
    // The report is built valid and then only the data is replaced, leaving the Base64 as the one
    // thing wrong.
    notBase64["attachments"][0]["data"] = "!!!not base64!!!";
    // The codes show which limit wins: 300 characters break the summary rule, but a summary that
    // takes the body past MaxReportBodyBytes is refused for the body. An attachment one byte too
    // large must still fit in the body limit, or its own code would not be seen.
    struct Case {
        std::string name, body, token;
        int status;
        std::string code;
    } cases[] = {
        {"no body", "", learner, 400, "EMPTY_BODY"},
        {"no token", Report("x").dump(), "", 401, "NOT_AUTHENTICATED"},
        {"malformed JSON", R"({"summary": )", learner, 400, "MALFORMED_JSON"},
        {"not an object", R"(["summary"])", learner, 400, "INVALID_REPORT"},
        {"no summary", R"({"fields": []})", learner, 400, "INVALID_REPORT"},
        {"summary too long", Report(std::string(300, 's')).dump(), learner, 400, "INVALID_REPORT"},
        {"a field without a value", R"({"summary": "x", "fields": [{"name": "Username"}]})", learner, 400, "INVALID_REPORT"},
        {"a text file named .png", Report("x", Json::array({Attachment("just some text, not a picture")})).dump(), learner, 400, "NOT_A_PNG"},
        {"an attachment of another type", Report("x", Json::array({Attachment(PngBytes(), "a.gif", "image/gif")})).dump(), learner, 415, "UNSUPPORTED_ATTACHMENT"},
        {"a path as file name", traversal.dump(), learner, 400, "INVALID_ATTACHMENT"},
        {"data not base64", notBase64.dump(), learner, 400, "INVALID_ATTACHMENT"},
        {"a huge attachment", Report("x", Json::array({Attachment(PngBytes(Server::MaxAttachmentBytes + 1))})).dump(), learner, 413, "ATTACHMENT_TOO_LARGE"},
        {"a body over the report limit", Report(std::string(Server::MaxReportBodyBytes + 1, 'x')).dump(), learner, 413, "BODY_TOO_LARGE"},
    };
    for (const auto& c : cases) {
        HttpResult result = Server->Post("/v1/reports", c.body, c.token);
        EXPECT_EQ(result.Status, c.status) << c.name << ": " << result.Text;
        EXPECT_EQ(result.ErrorCode(), c.code) << c.name << ": " << result.Text;
        // The defaults let a reply object without an error member yield an empty text, so the
        // check fails under the case's name instead of throwing.
        EXPECT_FALSE(result.Body.value("error", Json::object()).value("message", "").empty()) << c.name;
        EXPECT_EQ(Snapshot(), before) << c.name;
    }
}

TEST_P(Feedback, APostThatIsNotJsonIsRefusedForItsContentType) {
    // The client is used directly because the content type has to be set by hand. The learner's
    // valid token rules out a missing log in as the cause of the refusals.
    httplib::Client client("127.0.0.1", Server->Port());
    httplib::Headers auth = {{"Authorization", "Bearer " + learner}};
    for (const char* path : {"/v1/reports", "/v1/analytics", "/v1/reports/ping"}) {
        auto result = client.Post(path, auth, Report("x").dump(), "text/plain");
        // A result without a response converts to false, and has to be caught before -> is used on
        // it.
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, 415) << path << ": " << result->body;
        EXPECT_NE(result->body.find("UNSUPPORTED_MEDIA_TYPE"), std::string::npos) << path;
    }
    // A multipart body that is not one is refused by the HTTP layer before the service sees it.
    auto multipart = client.Post("/v1/reports", auth, Report("x").dump(), "multipart/form-data; boundary=x");
    ASSERT_TRUE(multipart);
    EXPECT_EQ(multipart->status, 400);
    EXPECT_NE(multipart->body.find("\"error\""), std::string::npos) << multipart->body;
    EXPECT_EQ(Count("reports"), 0);
}

TEST_P(Feedback, ThePingTakesTheJsonStringPingWithoutALogIn) {
    EXPECT_EQ(Server->Post("/v1/reports/ping", "\"Ping\"").Status, 200);
    EXPECT_EQ(Server->Post("/v1/reports/ping", "\"Pong\"").ErrorCode(), "INVALID_PING");
    EXPECT_EQ(Server->Post("/v1/reports/ping", "").ErrorCode(), "EMPTY_BODY");
}

TEST_P(Feedback, AnalyticsEventsAreStoredPerAccountInOrder) {
    // The first event has a time 100 seconds after the one the server will give the second. It
    // must still be listed first, so the order is that of the batch and not of time.
    Json batch = {{"events", Json::array({Json{{"name", "CorrectWordsSpokenPercentage"},
                                               {"values", {{"UserLoginID", "aiko"}, {"LevelID", "EP1_Meeting"}, {"Percentage", 87.5}}},
                                               {"time", 1'800'000'100}},
                                          Json{{"name", "NumSpeechRequestsSent"},
                                               {"values", {{"UserLoginID", "aiko"}, {"TotalSpeechRequests", 4}}}}})}};
    ASSERT_EQ(Server->Post("/v1/analytics", batch.dump(), learner, "batch-key-0001").Status, 200);
    ASSERT_EQ(Server->Post("/v1/analytics", batch.dump(), learner, "batch-key-0001").Status, 200);  // a resend
    Json other = {{"events", Json::array({Json{{"name", "Custom"}, {"values", Json::object()}}})}};
    ASSERT_EQ(Server->Post("/v1/analytics", other.dump(), admin).Status, 200);

    const Json mine = Server::ListAnalyticsEvents(Server->Database(), "aiko");
    // Two and not four: the resend under the same key was not stored again.
    ASSERT_EQ(mine.size(), 2u) << mine.dump();
    EXPECT_EQ(mine[0]["name"], "CorrectWordsSpokenPercentage");
    EXPECT_EQ(mine[0]["values"]["Percentage"], 87.5);
    EXPECT_EQ(mine[0]["time"], 1'800'000'100);
    EXPECT_EQ(mine[1]["values"]["TotalSpeechRequests"], 4);
    EXPECT_EQ(mine[1]["time"], 1'800'000'000);  // the server's clock when the event carries none
    EXPECT_EQ(Server::ListAnalyticsEvents(Server->Database(), "").size(), 3u);
}

TEST_P(Feedback, BadAnalyticsBatchesStoreNothing) {
    const std::string before = Snapshot();
    Json tooMany = {{"events", Json::array()}};
    // The <= gives MaxAnalyticsBatch + 1 events, the smallest batch that is too large.
    for (std::size_t i = 0; i <= Server::MaxAnalyticsBatch; ++i) tooMany["events"].push_back(Json{{"name", "E"}, {"values", Json::object()}});
    // The first event is valid, so an unchanged snapshot shows that a batch is stored whole or not
    // at all.
    Json secondBad = {{"events", Json::array({Json{{"name", "Good"}, {"values", Json::object()}},
                                              Json{{"name", "bad name!"}, {"values", Json::object()}}})}};
    struct Case {
        std::string name, body, token;
        int status;
    } cases[] = {
        {"no token", R"({"events": [{"name": "E", "values": {}}]})", "", 401},
        {"no body", "", learner, 400},
        {"no events", R"({"events": []})", learner, 400},
        {"too many events", tooMany.dump(), learner, 400},
        {"values not an object", R"({"events": [{"name": "E", "values": 3}]})", learner, 400},
        {"time not an integer", R"({"events": [{"name": "E", "values": {}, "time": "now"}]})", learner, 400},
        {"one bad event of two", secondBad.dump(), learner, 400},
    };
    for (const auto& c : cases) {
        HttpResult result = Server->Post("/v1/analytics", c.body, c.token);
        EXPECT_EQ(result.Status, c.status) << c.name << ": " << result.Text;
        EXPECT_TRUE(result.HasError()) << c.name;
        EXPECT_EQ(Snapshot(), before) << c.name;
    }
}

// Parameters are bound per suite, and Feedback is a suite of its own, so the instantiation of
// ServiceTest does not reach the tests here. Each test runs once per store, with the store's name
// at the end of its own.
INSTANTIATE_TEST_SUITE_P(Stores, Feedback, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), StoreName);

}  // namespace
}  // namespace Vell::Testing
