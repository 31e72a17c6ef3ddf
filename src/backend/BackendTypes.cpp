/*
 * Builds log event requests and carries them to JSON and back, and writes log event replies as
 * JSON text. The three setters end in Set, which keeps names unique. ToJson puts attributes beside
 * the envelope fields in one flat object, and LogEventRequestFromJson splits them apart again
 * through the same setters. Durable is not part of the JSON, so a request read back has it false.
 */
#include "backend/BackendTypes.h"

#include <cstdint>

namespace Vell::Backend {

namespace {
LogEventRequest& Set(LogEventRequest& request, std::string name, LogEventRequest::Attribute value) {
    for (auto& [existing, current] : request.Attributes) {
        if (existing == name) {
            current = std::move(value);
            return request;
        }
    }
    request.Attributes.emplace_back(std::move(name), std::move(value));
    return request;
}
}  // namespace

LogEventRequest& LogEventRequest::SetEventAttribute(std::string name, std::string value) {
    return Set(*this, std::move(name), Attribute(std::move(value)));
}

LogEventRequest& LogEventRequest::SetEventAttribute(std::string name, const char* value) {
    // A null pointer is stored as an empty string, because constructing std::string from null is
    // undefined.
    return Set(*this, std::move(name), Attribute(std::string(value ? value : "")));
}

LogEventRequest& LogEventRequest::SetEventAttribute(std::string name, std::int64_t value) {
    return Set(*this, std::move(name), Attribute(value));
}

// The result points into Attributes, so setting a further attribute may leave it dangling.
const LogEventRequest::Attribute* LogEventRequest::Find(std::string_view name) const {
    for (const auto& [existing, value] : Attributes) {
        if (existing == name) return &value;
    }
    return nullptr;
}

std::optional<std::string> LogEventRequest::GetString(std::string_view name) const {
    const Attribute* value = Find(name);
    if (!value || !std::holds_alternative<std::string>(*value)) return std::nullopt;
    return std::get<std::string>(*value);
}

std::optional<std::int64_t> LogEventRequest::GetInt(std::string_view name) const {
    const Attribute* value = Find(name);
    if (!value || !std::holds_alternative<std::int64_t>(*value)) return std::nullopt;
    return std::get<std::int64_t>(*value);
}

Json ToJson(const LogEventRequest& request) {
    Json out = Json::object();
    out["@class"] = ".LogEventRequest";
    out["eventKey"] = request.EventKey;
    for (const auto& attribute : request.Attributes) {
        const std::string& name = attribute.first;
        if (name == "@class" || name == "eventKey") continue;  // cannot shadow the envelope
        // The visit keeps the stored type: the string "5" and the integer 5 stay distinct in the
        // JSON.
        std::visit([&](const auto& v) { out[name] = v; }, attribute.second);
    }
    return out;
}

std::optional<LogEventRequest> LogEventRequestFromJson(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    auto cls = json.find("@class");
    auto key = json.find("eventKey");
    if (cls == json.end() || *cls != ".LogEventRequest" || key == json.end() || !key->is_string()) {
        return std::nullopt;
    }
    LogEventRequest request(key->get<std::string>());
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it.key() == "@class" || it.key() == "eventKey") continue;
        if (it->is_string()) {
            request.SetEventAttribute(it.key(), it->get<std::string>());
        } else if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
            // The conversion to int64_t does no range check: 9223372036854775808 would turn
            // negative, so it rejects the whole request.
            return std::nullopt;
        } else if (it->is_number_integer()) {
            request.SetEventAttribute(it.key(), it->get<std::int64_t>());
        } else {
            return std::nullopt;
        }
    }
    return request;
}

std::string MakeLogEventReplyText(const LogEventReply& reply, const Json& error) {
    Json out = Json::object();
    out["@class"] = ".LogEventResponse";
    // A null error becomes an empty object, since the client's Fill takes the mere presence of
    // "error" as failure.
    if (reply.HasErrors) out["error"] = error.is_null() ? Json::object() : error;
    out["scriptData"] = reply.ScriptData;
    // With the replace handler, invalid UTF-8 is substituted; the default handler would throw.
    return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace Vell::Backend
