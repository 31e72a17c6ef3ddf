/*
 * Checks how a log event request stores its attributes, how it turns into JSON and back, and how
 * the text of a reply is put together. Requests are filled through chained setters, written with
 * ToJson and read back with LogEventRequestFromJson, which returns an empty result for input it
 * does not accept. The last test covers the scripted backend itself, because other tests rely on
 * its replies staying put until they are delivered.
 */
#include <gtest/gtest.h>

#include "backend/BackendTypes.h"
#include "ScriptedBackend.h"

using namespace Vell::Backend;

// PATH is set twice: the second call changes the value but keeps position 0, so two attributes
// remain, not three. VAL is 9000000000, above the 32-bit range, so it shows that integers are kept
// in 64 bits.
TEST(BackendLogEvent, AttributesKeepOrderAndTypesAndReplaceInPlace) {
    LogEventRequest request(EventKeys::ProgressUpdate, true);
    request.SetEventAttribute("PATH", "HighestChallengeCompleted500")
        .SetEventAttribute("VAL", std::int64_t{9000000000})
        .SetEventAttribute("PATH", "overallPercentageComplete");
    ASSERT_EQ(request.Attributes.size(), 2u);
    EXPECT_EQ(request.Attributes[0].first, "PATH");
    EXPECT_EQ(request.GetString("PATH"), "overallPercentageComplete");
    EXPECT_EQ(request.GetInt("VAL"), 9000000000);
    EXPECT_EQ(request.GetInt("PATH"), std::nullopt);  // a string is not an integer
    EXPECT_EQ(request.GetString("MISSING"), std::nullopt);
    EXPECT_TRUE(request.Durable);
}

TEST(BackendLogEvent, WireFormRoundTrips) {
    LogEventRequest request(EventKeys::ChallengePass);
    request.SetEventAttribute("CHALLENGE_ID", "EP1_Conversation1").SetEventAttribute("SPEECH_SCORE", 87);
    Json wire = ToJson(request);
    // Comparing the dumped text also fixes the order of the members: class and event key first,
    // then the attributes as they were set.
    EXPECT_EQ(wire.dump(),
              R"({"@class":".LogEventRequest","eventKey":"CHALLENGE_PASS","CHALLENGE_ID":"EP1_Conversation1","SPEECH_SCORE":87})");
    auto back = LogEventRequestFromJson(wire);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->EventKey, "CHALLENGE_PASS");
    // Only the key and the attributes are compared; the wire text above has no member for Durable.
    EXPECT_EQ(back->Attributes, request.Attributes);
}

// An attribute may carry the name of an envelope member, but the written event key must still be
// the request's own.
TEST(BackendLogEvent, EnvelopeNamesCannotBeShadowedByAttributes) {
    LogEventRequest request("RESET_PROGRESS");
    request.SetEventAttribute("eventKey", "DELETE_PLAYER");
    EXPECT_EQ(ToJson(request)["eventKey"], "RESET_PROGRESS");
}

// Refused in turn: a missing class, an array as attribute value, a fractional number, and a top
// level that is not an object. Attributes are strings or integers.
TEST(BackendLogEvent, MalformedWireFormIsRefused) {
    EXPECT_FALSE(LogEventRequestFromJson(Json::parse(R"({"eventKey":"X"})")));
    EXPECT_FALSE(LogEventRequestFromJson(Json::parse(R"({"@class":".LogEventRequest","eventKey":"X","A":[1]})")));
    EXPECT_FALSE(LogEventRequestFromJson(Json::parse(R"({"@class":".LogEventRequest","eventKey":"X","A":1.5})")));
    EXPECT_FALSE(LogEventRequestFromJson(Json::parse(R"([1])")));
}

TEST(BackendLogEvent, ReplyTextCarriesErrorAndScriptData) {
    LogEventReply reply;
    reply.HasErrors = true;
    reply.ScriptData = Json::parse(R"({"data":[]})");
    Json text = Json::parse(MakeLogEventReplyText(reply, Json::parse(R"({"eventKey":"NOT_RECOGNISED"})")));
    EXPECT_EQ(text["error"]["eventKey"], "NOT_RECOGNISED");
    EXPECT_TRUE(text["scriptData"]["data"].is_array());
}

// One reply is scripted for two requests. A takes it and waits, so one is pending; B gets none,
// even after DeliverAll, yet is still recorded.
TEST(ScriptedBackendDouble, HoldsRepliesUntilDeliveredAndLeavesUnscriptedUnanswered) {
    Vell::Testing::ScriptedBackend backend;
    LogEventReply scripted;
    scripted.JSONString = "{}";
    backend.ScriptLogEvent(scripted);
    int replies = 0;
    backend.LogEvent(LogEventRequest("A"), [&](const LogEventReply&) { ++replies; });
    backend.LogEvent(LogEventRequest("B"), [&](const LogEventReply&) { ++replies; });
    EXPECT_EQ(replies, 0);
    EXPECT_EQ(backend.PendingCount(), 1u);
    backend.DeliverAll();
    EXPECT_EQ(replies, 1);
    ASSERT_EQ(backend.LogEvents.size(), 2u);
    EXPECT_EQ(backend.LogEvents[1].EventKey, "B");
}
