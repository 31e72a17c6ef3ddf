/*
 * Gives each test a server over a database address obtained for the parameter's store, with
 * helpers to build events and read tables. SetUp has to create Server first, since the SQL helpers
 * and UserId go through it. Rows turns a query into nested JSON arrays of text, and Count is built
 * on it.
 */
#pragma once
// The server test fixture, run once on SQLite and once on PostgreSQL.
#include <gtest/gtest.h>

#include <memory>

#include "support/ServerHarness.h"

namespace Vell::Testing {

inline constexpr const char* KnownPassword = "Correct-Horse-42";

class ServiceTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        std::string reason;
        _address = NewDatabaseAddress(GetParam(), reason);
        // No address means the store cannot be used here; the reason becomes the skip text and
        // Server stays null.
        if (_address.empty()) GTEST_SKIP() << reason;
        Server::ServiceOptions options;
        options.AccountFailureLimit = 3;
        options.AddressFailureLimit = 6;
        options.FailureWindowSeconds = 900;
        options.SessionSeconds = 3600;
        // The callback holds this and appends to Logged, which is declared before Server and so
        // outlives it.
        options.Log = [this](const std::string& line) { Logged += line + "\n"; };
        Server = std::make_unique<ServerHarness>(_address, options);
    }

    Backend::Json Rows(const std::string& sql) {
        Backend::Json out = Backend::Json::array();
        Server->Database().Run([&](Server::ISqlConnection& conn) {
            for (const auto& row : conn.Query(sql)) {
                Backend::Json r = Backend::Json::array();
                // A null column becomes JSON null, distinct from empty text.
                for (const auto& column : row.Columns) r.push_back(column ? Backend::Json(*column) : Backend::Json());
                out.push_back(r);
            }
        });
        return out;
    }
    std::int64_t Count(const std::string& table) { return std::stoll(Rows("SELECT COUNT(*) FROM " + table)[0][0].get<std::string>()); }

    static Backend::LogEventRequest Progress(const std::string& path, std::int64_t value) {
        Backend::LogEventRequest event(Backend::EventKeys::ProgressUpdate);
        event.SetEventAttribute("PATH", path).SetEventAttribute("VAL", value);
        return event;
    }
    static Backend::LogEventRequest WithPlayer(const char* key, const std::string& playerId) {
        Backend::LogEventRequest event(key);
        event.SetEventAttribute("PLAYER_ID", playerId);
        return event;
    }
    std::string UserId(const std::string& token) {
        return Server->Get("/v1/account", token).Body["userId"].get<std::string>();
    }

    std::string _address;
    std::string Logged;
    // Server before :: names the namespace, since that lookup ignores variables; before -> it is
    // this member.
    std::unique_ptr<ServerHarness> Server;
};

inline std::string StoreName(const ::testing::TestParamInfo<StoreKind>& info) { return StoreKindName(info.param); }

}  // namespace Vell::Testing
