/*
 * Checks where settings and secrets come from and where they end up. Settings start from a
 * built-in resource, and a user file is laid over it member by member, with a bad value logged and
 * replaced by the built-in one. The credential store translates the app's password name into a
 * configured key and remembers the last known value to spare calls to the platform store beneath
 * it. The tutorial's user data manager is checked on its own, without an app, because it answers
 * from memory and a fixed skill list.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "PersistenceSupport.h"
#include "persistence/AppSettings.h"
#include "persistence/PlatformCredentialStore.h"
#include "persistence/TutorialUserDataManager.h"
#include "persistence/UserDataManager.h"
#include "store/App.h"
#include "store/UserDataFile.h"
#include "store/actions/LoginActions.h"

using namespace Vell;
using namespace Vell::GameControllers;
using Vell::Testing::Captured;
using Vell::Testing::Fixture;
using Vell::Testing::ReadText;
using Vell::Testing::WriteText;

namespace {

TEST(AppSettings, BuiltInValuesComeFromTheResource) {
    // An empty path stands for no user file, so the result is the resource alone.
    AppSettings settings = AppSettings::Load("");
    EXPECT_EQ(settings.BackendEndpoint, "embedded");
    EXPECT_FALSE(settings.ContentListingUrl.empty());
    EXPECT_FALSE(settings.MakerWebsiteUrl.empty());
    EXPECT_FALSE(settings.PrivacyPolicyUrl.empty());
    EXPECT_FALSE(settings.ReportServiceUrl.empty());
    EXPECT_FALSE(settings.PlaceholderAccount.Username.empty());
    EXPECT_FALSE(settings.PlaceholderAccount.Password.empty());
    EXPECT_EQ(settings.CredentialKey, "vell.backend.password");
    EXPECT_EQ(settings.SpeechEngine, "recognizer");
    EXPECT_EQ(settings.AudioEngine, "native");
}

TEST(AppSettings, AUserFileOverridesTheMembersItHoldsAndBadMembersAreLogged) {
    // Loaded before the capture starts, so that its own messages stay out of the log; it is the
    // reference for members the file lacks or gets wrong.
    const AppSettings builtIn = AppSettings::Load("");
    Captured log;
    AppSettings settings = AppSettings::Load(Fixture("settings_override.json"));
    EXPECT_EQ(settings.BackendEndpoint, "http://127.0.0.1:8080");
    EXPECT_EQ(settings.PlaceholderAccount.Username, "override-guest");
    EXPECT_EQ(settings.PlaceholderAccount.Password, builtIn.PlaceholderAccount.Password);  // not in the file
    EXPECT_EQ(settings.CredentialKey, "vell.test.password");
    EXPECT_EQ(settings.SpeechEngine, "typed");
    EXPECT_FALSE(log.Has(Engine::LogLevel::Warning, "unknown member /speechEngine"));
    EXPECT_EQ(settings.ReportServiceUrl, builtIn.ReportServiceUrl);  // 7 is not a text
    EXPECT_EQ(settings.ContentListingUrl, builtIn.ContentListingUrl);
    EXPECT_TRUE(log.Has(Engine::LogLevel::Error, "/reportServiceUrl must be a text"));
    EXPECT_TRUE(log.Has(Engine::LogLevel::Warning, "unknown member /colour"));
    // Reporting the bad members of a file must not put the account's password into the log.
    EXPECT_FALSE(log.Has(builtIn.PlaceholderAccount.Password));
}

TEST(AppSettings, AFileThatIsNotJsonLeavesTheBuiltInSettings) {
    Vell::Testing::Folder folder;
    // Cut-off JSON, an array at the top, an empty file and an empty credentialKey. The second and
    // the fourth do parse, so the shape and the key have to be checked after parsing as well.
    for (const char* text : {"{\"backendEndpoint\": ", "[1, 2]", "", "{\"credentialKey\": \"\"}"}) {
        WriteText(folder / "settings.json", text);
        Captured log;
        AppSettings settings = AppSettings::Load(folder / "settings.json");
        EXPECT_EQ(settings.BackendEndpoint, "embedded") << text;
        EXPECT_EQ(settings.CredentialKey, "vell.backend.password") << text;
        EXPECT_TRUE(log.Has(Engine::LogLevel::Error, "Settings ")) << text;
        EXPECT_EQ(ReadText(folder / "settings.json"), text);  // the user's file is never rewritten
    }
}

TEST(AppSettings, TheBuiltTargetLevelIs730Or500AndAnythingElseIsLoggedAnd730Used) {
    EXPECT_EQ(AppSettings::Load("").BuiltTargetLevel, 730);  // the built-in value
    Vell::Testing::Folder folder;
    struct Case {
        const char* text;
        int level;
        bool logged;
    };
    // The value must be exactly the number 730 or 500. 600 is outside the set, "500" is a text,
    // and 500.5 must not be cut down to 500; these three give 730 and an error.
    for (const Case& c : {Case{R"({"builtTargetLevel": 730})", 730, false},
                          Case{R"({"builtTargetLevel": 500})", 500, false},
                          Case{R"({"builtTargetLevel": 600})", 730, true},
                          Case{R"({"builtTargetLevel": "500"})", 730, true},
                          Case{R"({"builtTargetLevel": 500.5})", 730, true}}) {
        WriteText(folder / "settings.json", c.text);
        Captured log;
        AppSettings settings = AppSettings::Load(folder / "settings.json");
        EXPECT_EQ(settings.BuiltTargetLevel, c.level) << c.text;
        EXPECT_EQ(log.Has(Engine::LogLevel::Error, "/builtTargetLevel must be 730 or 500"), c.logged) << c.text;
        // A rejected value still belongs to a known member, so it must not be reported as an
        // unknown one too.
        EXPECT_FALSE(log.Has(Engine::LogLevel::Warning, "unknown member /builtTargetLevel")) << c.text;
    }
}

TEST(AppSettings, TheConfigFolderFollowsXdgConfigHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied because the setenv calls below may invalidate the text that getenv points to.
    // Afterwards the pointer only tells whether the variable was set at all, which decides between
    // restoring and unsetting it.
    const std::string savedValue = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/vell-config-test", 1);
    EXPECT_EQ(AppSettings::DefaultUserFile(), std::filesystem::path("/tmp/vell-config-test/vell/settings.json"));
    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);  // only absolute paths count
    // A relative value is passed over: the folder still ends in "vell" but lies somewhere else.
    EXPECT_EQ(AppSettings::ConfigFolder().filename(), "vell");
    EXPECT_NE(AppSettings::ConfigFolder(), std::filesystem::path("relative/ignored/vell"));
    if (saved) ::setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
}

TEST(PlatformCredentialStore, ThePasswordIsKeptUnderTheConfiguredKey) {
    Vell::Testing::Folder folder;
    // The kind is fixed to the encrypted file, so the secret goes into files below the temporary
    // folder, where the checks can look for it.
    auto credentials = PlatformCredentialStore::Open(folder / "data", folder / "config", "custom.password.key",
                                                     Engine::CredentialStore::Kind::EncryptedFile);
    ASSERT_NE(credentials, nullptr);
    Store::App app(Store::AppReducers{}, Store::AppOptions{folder / "data", credentials.get()});
    app.Initialize();
    UserDataManager manager(&app, nullptr);
    manager.Initialize();
    Captured log;
    app.Dispatch(Actions::LoginSucceededAction("Success", "mika", "s3cret-pass"));

    // The app asks for PasswordCredentialKey and the store swaps in the configured name. The
    // engine's store therefore holds the secret under the custom key and nothing under the app's
    // own name.
    EXPECT_EQ(credentials->Engine().Get("custom.password.key"), "s3cret-pass");
    EXPECT_EQ(credentials->Engine().Get(DataContainers::PasswordCredentialKey), std::nullopt);
    EXPECT_EQ(credentials->Get("other"), std::nullopt);  // other names pass through
    EXPECT_TRUE(std::filesystem::exists(folder / "data" / "credentials.enc"));
    // The key file lies in the config folder, apart from the encrypted data it belongs to.
    EXPECT_TRUE(std::filesystem::exists(folder / "config" / "credentials.key"));
    for (const char* name : {"userData.json", "credentials.enc"}) {
        EXPECT_EQ(ReadText(folder / "data" / name).find("s3cret-pass"), std::string::npos) << name;
    }
    EXPECT_FALSE(log.Has("s3cret-pass"));

    // A new run finds it again for the silent log-in.
    Store::App next(Store::AppReducers{}, Store::AppOptions{folder / "data", credentials.get()});
    next.Initialize();
    // The second app shares only the folder and the credential store with the first, so the
    // password must have come from there.
    EXPECT_EQ(next.Store()->GetState().UserData.Password, "s3cret-pass");
}

// A platform store that counts calls and can be told to fail.
class CountingStore : public Engine::CredentialStore {
public:
    std::optional<std::string> Get(std::string_view key) const override {
        // Reads are counted like writes, so a test can tell an answer from memory from one that
        // reached the platform.
        ++calls;
        auto found = secrets.find(std::string(key));
        return found == secrets.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    bool Set(std::string_view key, std::string_view secret) override {
        ++calls;
        // A refused write has already been counted, and it leaves the secrets as they were.
        if (failing) return false;
        secrets[std::string(key)] = secret;
        return true;
    }
    bool Remove(std::string_view key) override {
        ++calls;
        if (failing) return false;
        secrets.erase(std::string(key));
        return true;
    }
    Kind StoreKind() const override { return Kind::EncryptedFile; }
    std::string Description() const override { return "counting"; }

    // Mutable because Get is const and still has to count.
    mutable int calls = 0;
    bool failing = false;
    std::map<std::string, std::string> secrets;
};

TEST(PlatformCredentialStore, AnUnchangedPasswordIsNotWrittenAgain) {
    auto owned = std::make_unique<CountingStore>();
    // The store takes over the object on the next line; this reference keeps the counter and the
    // map within reach and is valid as long as the store lives.
    CountingStore& platform = *owned;
    PlatformCredentialStore store(std::move(owned), "k");
    // Call 1. The store remembers that there is no password, which is why the Remove that follows
    // needs no call.
    EXPECT_EQ(store.Get(DataContainers::PasswordCredentialKey), std::nullopt);
    store.Remove(DataContainers::PasswordCredentialKey);  // known to be absent: no call
    EXPECT_EQ(platform.calls, 1);
    // Five equal writes cost one call: the first goes through, and the other four match the
    // remembered value.
    for (int i = 0; i < 5; ++i) store.Set(DataContainers::PasswordCredentialKey, "pw");
    EXPECT_EQ(platform.calls, 2);
    EXPECT_EQ(platform.secrets["k"], "pw");
    // Answered from memory. The count of 4 below is these 2 calls, the Set of "new" and the first
    // Remove; the second Remove finds nothing left to delete.
    EXPECT_EQ(store.Get(DataContainers::PasswordCredentialKey), "pw");
    store.Set(DataContainers::PasswordCredentialKey, "new");
    store.Remove(DataContainers::PasswordCredentialKey);
    store.Remove(DataContainers::PasswordCredentialKey);
    EXPECT_EQ(platform.calls, 4);
    EXPECT_TRUE(platform.secrets.empty());

    // A write that failed is tried again next time.
    platform.failing = true;
    // Call 5, which fails. If "pw" were remembered here as stored, the same Set further down would
    // be skipped and the password would never reach the platform store; instead it becomes call 6.
    store.Set(DataContainers::PasswordCredentialKey, "pw");
    platform.failing = false;
    store.Set(DataContainers::PasswordCredentialKey, "pw");
    EXPECT_EQ(platform.calls, 6);
    EXPECT_EQ(platform.secrets["k"], "pw");
}

TEST(TutorialUserDataManager, SavesNothingAndAlwaysShowsTheOneIntroductionsSkill) {
    TutorialUserDataManager tutorial;
    EXPECT_EQ(tutorial.EP_ChallengeStatus(), DataContainers::MeetingStatus::Ask_your_boss_First);
    EXPECT_EQ(tutorial.targetTOEICLevel(), DataContainers::TargetTOEICLevel::TOEIC_500);
    EXPECT_FALSE(tutorial.HasViewedTutorial());
    EXPECT_FALSE(tutorial.HasWatchedTutorial());
    EXPECT_EQ(tutorial.MostRecentlyCompletedChallenge(), std::nullopt);
    EXPECT_TRUE(tutorial.VocabList().empty());

    // Three attempts to change the skills: adding, replacing, and pushing into what SkillList
    // returns. None may show in the list read afterwards.
    tutorial.AddNewSkills({"Negotiation"});
    tutorial.SetSkillList({{"Other", 99}});
    tutorial.SkillList().push_back({"Pushed", 1});
    const auto skills = tutorial.SkillList();
    ASSERT_EQ(skills.size(), 1u);
    EXPECT_EQ(skills[0], (DataContainers::SkillData{"Introductions", 10}));

    tutorial.SetChallengeRewardViewedForChallenge(1, 1);
    // The viewed reward is dropped, while the completed challenge and the target level set below
    // are kept in the object.
    EXPECT_FALSE(tutorial.HasSeenLevelUnlockedAnimation(1, 1));
    tutorial.SetMostRecentlyCompletedChallenge("Tutorial");
    tutorial.SettargetTOEICLevel(DataContainers::TargetTOEICLevel::TOEIC_730);
    EXPECT_EQ(tutorial.MostRecentlyCompletedChallenge(), "Tutorial");
    EXPECT_EQ(tutorial.targetTOEICLevel(), DataContainers::TargetTOEICLevel::TOEIC_730);
}

}  // namespace
