/*
 * Stores user reports with PNG attachments and batches of analytics events, and reads them back
 * for administrators and the command line. HandleFeedback picks the route and turns a RequestError
 * thrown below it into a JSON error reply; other exceptions pass through. The two storing routes
 * identify the caller, check the whole body in memory and only then write through Once, which puts
 * the rows and the remembered reply in one transaction. The reading functions take just a
 * database, so the rights check sits in HandleFeedback and not in them.
 */
#include "server/FeedbackService.h"

#include <sodium.h>

#include <stdexcept>

#include "server/Security.h"

namespace Vell::Server {

using Backend::Json;

namespace {

constexpr std::size_t MaxSummaryBytes = 256;
// Limits the value of a single entry, 16384 bytes, and not a list as a whole.
constexpr std::size_t MaxValueBytes = 16 * 1024;
// Applies to each list separately, so a report can carry up to 96 pairs over its three lists.
constexpr std::size_t MaxNamedValues = 32;
constexpr std::size_t MaxAttachments = 4;
// Compared with the values after they are written out again without spaces, so the client's
// formatting does not count.
constexpr std::size_t MaxEventValuesBytes = 4 * 1024;
// Unsigned because 0x89 does not fit a signed char. Comparisons pass the length explicitly, as the
// array has no terminating zero.
constexpr unsigned char PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

ServiceResponse Reply(int status, const Json& body) {
    // The replace handler puts a substitute character where a string is not valid UTF-8. By
    // default dump would throw, and that exception is not a RequestError.
    return {status, body.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

ServiceResponse ErrorReply(const std::string& cls, const RequestError& error) {
    Json body = Json::object();
    body["@class"] = cls;
    body["error"] = ErrorObject(error.Code, error.what());
    return Reply(error.Status, body);
}

bool IsJsonContentType(const std::string& type) {
    const std::string_view value(type);
    // Cuts off parameters: "application/json; charset=utf-8" becomes "application/json". Without a
    // semicolon find returns npos and substr keeps the whole text. The comparison is exact,
    // including case.
    const std::string_view media = value.substr(0, value.find(';'));
    return media == "application/json";
}

Json ParseJsonBody(const ServiceRequest& request) {
    // Tested before the content type, so a request with neither a body nor a type gets 400 and not
    // 415.
    if (request.Body.empty()) throw RequestError(400, "EMPTY_BODY", "the request has no body");
    if (!IsJsonContentType(request.ContentType)) {
        throw RequestError(415, "UNSUPPORTED_MEDIA_TYPE", "the request body must be sent as application/json");
    }
    // With exceptions turned off, a syntax error yields a discarded value, which the next line
    // turns into a RequestError.
    Json json = Json::parse(request.Body, nullptr, false);
    if (json.is_discarded()) throw RequestError(400, "MALFORMED_JSON", "the request body is not valid JSON");
    return json;
}

// Used for attachment names, file names and report ids. Slashes and backslashes fall outside the
// character set, and a leading point or ".." is refused, so "a.png" passes while ".a", "a..b" and
// "a/b" fail.
bool IsSafeName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return name.find("..") == std::string_view::npos;
}

// The limit counts bytes, so text outside ASCII reaches it with fewer characters. Empty text is
// accepted; callers that need content check for it. The where argument names the entry in the
// error message.
std::string TextMember(const Json& object, const char* name, std::size_t maxBytes, const std::string& where) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_string()) {
        throw RequestError(400, "INVALID_REPORT", where + ": \"" + name + "\" must be a string");
    }
    std::string text = it->get<std::string>();
    if (text.size() > maxBytes) {
        throw RequestError(400, "INVALID_REPORT", where + ": \"" + name + "\" is longer than " +
                                                      std::to_string(maxBytes) + " bytes");
    }
    return text;
}

// [{"name", "value"}] kept in order; names are short and printable.
Json NamedValues(const Json& report, const char* member) {
    Json out = Json::array();
    auto it = report.find(member);
    // An absent list is the same as an empty one, but a member that is present with another type,
    // null included, is rejected.
    if (it == report.end()) return out;
    if (!it->is_array() || it->size() > MaxNamedValues) {
        throw RequestError(400, "INVALID_REPORT", std::string("\"") + member + "\" must be a list of at most " +
                                                      std::to_string(MaxNamedValues) + " {\"name\", \"value\"}");
    }
    for (const Json& entry : *it) {
        // Every accepted entry is appended, so out.size() is the index of the current one: a bad
        // third entry is reported as "fields[2]".
        const std::string where = std::string(member) + "[" + std::to_string(out.size()) + "]";
        if (!entry.is_object()) throw RequestError(400, "INVALID_REPORT", where + " must be an object");
        const std::string name = TextMember(entry, "name", 64, where);
        if (name.empty()) throw RequestError(400, "INVALID_REPORT", where + ": \"name\" is empty");
        // Builds a new object from the two known members, so anything else the client put in the
        // entry is not stored.
        out.push_back(Json{{"name", name}, {"value", TextMember(entry, "value", MaxValueBytes, where)}});
    }
    return out;
}

std::string Sha256Hex(const std::string& bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // Two hex digits per byte plus the terminating zero that sodium_bin2hex writes: 32 * 2 + 1 =
    // 65.
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

std::optional<std::string> FromBase64(const std::string& text) {
    // An upper bound for the decoded size: 8 characters give 8 / 4 * 3 + 3 = 9 bytes of room for
    // at most 6. The extra 3 cover a length that is not a multiple of 4. The string is cut to the
    // real length afterwards.
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    // The first nullptr means no characters are skipped, so line breaks inside the text are an
    // error. The last one asks for no end position, which makes libsodium fail when the text is
    // not consumed completely.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                          nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

// A checked attachment. Data64 keeps the text as it was sent, and that is what the database
// stores, while Size and Sha256 describe the decoded bytes.
struct Attachment {
    std::string Name, FileName, ContentType, Data64, Sha256;
    std::size_t Size = 0;
};

std::vector<Attachment> Attachments(const Json& report) {
    std::vector<Attachment> out;
    auto it = report.find("attachments");
    if (it == report.end()) return out;
    if (!it->is_array() || it->size() > MaxAttachments) {
        throw RequestError(400, "INVALID_REPORT",
                           "\"attachments\" must be a list of at most " + std::to_string(MaxAttachments));
    }
    for (const Json& entry : *it) {
        const std::string where = "attachments[" + std::to_string(out.size()) + "]";
        if (!entry.is_object()) throw RequestError(400, "INVALID_REPORT", where + " must be an object");
        Attachment a;
        a.Name = TextMember(entry, "name", 64, where);
        a.FileName = TextMember(entry, "fileName", 64, where);
        a.ContentType = TextMember(entry, "contentType", 64, where);
        // Both names are checked before the data is decoded, so a refused entry costs no decoding.
        if (!IsSafeName(a.Name) || !IsSafeName(a.FileName)) {
            throw RequestError(400, "INVALID_ATTACHMENT",
                               where + ": a name is 1-64 letters, digits or \"._-\", not starting with a point");
        }
        if (a.ContentType != "image/png") {
            throw RequestError(415, "UNSUPPORTED_ATTACHMENT", where + ": only image/png attachments are accepted");
        }
        a.Data64 = TextMember(entry, "data", MaxReportBodyBytes, where);
        auto bytes = FromBase64(a.Data64);
        if (!bytes) throw RequestError(400, "INVALID_ATTACHMENT", where + ": \"data\" is not base64");
        // The limit applies to the decoded image. Base64 text is about a third longer, so a check
        // on the text would need a different number.
        if (bytes->size() > MaxAttachmentBytes) {
            throw RequestError(413, "ATTACHMENT_TOO_LARGE", where + " is larger than " +
                                                                std::to_string(MaxAttachmentBytes) + " bytes");
        }
        // The length test comes first, so shorter data, including empty data, is refused at once.
        // Only the signature is compared; the rest of the image is not parsed.
        if (bytes->size() < sizeof PngSignature ||
            bytes->compare(0, sizeof PngSignature, reinterpret_cast<const char*>(PngSignature), sizeof PngSignature) != 0) {
            throw RequestError(400, "NOT_A_PNG", where + " (" + a.FileName + ") is not a PNG image");
        }
        a.Size = bytes->size();
        a.Sha256 = Sha256Hex(*bytes);
        out.push_back(std::move(a));
    }
    return out;
}

// No key is allowed and means that the request is stored each time it arrives. A key that is
// present must be well formed.
void CheckIdempotencyKey(const ServiceRequest& request) {
    if (!request.IdempotencyKey.empty() && !IsValidIdempotencyKey(request.IdempotencyKey)) {
        throw RequestError(400, "INVALID_IDEMPOTENCY_KEY", "an idempotency key is 8-64 letters, digits or \"-\"");
    }
}

// Runs store once per (account, key); a repeat gets the first reply. Store
// runs inside the transaction and returns the reply.
ServiceResponse Once(const FeedbackContext& context, const CallerInfo& caller, const ServiceRequest& request,
                     const std::function<ServiceResponse(ISqlConnection&)>& store) {
    ServiceResponse response;
    InTransaction(context.Db, [&](ISqlConnection& conn) {
        const std::string& key = request.IdempotencyKey;
        if (!key.empty()) {
            auto rows = conn.Query("SELECT status, reply FROM feedback_idempotency WHERE account_id = ? AND idem_key = ?",
                                   {caller.AccountId, key});
            if (!rows.empty()) {
                // The remembered status and body are returned as they were, and store does not
                // run.
                response = {static_cast<int>(rows[0].Int(0)), rows[0].Text(1)};
                return;
            }
            // The key is entered with status 0 and an empty reply, which only hold the place until
            // the UPDATE after store fills in the real answer in the same transaction.
            conn.Query("INSERT INTO feedback_idempotency (account_id, idem_key, status, reply, created_at) VALUES (?, ?, 0, '', ?)",
                       {caller.AccountId, key, context.Now});
        }
        response = store(conn);
        if (!key.empty()) {
            conn.Query("UPDATE feedback_idempotency SET status = ?, reply = ? WHERE account_id = ? AND idem_key = ?",
                       {std::int64_t{response.Status}, response.Body, caller.AccountId, key});
        }
    });
    return response;
}

// Both callers use this inside the transaction that inserts. The table name is joined into the SQL
// text, since a placeholder cannot stand for a table, so pass only fixed names from the code.
std::int64_t NextSeq(ISqlConnection& conn, const char* table) {
    auto rows = conn.Query(std::string("SELECT MAX(seq) FROM ") + table);
    // MAX over an empty table gives one row holding NULL, which counts as 0, so the first number
    // is 1. After a maximum of 41 the next is 42.
    return (rows.empty() || rows[0].IsNull(0) ? 0 : rows[0].Int(0)) + 1;
}

// Everything that can be refused is checked before Once, so the transaction contains only the
// writes. A repeated request therefore has to pass the same checks before it gets its remembered
// reply.
ServiceResponse PostReport(const ServiceRequest& request, const FeedbackContext& context) {
    const CallerInfo caller = context.RequireCaller(request);
    CheckIdempotencyKey(request);
    const Json report = ParseJsonBody(request);
    if (!report.is_object()) throw RequestError(400, "INVALID_REPORT", "a report is a JSON object");
    const std::string summary = TextMember(report, "summary", MaxSummaryBytes, "report");
    Json details = Json::object();
    details["fields"] = NamedValues(report, "fields");
    details["dimensions"] = NamedValues(report, "dimensions");
    details["deviceMetadata"] = NamedValues(report, "deviceMetadata");
    const std::vector<Attachment> attachments = Attachments(report);
    // Made before it is known whether the request is a repeat. On a repeat this id goes unused,
    // and the reply carries the first one.
    const std::string id = Security::NewId();
    return Once(context, caller, request, [&](ISqlConnection& conn) {
        conn.Query("INSERT INTO reports (id, seq, account_id, summary, details, created_at) VALUES (?, ?, ?, ?, ?, ?)",
                   {id, NextSeq(conn, "reports"), caller.AccountId, summary, details.dump(), context.Now});
        // Counts 0, 1, 2 in the order sent; ReportFromRow sorts by it to give the attachments back
        // in that order.
        std::int64_t position = 0;
        for (const Attachment& a : attachments) {
            conn.Query("INSERT INTO report_attachments (report_id, position, name, file_name, content_type, size,"
                       " sha256, data) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                       {id, position++, a.Name, a.FileName, a.ContentType, static_cast<std::int64_t>(a.Size), a.Sha256,
                        a.Data64});
        }
        return Reply(200, Json{{"@class", ".UserReportResponse"}, {"reportId", id}});
    });
}

// Unlike IsSafeName this allows a leading point and "..", because an event name is only a label.
bool IsEventName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

ServiceResponse PostAnalytics(const ServiceRequest& request, const FeedbackContext& context) {
    const CallerInfo caller = context.RequireCaller(request);
    CheckIdempotencyKey(request);
    const Json body = ParseJsonBody(request);
    auto events = body.is_object() ? body.find("events") : body.end();
    // An empty list is refused too, so an accepted batch holds at least one event.
    if (!body.is_object() || events == body.end() || !events->is_array() || events->empty() ||
        events->size() > MaxAnalyticsBatch) {
        throw RequestError(400, "INVALID_EVENTS", "the body is {\"events\": [1-" + std::to_string(MaxAnalyticsBatch) +
                                                      " {\"name\", \"values\", \"time\"}]}");
    }
    // An event that passed its checks, with its values already turned into the JSON text that goes
    // into the database.
    struct Row {
        std::string Name, Values;
        std::int64_t Time;
    };
    std::vector<Row> rows;
    // The whole batch is checked before a row is written, so one bad event rejects all of them.
    for (const Json& event : *events) {
        const std::string where = "events[" + std::to_string(rows.size()) + "]";
        if (!event.is_object()) throw RequestError(400, "INVALID_EVENTS", where + " must be an object");
        auto name = event.find("name");
        if (name == event.end() || !name->is_string() || !IsEventName(name->get<std::string>())) {
            throw RequestError(400, "INVALID_EVENTS", where + ": \"name\" is 1-64 letters, digits or \"._-\"");
        }
        auto values = event.find("values");
        if (values == event.end() || !values->is_object()) {
            throw RequestError(400, "INVALID_EVENTS", where + ": \"values\" must be an object");
        }
        std::string valuesText = values->dump(-1, ' ', false, Json::error_handler_t::replace);
        if (valuesText.size() > MaxEventValuesBytes) {
            throw RequestError(400, "INVALID_EVENTS", where + ": \"values\" is larger than " +
                                                          std::to_string(MaxEventValuesBytes) + " bytes");
        }
        // The client may give its own time; without one the server's is used. It goes into
        // event_time only, and received_at takes the server's time in both cases.
        std::int64_t time = context.Now;
        if (auto t = event.find("time"); t != event.end()) {
            // A fraction such as 1.5, a string or null is refused, and does not fall back to the
            // server's time.
            if (!t->is_number_integer()) throw RequestError(400, "INVALID_EVENTS", where + ": \"time\" must be an integer");
            time = t->get<std::int64_t>();
        }
        rows.push_back({name->get<std::string>(), std::move(valuesText), time});
    }
    return Once(context, caller, request, [&](ISqlConnection& conn) {
        // Read once and then counted up locally: with a maximum of 10, three events get 11, 12 and
        // 13. This keeps the order within the batch.
        std::int64_t seq = NextSeq(conn, "analytics_events");
        for (const Row& row : rows) {
            conn.Query("INSERT INTO analytics_events (seq, account_id, name, event_values, event_time, received_at)"
                       " VALUES (?, ?, ?, ?, ?, ?)",
                       {seq++, caller.AccountId, row.Name, row.Values, row.Time, context.Now});
        }
        return Reply(200, Json{{"@class", ".AnalyticsResponse"}, {"stored", rows.size()}});
    });
}

void RequireAdmin(const ServiceRequest& request, const FeedbackContext& context) {
    // RequireCaller runs first, so a request it refuses fails with its error, and the 403 concerns
    // callers it has identified.
    if (!context.RequireCaller(request).IsAdmin) {
        throw RequestError(403, "FORBIDDEN", "only an administrator may read reports");
    }
}

}  // namespace

bool IsFeedbackPath(std::string_view path) {
    // The prefix includes the slash, so "/v1/reports/abc" matches and "/v1/reportsabc" does not.
    return path == "/v1/reports" || path.rfind("/v1/reports/", 0) == 0 || path == "/v1/analytics";
}

ServiceResponse HandleFeedback(const ServiceRequest& request, const FeedbackContext& context) {
    const bool post = request.Method == "POST";
    const bool get = request.Method == "GET";
    // Each branch sets cls before it does anything that can throw, so an error reply carries the
    // same "@class" as that route's success. Only an unmatched request keeps this default.
    std::string cls = ".ErrorResponse";
    try {
        // The ping calls neither RequireCaller nor the database. It is tied to POST, so a GET on
        // the same path is treated below as a report with the id "ping".
        if (request.Path == "/v1/reports/ping" && post) {
            cls = ".ReportPingResponse";
            const Json body = ParseJsonBody(request);
            if (body != Json("Ping")) throw RequestError(400, "INVALID_PING", "a ping is the JSON string \"Ping\"");
            return Reply(200, Json{{"@class", cls}});
        }
        if (request.Path == "/v1/reports" && post) {
            cls = ".UserReportResponse";
            return PostReport(request, context);
        }
        if (request.Path == "/v1/analytics" && post) {
            cls = ".AnalyticsResponse";
            return PostAnalytics(request, context);
        }
        if (request.Path == "/v1/reports" && get) {
            cls = ".ListReportsResponse";
            RequireAdmin(request, context);
            return Reply(200, Json{{"@class", cls}, {"reports", ListReports(context.Db)}});
        }
        constexpr std::string_view prefix = "/v1/reports/";
        if (get && request.Path.rfind(prefix, 0) == 0) {
            cls = ".ReportResponse";
            RequireAdmin(request, context);
            const std::string id = request.Path.substr(prefix.size());
            // A malformed id, also the empty one in "/v1/reports/", skips the database and gets
            // the same 404 as an unknown id.
            auto report = IsSafeName(id) ? FindReport(context.Db, id, true) : std::nullopt;
            if (!report) throw RequestError(404, "UNKNOWN_REPORT", "no report has this id");
            return Reply(200, Json{{"@class", cls}, {"report", *report}});
        }
        throw RequestError(404, "UNKNOWN_REQUEST", "no request has this method and path");
    } catch (const RequestError& error) {
        return ErrorReply(cls, error);
    }
}

namespace {

// Reads the columns by position, so the indexes must follow the order in ReportColumns: id, user
// name, summary, details, creation time.
Json ReportFromRow(ISqlConnection& conn, const SqlRow& row, bool withData) {
    Json report = Json::object();
    report["id"] = row.Text(0);
    report["userName"] = row.Text(1);
    report["summary"] = row.Text(2);
    report["createdAt"] = row.Int(4);
    // Details that cannot be parsed do not fail the report; each of the three lists then comes out
    // empty.
    const Json details = Json::parse(row.Text(3), nullptr, false);
    for (const char* member : {"fields", "dimensions", "deviceMetadata"}) {
        report[member] = details.is_object() && details.contains(member) ? details[member] : Json::array();
    }
    Json attachments = Json::array();
    // The data column is added at the end, so indexes 0 to 4 mean the same with and without it,
    // and large texts are not loaded for a listing.
    const auto rows = conn.Query(std::string("SELECT name, file_name, content_type, size, sha256") +
                                     (withData ? ", data" : "") +
                                     " FROM report_attachments WHERE report_id = ? ORDER BY position",
                                 {row.Text(0)});
    for (const auto& a : rows) {
        Json entry{{"name", a.Text(0)}, {"fileName", a.Text(1)}, {"contentType", a.Text(2)}, {"size", a.Int(3)},
                   {"sha256", a.Text(4)}};
        if (withData) entry["data"] = a.Text(5);
        attachments.push_back(std::move(entry));
    }
    report["attachments"] = std::move(attachments);
    return report;
}

// The inner join leaves out a report whose account row is gone. Callers append their own WHERE or
// ORDER BY.
constexpr const char* ReportColumns =
    "SELECT r.id, a.name, r.summary, r.details, r.created_at FROM reports r JOIN accounts a ON a.id = r.account_id";

}  // namespace

Json ListReports(ISqlDatabase& db) {
    Json out = Json::array();
    db.Run([&](ISqlConnection& conn) {
        // Sorted by seq and not by time, so reports stored within the same second still have a
        // fixed order. ReportFromRow then runs one attachment query per report.
        for (const auto& row : conn.Query(std::string(ReportColumns) + " ORDER BY r.seq DESC")) {
            out.push_back(ReportFromRow(conn, row, false));
        }
    });
    return out;
}

// An unknown id gives an empty result and no exception; the web route turns that into a 404 and
// the command line into its own error.
std::optional<Json> FindReport(ISqlDatabase& db, const std::string& id, bool withData) {
    std::optional<Json> out;
    db.Run([&](ISqlConnection& conn) {
        auto rows = conn.Query(std::string(ReportColumns) + " WHERE r.id = ?", {id});
        if (!rows.empty()) out = ReportFromRow(conn, rows[0], withData);
    });
    return out;
}

// Returns the decoded bytes. The result is empty when no row matches and also when the stored text
// does not decode.
std::optional<std::string> ReportAttachment(ISqlDatabase& db, const std::string& id, const std::string& name) {
    std::optional<std::string> data;
    db.Run([&](ISqlConnection& conn) {
        auto rows = conn.Query("SELECT data FROM report_attachments WHERE report_id = ? AND name = ?", {id, name});
        if (!rows.empty()) data = FromBase64(rows[0].Text(0));
    });
    return data;
}

Json ListAnalyticsEvents(ISqlDatabase& db, const std::string& user) {
    Json out = Json::array();
    db.Run([&](ISqlConnection& conn) {
        std::string sql =
            "SELECT a.name, e.name, e.event_values, e.event_time, e.received_at FROM analytics_events e"
            " JOIN accounts a ON a.id = e.account_id";
        std::vector<SqlValue> params;
        // An empty user lists everyone's events. The name is bound as a parameter, and the ORDER
        // BY is added last because it must follow the WHERE.
        if (!user.empty()) {
            sql += " WHERE a.name = ?";
            params.emplace_back(user);
        }
        // The order is that of arrival. The event times come from clients and need not rise along
        // the list.
        for (const auto& row : conn.Query(sql + " ORDER BY e.seq", params)) {
            Json values = Json::parse(row.Text(2), nullptr, false);
            // Values that cannot be parsed are shown as an empty object, so one bad row does not
            // stop the listing.
            out.push_back(Json{{"userName", row.Text(0)}, {"name", row.Text(1)},
                               {"values", values.is_discarded() ? Json::object() : values},
                               {"time", row.Int(3)}, {"receivedAt", row.Int(4)}});
        }
    });
    return out;
}

}  // namespace Vell::Server
