// The log-in form and the settings panel in the real menu scene, against a
// scripted backend: what the learner sees, what is dispatched and what is stored.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "backend/ScriptedBackend.h"
#include "support/LogCapture.h"
#include "MenuWorld.h"
#include "engine/storage/Preferences.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIInput.h"
#include "menus/LoginView.h"
#include "persistence/UserDataManager.h"
#include "store/CredentialStore.h"
#include "store/thunks/LoginActionCreators.h"

namespace Vell::Testing {
namespace {

using Actions::LoginActionCreators;

// Fixture for the log-in form and the settings panel. The start-up options hold plain pointers to
// the scripted backend and the download counter, so both are members and live through the whole
// test.
class AccountViews : public MenuWorld {
protected:
    // The base sets up first, then the two pointers go into the options. This has to be done
    // before a test calls Open, which starts the menu.
    void SetUp() override {
        MenuWorld::SetUp();
        options.Backend = &backend;
        options.DownloadManager = &downloads;
    }
    void TearDown() override {
        // The input driver was built on a reference to the world, so it is released before the
        // base tears down.
        input.reset();
        MenuWorld::TearDown();
    }
    // Kept apart from SetUp so that a test can first put a saved user file, a preference or a
    // scripted reply in place. The input driver is made once the scene is open, and the slides are
    // settled so that clicks meet objects at rest.
    void Open() {
        OpenMenu();
        input = std::make_unique<Engine::UIInput>(*world);
        SettleSlides();
    }
    Engine::GameObject* Object(const std::string& name) { return world->Find(name, true); }
    // A missing object counts as not active, so a false result does not tell hidden from absent.
    bool Active(const std::string& name) {
        Engine::GameObject* o = Object(name);
        return o && o->ActiveInHierarchy();
    }
    // The object must exist and carry an input field; neither is checked here.
    Engine::InputField& Field(const std::string& name) { return *Object(name)->GetComponent<Engine::InputField>(); }
    // Types into a field as a learner does: click it, then type.
    void Fill(const std::string& field, const std::string& text) {
        // ASSERT_EQ in a void helper leaves only the helper, so after a failed step the calling
        // test still runs on.
        ASSERT_EQ(input->ClickObject(*Object(field)), "");
        // Control+A selects what the field already holds, so the typed text replaces it. Tests
        // that fill the same field for several cases in turn depend on this.
        ASSERT_EQ(input->PressKey(Engine::Key::A, Engine::KeyModifier::Control), "");
        ASSERT_EQ(input->TypeText(text), "");
    }
    void Click(const std::string& label) { ASSERT_EQ(input->ClickByLabel(label), ""); }
    // Lets a frame pass, has the manager write its data out, then reads the file as raw text.
    // Callers search for the exact JSON spelling. A file that does not exist reads as no text, so
    // a check that a name is absent also holds then.
    std::string SavedFile() {
        Frames(1);
        Container().Resolve<GameControllers::UserDataManager>().Flush();
        std::ifstream in(data.Path() / "userData.json");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Gives nullopt when nothing is stored under the password key, which is how the tests tell "no
    // password" from any stored one.
    std::optional<std::string> StoredPassword() { return credentials.Get(DataContainers::PasswordCredentialKey); }
    static Backend::AuthenticationReply Refused() {
        Backend::AuthenticationReply reply;
        reply.HasErrors = true;
        reply.JSONString = R"({"error":{"code":"UNRECOGNISED"}})";
        return reply;
    }
    static Backend::AuthenticationReply Accepted() {
        Backend::AuthenticationReply reply;
        reply.UserId = "u-1";
        return reply;
    }

    // Counts calls instead of doing work. It always reports that no download is active, so what
    // the panel shows during an update does not come from this answer.
    struct Downloads : Store::IAssetBundleDownloadManager {
        int updates = 0, cancels = 0, deletes = 0;
        void StartUpdateContent() override { ++updates; }
        void CancelUpdateContent() override { ++cancels; }
        void DeleteAssetBundleDataFromDisk() override { ++deletes; }
        bool downloadIsActive() const override { return false; }
    };

    ScriptedBackend backend;
    Downloads downloads;
    std::unique_ptr<Engine::UIInput> input;
};

TEST_F(AccountViews, AWrongPasswordShowsTheFailureAndStoresNothingTheRightOneLogsIn) {
    Open();
    ASSERT_TRUE(Active("LoginView"));
    EXPECT_FALSE(OnScreen(L::LandingButtons));

    Fill("UsernameField", "aiko.tanaka");
    ASSERT_EQ(input->PressKey(Engine::Key::Tab), "");  // on to the password
    EXPECT_TRUE(Field("PasswordField").IsFocused());
    ASSERT_EQ(input->TypeText("wrong"), "");
    EXPECT_EQ(Engine::UIInput::LabelOf(*Object("PasswordField")), "*****");
    // The reply is scripted before the click but held until DeliverAll. That gap lets the test see
    // the waiting text while the request is open.
    backend.ScriptAuthentication(Refused());
    Click("Log in");
    Frames(1);
    EXPECT_TRUE(Active("StatusPanel"));
    EXPECT_EQ(Engine::UIInput::LabelOf(*Object("StatusPanel")), LoginActionCreators::WaitingText);
    backend.DeliverAll();
    Frames(1);
    ASSERT_EQ(backend.Authentications.size(), 1u);
    EXPECT_EQ(backend.Authentications[0].UserName, "aiko.tanaka");
    EXPECT_EQ(backend.Authentications[0].Password, "wrong");
    EXPECT_TRUE(Engine::UIInput::AnyLabelShows(*world, LoginActionCreators::FailedText));
    EXPECT_FALSE(State().LoginData.IsLoggedIn);
    EXPECT_EQ(Field("PasswordField").Text(), "");  // typed again, not kept
    // A refused log-in must leave no trace: the name is absent from the user file and the password
    // from the credential store.
    EXPECT_EQ(SavedFile().find("aiko.tanaka"), std::string::npos);
    EXPECT_EQ(StoredPassword(), std::nullopt);

    // OK closes only the status panel.
    Click("OK");
    EXPECT_FALSE(Active("StatusPanel"));
    EXPECT_TRUE(Active("LoginView"));

    // The right password, sent with Return.
    backend.ScriptAuthentication(Accepted());
    // The refusal cleared the password, so a click and typing are enough here, without the
    // select-all of Fill. The user name was kept and is not typed again.
    ASSERT_EQ(input->ClickObject(*Object("PasswordField")), "");
    ASSERT_EQ(input->TypeText("Right-Pw-1"), "");
    ASSERT_EQ(input->PressKey(Engine::Key::Return), "");
    backend.DeliverAll();
    Frames(1);
    EXPECT_TRUE(State().LoginData.IsLoggedIn);
    EXPECT_EQ(State().LoginData.DisplayText, LoginActionCreators::SuccessText);
    // The form is gone one frame after the reply, but the landing buttons are checked only once
    // the slides have settled.
    EXPECT_FALSE(Active("LoginView"));
    SettleSlides();
    EXPECT_TRUE(OnScreen(L::LandingButtons));
    // The two halves of the log-in are stored apart: the name goes into the user file, the
    // password only into the credential store.
    std::string saved = SavedFile();
    EXPECT_NE(saved.find("\"Username\":\"aiko.tanaka\""), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Right-Pw-1"), std::string::npos);
    EXPECT_EQ(StoredPassword(), "Right-Pw-1");
}

// The space, the Japanese letters and the slash are refused in the form itself. Letters, digits,
// dot, at sign, hyphen and underscore pass.
TEST_F(AccountViews, UserNamesTheBackendNeverAcceptsAreNotSent) {
    struct Case {
        const char* name;
        const char* message;  // empty: sent
    };
    const Case cases[] = {
        {"aiko tanaka", UI::LoginView::UsernameCharactersText},
        {"佐藤", UI::LoginView::UsernameCharactersText},
        {"a/b", UI::LoginView::UsernameCharactersText},
        {"aiko.tanaka@example.jp", ""},
        {"x-_9", ""},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The backend keeps all requests of the test, so each case compares with the count before
        // it. A case with a message adds 0, one without adds 1.
        size_t before = backend.Authentications.size();
        Fill("UsernameField", c.name);
        Fill("PasswordField", "pw");
        Click("Log in");
        Frames(1);
        EXPECT_EQ(Engine::UIInput::LabelOf(*Object("ValidationErrorText")), c.message);
        EXPECT_EQ(backend.Authentications.size(), before + (*c.message ? 0 : 1));
        // A case may leave the status panel open; OK closes it so that the next case starts from
        // the form.
        if (Active("StatusPanel")) Click("OK");
    }
    // The field takes 64 characters, the most a name has; longer names set by code are refused.
    Fill("UsernameField", std::string(70, 'a'));
    // Of the 70 characters typed the last six are dropped. Typing can therefore not reach the
    // length check, and the limit is tested on ValidateUsername directly: 64 passes, 65 does not.
    EXPECT_EQ(Field("UsernameField").Text(), std::string(64, 'a'));
    EXPECT_EQ(UI::LoginView::ValidateUsername(std::string(64, 'a')), "");
    EXPECT_EQ(UI::LoginView::ValidateUsername(std::string(65, 'a')), UI::LoginView::UsernameTooLongText);
}

TEST_F(AccountViews, AStoredUserNameSkipsTheForm) {
    {
        // The inner scope closes the stream, so the text is on disk before Open reads it.
        std::ofstream file(data.Path() / "userData.json");
        file << R"({"Username": "aiko.tanaka", "Password": "", "HasViewedTutorial": true})";
    }
    Open();
    EXPECT_TRUE(State().LoginData.IsLoggedIn);
    EXPECT_FALSE(Active("LoginView"));
    EXPECT_TRUE(OnScreen(L::LandingButtons));
    EXPECT_TRUE(backend.Authentications.empty());
}

// The preference sets how the switch is drawn at the start, without unlocking anything. Only a
// change made afterwards reaches the store.
TEST_F(AccountViews, TheSwitchStartsFromItsPreferenceAndOnlyLaterChangesDispatch) {
    {
        Engine::Preferences prefs(data.Path() / Engine::Preferences::DefaultFileName);
        prefs.SetInt("CheckBoxState", 1);
        ASSERT_TRUE(prefs.Save());
    }
    Open();
    auto& toggle = *Object("UnlockAllToggle")->GetComponent<Engine::Toggle>();
    EXPECT_TRUE(toggle.IsOn());
    // The switch is on, yet level 2 has no progress entry at all, which shows that no unlock was
    // dispatched while the scene opened.
    EXPECT_EQ(State().UserData.LevelProgress.Find(2), nullptr);  // not unlocked by the initial value
    // The switch is already on, so it goes off first; only then is setting it on a change.
    toggle.SetIsOn(false);
    toggle.SetIsOn(true);
    for (const auto& [id, challenge] : State().Challenges) {
        // Fatal, because the next line dereferences the entry.
        ASSERT_NE(State().UserData.LevelProgress.Find(id), nullptr) << id;
        EXPECT_EQ(*State().UserData.LevelProgress.Find(id), 1.0f) << id;
    }
    toggle.SetIsOn(false);
    // Switching off sets the progress to 0 and keeps the entries, so Find still returns one for
    // each challenge.
    for (const auto& [id, challenge] : State().Challenges) EXPECT_EQ(*State().UserData.LevelProgress.Find(id), 0.0f) << id;
    // The preference is read, never written.
    Engine::Preferences after(data.Path() / Engine::Preferences::DefaultFileName);
    // The switch ended off, but a new Preferences object on the same file still reads the 1 saved
    // before the scene opened.
    EXPECT_EQ(after.GetInt("CheckBoxState"), 1);
}

TEST_F(AccountViews, SettingsShowTheNameAndTheirButtonsDispatch) {
    backend.ScriptAuthentication(Accepted());
    Open();
    Fill("UsernameField", "aiko.tanaka");
    Fill("PasswordField", "pw-1");
    Click("Log in");
    backend.DeliverAll();
    Frames(1);
    SettleSlides();
    Click("Settings");
    SettleSlides();
    EXPECT_EQ(Engine::UIInput::LabelOf(*Object("LoggedInUsername")), "aiko.tanaka");

    Click("Update content");
    EXPECT_EQ(downloads.updates, 1);
    // The update panel covers the settings while the update runs; its cancel button closes it.
    ASSERT_TRUE(Active("UpdatePanelCancelButton"));
    // The panel has to be closed before the next click, since it covers the settings.
    ASSERT_EQ(input->ClickObject(*Object("UpdatePanelCancelButton")), "");
    EXPECT_EQ(downloads.cancels, 1);
    Click("Clear content");
    // Still 1: clearing the content deletes it and does not start another update.
    EXPECT_EQ(downloads.updates, 1);
    EXPECT_EQ(downloads.deletes, 1);

    // Set to false first, so that finding it true afterwards can only come from logging out.
    GameData().SetFreshStart(false);
    Click("Log out");
    EXPECT_FALSE(State().LoginData.IsLoggedIn);
    EXPECT_EQ(State().UserData.Username, "");
    EXPECT_TRUE(GameData().FreshStart());
    EXPECT_EQ(State().TargetSceneName, "Start");
    // Logging out undoes both stores that a log-in fills, the name in the user file and the
    // password among the credentials.
    EXPECT_EQ(SavedFile().find("aiko.tanaka"), std::string::npos);
    EXPECT_EQ(StoredPassword(), std::nullopt);
}

TEST_F(AccountViews, DiagnosticsLogWhatTheBackendAnswers) {
    {
        std::ofstream file(data.Path() / "userData.json");
        file << R"({"Username": "aiko.tanaka", "Password": "", "HasViewedTutorial": true})";
    }
    Open();
    LogCapture log;
    Backend::AccountDetailsReply details;
    details.UserId = "u-7";
    details.JSONString = R"({"userId":"u-7"})";
    backend.ScriptAccountDetails(details);
    Backend::GetMyTeamsReply teams;
    // Two teams with different types. The type of the last one, "second", is what the log and the
    // leaderboard post are expected to show.
    teams.Teams = {{"t1", "One", "first"}, {"t2", "Two", "second"}};
    backend.ScriptMyTeams(teams);
    Backend::LogEventReply refused;
    refused.HasErrors = true;
    refused.JSONString = "{}";
    backend.ScriptLogEvent(Backend::EventKeys::LeaderboardUpdate, refused);
    // From here replies arrive during the click itself, so no DeliverAll is needed. All replies
    // are scripted before the first click that asks for them.
    backend.SetAnswerAtOnce(true);
    Click("Settings");
    SettleSlides();
    Click("Account details");
    Click("Leaderboard test");
    EXPECT_TRUE(log.Contains("AccountDetailsRequest.UserId:u-7"));
    EXPECT_TRUE(log.Contains("Team type: second"));
    // The app-state event sent at start-up may come at any frame; look at the last leaderboard post.
    auto lastLeaderboardPost = [&]() -> const Backend::LogEventRequest& {
        // Searches from the newest event back, so other events sent in between do not matter.
        for (auto it = backend.LogEvents.rbegin(); it != backend.LogEvents.rend(); ++it)
            if (it->EventKey == Backend::EventKeys::LeaderboardUpdate) return *it;
        ADD_FAILURE() << "no leaderboard post";
        // Static because the lambda returns a reference, which must stay valid after the call.
        // ADD_FAILURE has marked the test as failed without stopping it, so something still has to
        // be returned.
        static const Backend::LogEventRequest none("");
        return none;
    };
    // The lookup is repeated for each check rather than kept, since the list of events grows with
    // later posts.
    EXPECT_EQ(lastLeaderboardPost().GetString("TEAM_TYPE"), "second");
    EXPECT_EQ(lastLeaderboardPost().GetInt("SCORER"), 75);
    EXPECT_TRUE(log.Contains("ERROR: LEADERBOARD_UPDATE - {}"));

    // A refused team request still posts, with the default team type.
    Backend::GetMyTeamsReply noTeams;
    noTeams.HasErrors = true;
    noTeams.JSONString = R"({"error":"x"})";
    backend.ScriptMyTeams(noTeams);
    Backend::LogEventReply accepted;
    backend.ScriptLogEvent(Backend::EventKeys::LeaderboardUpdate, accepted);
    Click("Leaderboard test");
    EXPECT_TRUE(log.Contains(R"(ERROR: GetTeamRequest - {"error":"x"})"));
    EXPECT_EQ(lastLeaderboardPost().GetString("TEAM_TYPE"), "teamtype");
    // The score and the team type run together without a space; the expected text has to match the
    // log exactly.
    EXPECT_TRUE(log.Contains("LEADERBOARD_UPDATED. Score: 75Team type: teamtype"));
}

}  // namespace
}  // namespace Vell::Testing
