/*
 * Covers logging in through a scripted backend and the settings thunks, which need no backend. A
 * login dispatches its begin action at once, then success or failure when the reply is delivered,
 * and without a backend it fails straight away. The tests inspect the request between those two
 * steps, then the display text, login flag and stored credentials afterwards. The settings
 * creators are checked through one shared template, followed by a run of unlock and lock on a
 * small catalogue.
 */
#include <gtest/gtest.h>

#include "ScriptedBackend.h"
#include "ThunkHarness.h"
#include "store/actions/LoginActions.h"
#include "store/actions/SettingsActions.h"
#include "store/thunks/LoginActionCreators.h"
#include "store/thunks/SettingsActionCreators.h"

using namespace Vell;
using namespace Vell::Actions;
using Vell::Testing::Catalogue;
using Vell::Testing::ScriptedBackend;
using Vell::Testing::ThunkHarness;

namespace {

// Name and password are used as a pair: if either input is empty, both are replaced.
const PlaceholderAccount kPlaceholder{"guest@vell", "guest-pass"};

struct LoginCase {
    const char* name;
    const char* username;
    const char* password;
    const char* sentName;
    const char* sentPassword;
};

// A half-filled form never mixes the two accounts: an empty name with the password pw sends the
// placeholder's password, not pw.
TEST(Login, AnEmptyNameOrPasswordLogsInThePlaceholderAccount) {
    const LoginCase cases[] = {
        {"both given", "mika", "pw", "mika", "pw"},
        {"empty password", "mika", "", "guest@vell", "guest-pass"},
        {"empty name", "", "pw", "guest@vell", "guest-pass"},
        {"neither", "", "", "guest@vell", "guest-pass"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedBackend backend;
        ThunkHarness harness;
        harness.Dispatch(LoginActionCreators::Login(c.username, c.password, &backend, kPlaceholder));
        // No reply has been delivered yet, so the begin action stands alone and the text still
        // says that it is waiting.
        EXPECT_TRUE(harness.SawExactly<BeginLoginAction>());
        EXPECT_EQ(harness.State().LoginData.DisplayText, "Waiting...");
        ASSERT_EQ(backend.Authentications.size(), 1u);
        EXPECT_EQ(backend.Authentications[0].UserName, c.sentName);
        EXPECT_EQ(backend.Authentications[0].Password, c.sentPassword);

        backend.ScriptAuthentication({});
        // The scripted backend answers requests made after a reply is scripted; replay the request.
        harness.Clear();
        // The first request was made before any reply was scripted and stays unanswered, so this
        // second one accounts for the single success expected below.
        harness.Dispatch(LoginActionCreators::Login(c.username, c.password, &backend, kPlaceholder));
        backend.DeliverAll();
        EXPECT_TRUE((harness.SawExactly<BeginLoginAction, LoginSucceededAction>()));
        EXPECT_TRUE(harness.State().LoginData.IsLoggedIn);
        EXPECT_EQ(harness.State().LoginData.DisplayText, "Success");
        // The state keeps the credentials that were sent, which in the fallback cases are the
        // placeholder's and not the ones typed in.
        EXPECT_EQ(harness.State().UserData.Username, c.sentName);
        EXPECT_EQ(harness.State().UserData.Password, c.sentPassword);
    }
}

// A refusal changes the display text but does not log out a user who was already in. The password
// remains unset because credentials are stored on success, not when the request is made.
TEST(Login, AFailedLogInShowsTheFailureAndLeavesTheLoginFlag) {
    ScriptedBackend backend;
    Backend::AuthenticationReply refused;
    refused.HasErrors = true;
    refused.JSONString = R"({"error":{"DETAILS":"UNRECOGNISED"}})";
    backend.ScriptAuthentication(refused);
    ThunkHarness harness;
    harness.MutableState().LoginData.IsLoggedIn = true;  // logged in before: stays so
    harness.Dispatch(LoginActionCreators::Login("mika", "wrong", &backend, kPlaceholder));
    backend.DeliverAll();
    EXPECT_TRUE((harness.SawExactly<BeginLoginAction, LoginFailedAction>()));
    EXPECT_EQ(harness.State().LoginData.DisplayText,
              "Login failed. Check username and password, or network connection.");
    EXPECT_TRUE(harness.State().LoginData.IsLoggedIn);
    EXPECT_EQ(harness.State().UserData.Password, std::nullopt);
}

// A second login does not cancel the first, and both replies are applied in order. Here a succeeds
// and then b is refused, so the text shows b's failure while the stored username is still a.
TEST(Login, TheReplyThatArrivesLastDecides) {
    ScriptedBackend backend;
    Backend::AuthenticationReply refused;
    refused.HasErrors = true;
    // Scripted in request order: the success goes to a, the refusal to b.
    backend.ScriptAuthentication({});
    backend.ScriptAuthentication(refused);
    ThunkHarness harness;
    harness.Dispatch(LoginActionCreators::Login("a", "1", &backend, kPlaceholder));
    harness.Dispatch(LoginActionCreators::Login("b", "2", &backend, kPlaceholder));
    backend.DeliverAll();
    EXPECT_EQ(backend.Authentications.size(), 2u);
    EXPECT_EQ(harness.State().LoginData.DisplayText,
              "Login failed. Check username and password, or network connection.");
    EXPECT_EQ(harness.State().UserData.Username, "a");
}

// There is no request to wait for, so the failure action follows the begin action within the same
// dispatch.
TEST(Login, WithoutABackendTheLogInFails) {
    ThunkHarness harness;
    harness.Dispatch(LoginActionCreators::Login("mika", "pw", nullptr, kPlaceholder));
    EXPECT_TRUE((harness.SawExactly<BeginLoginAction, LoginFailedAction>()));
    EXPECT_FALSE(harness.State().LoginData.IsLoggedIn);
}

// A has to be named by the caller, since it appears in no parameter. The creator is passed as a
// function pointer so that it can be called repeatedly: once to dispatch, then twice more to
// compare the pointers it returns.
template <class A>
void ExpectDispatchesOnly(Redux::ActionPtr (*creator)()) {
    ThunkHarness harness;
    harness.Dispatch(creator());
    EXPECT_TRUE(harness.SawExactly<A>()) << typeid(A).name();
    EXPECT_EQ(creator(), creator()) << "the thunk is made once";
}

TEST(SettingsThunks, EachDispatchesExactlyItsAction) {
    ExpectDispatchesOnly<UnlockAllChallengesAction>(&SettingsActionCreators::UnlockAllLevels);
    ExpectDispatchesOnly<ReLockAllChallengesAction>(&SettingsActionCreators::LockAllLevels);
    ExpectDispatchesOnly<UpdateContentAction>(&SettingsActionCreators::UpdateContent);
    ExpectDispatchesOnly<CancelContentUpdateAction>(&SettingsActionCreators::CancelContentUpdate);
    ExpectDispatchesOnly<ClearContentAction>(&SettingsActionCreators::ClearContent);
    ExpectDispatchesOnly<UpdateCompletedAction>(&SettingsActionCreators::UpdateCompleted);
    ExpectDispatchesOnly<RestoreProgressAction>(&SettingsActionCreators::RestoreProgress);
    ExpectDispatchesOnly<LogoutUserAction>(&SettingsActionCreators::Logout);
    // Guards the reuse of thunks from the other side: each creator must return its own object, not
    // one shared between creators.
    EXPECT_NE(SettingsActionCreators::UnlockAllLevels(), SettingsActionCreators::LockAllLevels());
}

// Locking writes 0 and keeps the entries, so the count is still 3 afterwards. The challenges have
// 1, 3 and 2 levels to show that the result does not depend on the level count.
TEST(SettingsThunks, UnlockThenLockLeavesEveryCatalogueChallengeAtZero) {
    ThunkHarness harness(Catalogue({{1, "EP1", 1}, {2, "EP1", 3}, {3, "EP2", 2}}));
    harness.Dispatch(SettingsActionCreators::UnlockAllLevels());
    harness.Dispatch(SettingsActionCreators::LockAllLevels());
    const auto& progress = harness.State().UserData.LevelProgress;
    EXPECT_EQ(progress.Count(), 3u);
    for (int id : {1, 2, 3}) {
        // Asserted before the next line dereferences the pointer; a missing entry would otherwise
        // crash the run instead of failing the test.
        ASSERT_NE(progress.Find(id), nullptr) << id;
        EXPECT_EQ(*progress.Find(id), 0.0f) << id;
    }
}

}  // namespace
