// BackendConnectionHandler on a "Game Controller" with the run's installer,
// against the scripted backend: silent log-in, its report, and the
// disconnects and reconnects of pause, resume and quit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ScriptedBackend.h"
#include "backend/BackendConnectionHandler.h"
#include "engine/core/ApplicationEvents.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/storage/Resources.h"
#include "navigation/GameController.h"
#include "navigation/MainInstaller.h"
#include "store/App.h"
#include "store/CredentialStore.h"
#include "support/TempFolder.h"

using namespace Vell;
using Backend::BackendConnectionHandler;

namespace {

constexpr double kFrame = 1.0 / 60.0;

using TempDir = Testing::TempFolder;

// Gathers log lines from its construction on, so a test can count those that contain a given text.
// The observer and both readers take the mutex, which keeps a line logged on another thread from
// changing the vector while it is read.
class LogLines {
public:
    LogLines() {
        _observer = Engine::Log::AddObserver([this](Engine::LogLevel, std::string_view line) {
            std::lock_guard lock(_mutex);
            _lines.emplace_back(line);
        });
    }
    int Count(const std::string& text) const {
        std::lock_guard lock(_mutex);
        int count = 0;
        for (const auto& line : _lines) count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    std::vector<std::string> All() const {
        std::lock_guard lock(_mutex);
        return _lines;
    }

private:
    // Mutable because the const readers Count and All must lock it too.
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
    // Declared last, so it is destroyed first, while the mutex and the vector used by its callback
    // still exist.
    Engine::Rx::Subscription _observer;
};

enum class Step { Available, Unavailable, Pause, Resume, Quit };

// One row of the table: the service's state at the start, the account in the user data file, the
// steps to play, then the totals expected over the whole run, start included.
struct Case {
    const char* name;
    bool availableAtStart;
    bool authenticated;
    std::string username;
    std::string password;
    std::vector<Step> steps;
    // What the run of the steps leaves:
    int authOk;
    // Counts the error line, which is expected even when there are no credentials to try. The
    // reports below need an actual log-in, so an empty password gives 1 here and 0 there.
    int authFailed;
    int logIns;
    int reports;
    int connects;
    int disconnects;
};

// Serves both the table-driven test and the plain ones further down. The plain tests have no
// parameter, so they must not call GetParam and instead hand StartWith a Case of their own.
class ConnectionHandler : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        Engine::Resources::SetRoot(VELL_SOURCE_RESOURCES);
    }
    // The world goes first, while the backend and the credential store that its options point to,
    // and the log collector, still exist.
    void TearDown() override { world.reset(); }

    // The user data file of the account, then a world with the run's
    // installer and the handler on the "Game Controller".
    void StartWith(const Case& c) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the world can read it. The values are pasted into the JSON unescaped,
        // so a case must not use quotes or backslashes in them.
        std::ofstream(data.Path() / "userData.json")
            << R"({"Username": ")" << c.username << R"(", "Password": ")" << c.password << R"("})";
        // Plain fields are set here, not SetAvailable: no handler exists yet, and a case that
        // starts available must be noticed by the handler itself.
        backend.Available = c.availableAtStart;
        backend.Authenticated = c.authenticated;
        GameControllers::StartupOptions options;
        options.DataFolder = data.Path();
        options.ConfigFolder = data.Path() / "config";
        // The options carry raw pointers to fixture members, so the store and the backend must
        // outlive the world. Their declaration before it and the reset in TearDown both ensure
        // that.
        options.Credentials = &credentials;
        options.Backend = &backend;
        world = std::make_unique<Engine::World>();
        world->Services().Set<GameControllers::StartupOptions>(options);
        world->NewScene("Start");
        auto& controller = world->CreateObject("Game Controller");
        controller.AddComponent<GameControllers::GameController>();
        controller.AddComponent<GameControllers::MainInstaller>();
        controller.AddComponent<BackendConnectionHandler>();
        // One frame lets the new components start before the installer is asked for a startup
        // error and before the first step of a case.
        world->Step(kFrame);
        ASSERT_EQ(GameControllers::MainInstaller::StartupError(*world), std::nullopt);
    }
    // Plays one step and then one frame, so a reaction that waits for the next frame has also
    // happened before the following step or the final counts.
    void Run(Step step) {
        Engine::ApplicationEvents& events = Engine::ApplicationEvents::Of(*world);
        switch (step) {
            case Step::Available: backend.SetAvailable(true); break;
            case Step::Unavailable: backend.SetAvailable(false); break;
            case Step::Pause: events.NotifyPause(true); break;
            case Step::Resume: events.NotifyPause(false); break;
            case Step::Quit: events.NotifyQuit(); break;
        }
        world->Step(kFrame);
    }
    Store::App& App() { return GameControllers::MainInstaller::ProjectContainer(*world)->Resolve<Store::App>(); }

    TempDir data;
    DataContainers::InMemoryCredentialStore credentials;
    Testing::ScriptedBackend backend;
    std::unique_ptr<Engine::World> world;
    LogLines log;
};

using S = Step;
// The six numbers follow the order of the fields: OK lines, error lines, log-ins, reports,
// connects, disconnects. In ReconnectedServiceLogsInAgain the start gives the first log-in, the
// pause one disconnect, the resume one connect, and only the Available step gives the second
// log-in: 0, 2, 2, 2, 1, 1. A connect alone is thus not expected to log in.
const Case kCases[] = {
    {"AlreadyAuthenticatedOnlySaysOk", false, true, "aiko", "secret-pass", {S::Available}, 1, 0, 0, 0, 0, 0},
    {"NotAuthenticatedLogsInSilentlyAndFilesOneReport", false, false, "aiko", "secret-pass", {S::Available},
     0, 1, 1, 1, 0, 0},
    {"AvailableAtStartCountsAsTheNotification", true, false, "aiko", "secret-pass", {}, 0, 1, 1, 1, 0, 0},
    {"EmptyPasswordStopsAfterTheError", false, false, "aiko", "", {S::Available}, 0, 1, 0, 0, 0, 0},
    {"NoAccountStopsAfterTheError", false, false, "", "", {S::Available}, 0, 1, 0, 0, 0, 0},
    {"UnavailableDoesNothing", false, false, "aiko", "secret-pass", {S::Unavailable}, 0, 0, 0, 0, 0, 0},
    {"PauseWhileUnavailableDisconnectsNothing", false, false, "aiko", "secret-pass", {S::Pause, S::Resume},
     0, 0, 0, 0, 0, 0},
    {"PauseDisconnectsAndResumeReconnects", true, true, "aiko", "secret-pass", {S::Pause, S::Resume},
     1, 0, 0, 0, 1, 1},
    {"ARepeatedPauseDisconnectsOnce", true, true, "aiko", "secret-pass", {S::Pause, S::Pause, S::Resume},
     1, 0, 0, 0, 1, 1},
    {"ReconnectedServiceLogsInAgain", true, false, "aiko", "secret-pass", {S::Pause, S::Resume, S::Available},
     0, 2, 2, 2, 1, 1},
    {"QuitDisconnectsAnAvailableService", true, true, "aiko", "secret-pass", {S::Quit}, 1, 0, 0, 0, 0, 1},
    {"QuitWhileUnavailableDisconnectsNothing", false, true, "aiko", "secret-pass", {S::Quit}, 0, 0, 0, 0, 0, 0},
    {"NothingAfterQuit", true, true, "aiko", "secret-pass", {S::Quit, S::Resume, S::Pause}, 1, 0, 0, 0, 0, 1},
};

TEST_P(ConnectionHandler, FollowsTheServiceAndTheApplication) {
    const Case& c = GetParam();
    StartWith(c);
    for (Step step : c.steps) Run(step);
    EXPECT_EQ(log.Count("GS auth OK"), c.authOk);
    EXPECT_EQ(log.Count("ERROR! GS auth failed"), c.authFailed);
    // The cast keeps the comparison between two signed numbers, since size() is unsigned.
    EXPECT_EQ(static_cast<int>(backend.Authentications.size()), c.logIns);
    EXPECT_EQ(log.Count("GS auth failed - Tried silent login with user: aiko"), c.reports);
    EXPECT_EQ(backend.Connects, c.connects);
    EXPECT_EQ(backend.Disconnects, c.disconnects);
    // With no log-ins this loop checks nothing; the count above is what catches a missing one.
    for (const auto& request : backend.Authentications) {
        EXPECT_EQ(request.UserName, "aiko");
        EXPECT_EQ(request.Password, "secret-pass");
    }
    // The password may go to the backend but must not appear in a log line, whichever path the
    // case took.
    for (const auto& line : log.All()) EXPECT_EQ(line.find("secret-pass"), std::string::npos) << line;
}

// The row's name becomes the last part of the test's name, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ConnectionHandler, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The report is filed before the reply: one per attempt, whatever the outcome.
TEST_F(ConnectionHandler, ALogInReplyDecidesTheStateAndTheReportWasFiledBefore) {
    for (const bool accepted : {true, false}) {
        SCOPED_TRACE(accepted ? "accepted" : "refused");
        // A new collector each round makes the count start at 0; the fixture's own log runs
        // through both rounds and would show 2 in the second.
        LogLines attempt;
        Backend::AuthenticationReply reply;
        reply.HasErrors = !accepted;
        // Scripted before the log-in so that the request finds a reply. The backend holds it until
        // DeliverAll, which opens the gap in which the report and the state are checked.
        backend.ScriptAuthentication(reply);
        StartWith({"", false, false, "aiko", "secret-pass", {}, 0, 0, 0, 0, 0, 0});
        Run(Step::Available);
        EXPECT_EQ(attempt.Count("Tried silent login with user: aiko"), 1);
        EXPECT_FALSE(App().Store()->GetState().LoginData.IsLoggedIn);
        backend.DeliverAll();
        EXPECT_EQ(App().Store()->GetState().LoginData.IsLoggedIn, accepted);
        EXPECT_EQ(attempt.Count("Tried silent login with user: aiko"), 1);
        // The world ends before the service is switched off, so no handler hears that change, and
        // the next round starts again from an unavailable service.
        world.reset();
        backend.SetAvailable(false);
    }
}

// The handler acts as one per world: a second one takes its whole object away and leaves the first
// in place, still registered with the backend.
TEST_F(ConnectionHandler, ASecondHandlerRemovesItsObjectAndTheFirstKeepsListening) {
    StartWith({"", false, false, "aiko", "secret-pass", {}, 0, 0, 0, 0, 0, 0});
    BackendConnectionHandler* first = BackendConnectionHandler::Instance(*world);
    ASSERT_NE(first, nullptr);
    auto& copy = world->CreateObject("Copy");
    copy.AddComponent<BackendConnectionHandler>();
    world->Step(kFrame);
    EXPECT_EQ(world->Find("Copy", true), nullptr);
    EXPECT_EQ(BackendConnectionHandler::Instance(*world), first);
    // If the copy had left a listener behind, the step below would cause two log-ins instead of
    // one.
    EXPECT_EQ(backend.AvailabilityHandlerCount(), 1u);
    Run(Step::Available);
    EXPECT_EQ(backend.Authentications.size(), 1u);
}

TEST_F(ConnectionHandler, TheWorldsEndEndsTheAvailabilityListener) {
    StartWith({"", false, false, "aiko", "secret-pass", {}, 0, 0, 0, 0, 0, 0});
    // Checked before the world ends, so that the 0 afterwards shows a listener being removed and
    // not one that was missing from the start.
    EXPECT_EQ(backend.AvailabilityHandlerCount(), 1u);
    world.reset();
    EXPECT_EQ(backend.AvailabilityHandlerCount(), 0u);
    // A listener left over from the ended world would be called here and would try to log in
    // through a handler that no longer exists.
    backend.SetAvailable(true);
    EXPECT_TRUE(backend.Authentications.empty());
}

}  // namespace
