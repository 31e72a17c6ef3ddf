/*
 * Tests accounts, log-in, log-in limits and sessions of the service through its HTTP interface. A
 * test usually registers a learner, sends requests with the returned token and compares status,
 * error code and body. Where HTTP is not enough it calls the service directly, reads the database
 * tables or looks at the captured log. Time is moved with AdvanceClock, so lock and session expiry
 * need no waiting. The tests take their parameter from the shared fixture and run once for each
 * value it is given.
 */
#include "ServiceTestFixture.h"

namespace Vell::Testing {
namespace {

using Backend::Json;

Json Credentials(const std::string& name, const std::string& password) {
    return Json{{"userName", name}, {"password", password}};
}

TEST_P(ServiceTest, RegisterAuthenticateAndAccountDetailsNameOneUser) {
    HttpResult registered = Server->Post("/v1/register", Credentials("aiko", KnownPassword).dump());
    ASSERT_EQ(registered.Status, 200) << registered.Text;
    EXPECT_FALSE(registered.HasError());
    const std::string id = registered.Body["userId"];

    HttpResult login = Server->Post("/v1/authenticate", Credentials("aiko", KnownPassword).dump());
    ASSERT_EQ(login.Status, 200) << login.Text;
    EXPECT_EQ(login.Body["@class"], ".AuthenticationResponse");
    EXPECT_EQ(login.Body["userId"], id);
    const std::string token = login.Body["authToken"];
    // Logging in makes a new token instead of handing out the one from registration.
    EXPECT_NE(token, registered.Body["authToken"].get<std::string>());

    HttpResult account = Server->Get("/v1/account", token);
    ASSERT_EQ(account.Status, 200);
    EXPECT_EQ(account.Body["userId"], id);
    EXPECT_EQ(account.Body["displayName"], "aiko");
}

TEST_P(ServiceTest, MyTeamsListsTheTeamsTheLearnerIsIn) {
    const std::string token = Server->Register("ken", KnownPassword);
    HttpResult none = Server->Get("/v1/teams", token);
    ASSERT_EQ(none.Status, 200);
    // A learner without teams gets an empty array, not null or a missing field.
    EXPECT_EQ(none.Body["teams"], Json::array());

    Server->Service().JoinTeam("ken", "TOEIC730");
    Server->Service().JoinTeam("ken", "TOEIC730");  // joining twice is one membership
    HttpResult teams = Server->Get("/v1/teams", token);
    ASSERT_EQ(teams.Body["teams"].size(), 1u);
    EXPECT_EQ(teams.Body["teams"][0]["teamType"], "TOEIC730");
}

TEST_P(ServiceTest, RegistrationErrorsCreateNoAccount) {
    // Takes the name for the first case below and is the one account that may exist at the end.
    Server->Register("mika", KnownPassword);
    struct Case {
        std::string body;
        int status;
        std::string code;
    };
    // Each body breaks one rule. "1234567" is one character shorter than the "12345678" used with
    // the numeric user name, where the type of the name is what fails. Text that cannot be parsed
    // gives MALFORMED_JSON; valid JSON of the wrong shape, such as an array, gives
    // INVALID_REQUEST.
    const Case cases[] = {
        {Credentials("mika", "another-password").dump(), 409, "USERNAME_TAKEN"},
        {Credentials("short", "1234567").dump(), 400, "INVALID_PASSWORD"},
        {Credentials("", KnownPassword).dump(), 400, "INVALID_USERNAME"},
        {Credentials("x'; DROP TABLE accounts; --", KnownPassword).dump(), 400, "INVALID_USERNAME"},
        {Credentials(std::string(65, 'a'), KnownPassword).dump(), 400, "INVALID_USERNAME"},
        {R"({"userName": "nopass"})", 400, "INVALID_REQUEST"},
        {R"({"userName": 7, "password": "12345678"})", 400, "INVALID_REQUEST"},
        {"{not json", 400, "MALFORMED_JSON"},
        {"[1, 2]", 400, "INVALID_REQUEST"},
    };
    for (const auto& c : cases) {
        HttpResult result = Server->Post("/v1/register", c.body);
        EXPECT_EQ(result.Status, c.status) << c.body;
        EXPECT_EQ(result.ErrorCode(), c.code) << c.body;
    }
    // The one row is mika's, so none of the refused requests left an account behind.
    EXPECT_EQ(Count("accounts"), 1);
}

TEST_P(ServiceTest, WrongPasswordAndUnknownUserAreRefusedAlike) {
    Server->Register("yuki", KnownPassword);
    HttpResult wrong = Server->Post("/v1/authenticate", Credentials("yuki", "not-the-password").dump());
    HttpResult unknown = Server->Post("/v1/authenticate", Credentials("nobody", KnownPassword).dump());
    EXPECT_EQ(wrong.Status, 401);
    EXPECT_EQ(unknown.Status, 401);
    EXPECT_EQ(wrong.ErrorCode(), "UNRECOGNISED");
    // Compares the whole body, so that not even the wording tells a caller whether the user name
    // exists.
    EXPECT_EQ(unknown.Text, wrong.Text);
    EXPECT_FALSE(wrong.Body.contains("authToken"));
}

TEST_P(ServiceTest, FailedLoginsLockTheAccountUntilTheWindowPasses) {
    Server->Register("taro", KnownPassword);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Server->Post("/v1/authenticate", Credentials("taro", "wrong-password").dump()).Status, 401);
    }
    // After three failures even the right password is refused, so the lock is checked before a
    // correct password can help.
    HttpResult locked = Server->Post("/v1/authenticate", Credentials("taro", KnownPassword).dump());
    EXPECT_EQ(locked.Status, 429);
    EXPECT_EQ(locked.ErrorCode(), "TOO_MANY_ATTEMPTS");

    // Moves past the lock window; the same credentials then work without anyone unlocking the
    // account.
    Server->AdvanceClock(901);
    EXPECT_EQ(Server->Post("/v1/authenticate", Credentials("taro", KnownPassword).dump()).Status, 200);
}

TEST_P(ServiceTest, FailedLoginsFromOneAddressAreLimitedAcrossAccounts) {
    Server->Register("hana", KnownPassword);
    // Six different names fail once each, so no single account comes near its own limit of three.
    // The refusal of hana, who has no failures at all, must therefore come from the count kept for
    // the sender's address.
    for (int i = 0; i < 6; ++i) {
        const std::string name = "guess" + std::to_string(i);
        EXPECT_EQ(Server->Post("/v1/authenticate", Credentials(name, "wrong-password").dump()).Status, 401);
    }
    EXPECT_EQ(Server->Post("/v1/authenticate", Credentials("hana", KnownPassword).dump()).Status, 429);
}

TEST_P(ServiceTest, AnAdministratorUnlocksALockedAccount) {
    Server->Register("jiro", KnownPassword);
    const std::string admin = Server->Register("boss", KnownPassword);
    Server->Service().MakeAdmin("boss");
    // The id has to be fetched before the failures below, because this log-in would be refused
    // once the account is locked.
    const std::string jiroId = UserId(Server->Post("/v1/authenticate", Credentials("jiro", KnownPassword).dump())
                                          .Body["authToken"].get<std::string>());
    for (int i = 0; i < 3; ++i) Server->Post("/v1/authenticate", Credentials("jiro", "wrong-password").dump());
    // Makes sure the account really is locked; otherwise the log-in at the end would prove
    // nothing.
    ASSERT_EQ(Server->Post("/v1/authenticate", Credentials("jiro", KnownPassword).dump()).Status, 429);

    // Sent with a token issued before MakeAdmin was called, so the right has to take effect in a
    // session that already exists. The player is named by user id, not by user name.
    HttpResult unlock = Server->Event(admin, WithPlayer(Backend::EventKeys::UnlockPlayer, jiroId));
    ASSERT_EQ(unlock.Status, 200) << unlock.Text;
    EXPECT_EQ(Server->Post("/v1/authenticate", Credentials("jiro", KnownPassword).dump()).Status, 200);
}

TEST_P(ServiceTest, WrongOrExpiredTokensAreRefused) {
    const std::string token = Server->Register("emi", KnownPassword);
    struct Case {
        std::string token;
        std::string code;
    };
    // No token, an invented one, and a real one with a character added: the match must be exact.
    const Case cases[] = {{"", "NOT_AUTHENTICATED"}, {"0123abcd", "NOT_AUTHENTICATED"}, {token + "x", "NOT_AUTHENTICATED"}};
    for (const auto& c : cases) {
        HttpResult result = Server->Get("/v1/account", c.token);
        EXPECT_EQ(result.Status, 401) << c.token;
        EXPECT_EQ(result.ErrorCode(), c.code) << c.token;
    }
    // The refused attempts must not have harmed the real session.
    EXPECT_EQ(Server->Get("/v1/account", token).Status, 200);
    Server->AdvanceClock(3601);
    HttpResult expired = Server->Get("/v1/account", token);
    EXPECT_EQ(expired.Status, 401);
    EXPECT_EQ(expired.ErrorCode(), "SESSION_EXPIRED");
    // The first request after expiry reports SESSION_EXPIRED and removes the session, so the same
    // token is simply unknown the second time.
    EXPECT_EQ(Server->Get("/v1/account", token).ErrorCode(), "NOT_AUTHENTICATED");  // the session is gone
}

TEST_P(ServiceTest, OnlyAHashOfTheTokenAndOfThePasswordIsStored) {
    const std::string token = Server->Register("sora", KnownPassword);
    const std::string stored = Rows("SELECT password_hash FROM accounts")[0][0];
    // rfind with position 0 can match only at the very start, so this is a test for the prefix.
    EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u) << stored;
    // Searches the full contents of each table for the plain password and the plain token.
    for (const char* table : {"accounts", "sessions", "login_failures", "idempotency"}) {
        const std::string dump = Rows(std::string("SELECT * FROM ") + table).dump();
        EXPECT_EQ(dump.find(KnownPassword), std::string::npos) << table;
        EXPECT_EQ(dump.find(token), std::string::npos) << table;
    }
    // The wrong password contains the real one, so a log entry that repeated the attempted
    // password would be found by the search below.
    Server->Post("/v1/authenticate", Credentials("sora", "wrong-" + std::string(KnownPassword)).dump());
    EXPECT_EQ(Logged.find(KnownPassword), std::string::npos);
}

TEST_P(ServiceTest, TwoServersOnOneDatabaseShareSessionsAndLimits) {
    Server::ServiceOptions options;
    // The limit is three for the account across both servers. Two failures on the first and one on
    // the second reach it, though neither server has seen three itself.
    options.AccountFailureLimit = 3;
    // Opened on the same database as the fixture's server; sessions and failure counts can meet
    // only there.
    ServerHarness second(_address, options);
    const std::string token = Server->Register("rin", KnownPassword);
    EXPECT_EQ(second.Get("/v1/account", token).Status, 200);

    for (int i = 0; i < 2; ++i) Server->Post("/v1/authenticate", Credentials("rin", "wrong-password").dump());
    second.Post("/v1/authenticate", Credentials("rin", "wrong-password").dump());
    EXPECT_EQ(Server->Post("/v1/authenticate", Credentials("rin", KnownPassword).dump()).Status, 429);
}

}  // namespace
}  // namespace Vell::Testing
