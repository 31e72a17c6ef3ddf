// The portal's file chooser against a private bus of the test's own, with a
// stand-in portal on it; and the reading of the file URIs it answers with.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include "PortalStandIn.h"
#include "engine/ui/PortalFileChooser.h"

namespace Vell::Testing {
namespace {

using Engine::PickAnswer;
using Engine::PickOutcome;
using Engine::PortalFileChooser;
using Behaviour = PortalStandIn::Behaviour;

class PortalChooser : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs without a bus.
    void SetUp() override { ASSERT_FALSE(bus.Address().empty()) << bus.Error(); }

    void Serve(Behaviour behaviour) {
        portal = std::make_unique<PortalStandIn>(bus.Address(), std::move(behaviour));
        ASSERT_TRUE(portal->Ready()) << portal->Error();
    }

    // Starts a chooser on address and waits (up to ten seconds) for its answer.
    PickAnswer Choose(const std::string& address) {
        // The promise is shared because the callback must be copyable to fit a std::function,
        // which a promise is not, and because the callback may outlive this call's locals.
        auto answered = std::make_shared<std::promise<PickAnswer>>();
        std::future<PickAnswer> answer = answered->get_future();
        PortalFileChooser chooser(address);
        chooser.Start({"Select a PNG image", "image/png", 512}, [answered](PickAnswer a) { answered->set_value(std::move(a)); });
        if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // ASSERT macros need a function that returns void, so the failure is added by hand and
            // an empty answer is returned.
            ADD_FAILURE() << "the chooser did not answer";
            return {};
        }
        return answer.get();
    }

    // Declared before the portal, so the portal is destroyed first, while its bus still exists.
    PrivateBus bus;
    std::unique_ptr<PortalStandIn> portal;
};

TEST_F(PortalChooser, AsksForOnePngFileWithTheTitle) {
    Serve({.uris = {"file:///tmp/a.png"}});
    // The answer is not looked at; this test is about the call the portal received.
    Choose(bus.Address());
    const auto calls = portal->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].parentWindow, "");
    EXPECT_EQ(calls[0].title, "Select a PNG image");
    EXPECT_EQ(calls[0].optionsSignature, "a{sv}");
    // The token's value is the chooser's own choice, so only its presence is checked.
    EXPECT_FALSE(calls[0].handleToken.empty());
    EXPECT_TRUE(calls[0].modal);
    EXPECT_FALSE(calls[0].multiple);
    // One filter with two rules, a name pattern and a MIME type, which is also the one selected at
    // the start.
    EXPECT_EQ(calls[0].filters, "PNG images:0=*.png,1=image/png");
    EXPECT_EQ(calls[0].currentFilter, "PNG images:0=*.png,1=image/png");
}

TEST_F(PortalChooser, AnswersAsTheResponseSays) {
    using Reply = PortalStandIn::Reply;
    using Signal = PortalStandIn::Signal;
    struct Case {
        const char* what;
        Behaviour behaviour;
        PickOutcome outcome;
        std::string path;
        std::string reason;  // a piece of it
    };
    // A choice that is not a local file counts as Cancelled, with a reason; a failed or malformed
    // exchange counts as Unavailable. The early response is lost unless the chooser listens before
    // it calls, and the portal's own handle has to be taken from the reply.
    const Case cases[] = {
        {"chosen, percent-encoded", {.uris = {"file:///tmp/my%20pictures/caf%C3%A9 1.png"}}, PickOutcome::Chosen,
         "/tmp/my pictures/caf\xC3\xA9 1.png", ""},
        {"the first of several", {.uris = {"file:///tmp/one.png", "file:///tmp/two.png"}}, PickOutcome::Chosen,
         "/tmp/one.png", ""},
        {"cancelled", {.code = 1}, PickOutcome::Cancelled, "", ""},
        {"not a local file", {.uris = {"https://example.org/a.png"}}, PickOutcome::Cancelled, "", "not a local file"},
        {"another host", {.uris = {"file://elsewhere/tmp/a.png"}}, PickOutcome::Cancelled, "", "not a local file"},
        {"ended some other way", {.code = 2}, PickOutcome::Unavailable, "", "response 2"},
        {"chosen without uris", {.uris = {}}, PickOutcome::Unavailable, "", "no uris"},
        {"response before the reply", {.signal = Signal::ResponseFirst, .uris = {"file:///tmp/early.png"}},
         PickOutcome::Chosen, "/tmp/early.png", ""},
        {"a handle of the portal's own", {.reply = Reply::OtherHandle, .uris = {"file:///tmp/other.png"}},
         PickOutcome::Chosen, "/tmp/other.png", ""},
        {"an error reply", {.reply = Reply::Error}, PickOutcome::Unavailable, "", "org.freedesktop.portal.Error.Failed"},
        {"a reply that is not a path", {.reply = Reply::NotAPath}, PickOutcome::Unavailable, "", "malformed"},
        {"a malformed response", {.signal = Signal::Malformed}, PickOutcome::Unavailable, "", "malformed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Serve(c.behaviour);
        const PickAnswer answer = Choose(bus.Address());
        EXPECT_EQ(answer.Outcome, c.outcome);
        EXPECT_EQ(answer.Path, c.path);
        // An empty piece is found at position 0 of any text, so those rows leave the reason
        // unchecked.
        EXPECT_NE(answer.Reason.find(c.reason), std::string::npos) << answer.Reason;
        portal.reset();
    }
}

TEST_F(PortalChooser, WithoutAPortalOrABusItIsUnavailable) {
    // Nothing was served: the bus can be reached, but no portal is on it.
    PickAnswer answer = Choose(bus.Address());
    EXPECT_EQ(answer.Outcome, PickOutcome::Unavailable);
    EXPECT_NE(answer.Reason.find("no desktop portal"), std::string::npos) << answer.Reason;

    // No bus listens at this path. The reason differs from the one above, so a reader can tell
    // which step failed.
    answer = Choose("unix:path=" + (std::filesystem::temp_directory_path() / "vell-no-such-bus").string());
    EXPECT_EQ(answer.Outcome, PickOutcome::Unavailable);
    EXPECT_NE(answer.Reason.find("cannot be reached"), std::string::npos) << answer.Reason;
}

// Sets an environment variable (or removes it, for nullopt) until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : _name(name) {
        // The old value is copied, since setenv may replace the text behind the pointer. _old
        // stays nullopt if the variable was not set.
        if (const char* old = std::getenv(name)) _old = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    // A variable that was unset before is removed again, not left as an empty text.
    ~ScopedEnv() {
        if (_old) {
            ::setenv(_name, _old->c_str(), 1);
        } else {
            ::unsetenv(_name);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* _name;
    std::optional<std::string> _old;
};

TEST_F(PortalChooser, TheSessionBusComesFromTheEnvironmentAndIsNeverStarted) {
    TempFolder runtime{"vell-runtime"};
    {
        // With the variable removed and the runtime folder empty, neither place names a bus. Both
        // are put back at the end of the block, before the second half sets the address.
        ScopedEnv noAddress("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
        ScopedEnv noSocket("XDG_RUNTIME_DIR", runtime.Path().string());
        const PickAnswer answer = Choose("");
        EXPECT_EQ(answer.Outcome, PickOutcome::Unavailable);
        EXPECT_NE(answer.Reason.find("no session bus"), std::string::npos) << answer.Reason;
    }
    Serve({.uris = {"file:///tmp/via-environment.png"}});
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    const PickAnswer answer = Choose("");
    EXPECT_EQ(answer.Outcome, PickOutcome::Chosen);
    EXPECT_EQ(answer.Path, "/tmp/via-environment.png");
}

TEST_F(PortalChooser, EndingTheChooserClosesTheOpenDialogWithoutAnAnswer) {
    Serve({.signal = PortalStandIn::Signal::None});
    // Declared outside the block because the callback refers to it for as long as the chooser
    // exists.
    bool answered = false;
    {
        PortalFileChooser chooser(bus.Address());
        chooser.Start({"Select a PNG image", "image/png", 0}, [&answered](PickAnswer) { answered = true; });
        // The dialog is open once the portal has the call.
        ASSERT_TRUE(portal->WaitForCall());
    }
    EXPECT_FALSE(answered);
    // The close request travels over the bus, so the test waits for it instead of checking at
    // once.
    ASSERT_TRUE(portal->WaitForClose());
    const auto call = portal->Calls().at(0);
    // The closed path is built from the caller's bus name and token, which proves that it was this
    // very request.
    EXPECT_EQ(portal->Closed().at(0), PortalStandIn::ExpectedPath(call.sender, call.handleToken));
}

TEST(PortalUris, OnlyLocalFilePathsAreTaken) {
    struct Case {
        const char* uri;
        std::optional<std::string> path;
    };
    // The scheme may be in capitals and the host may be localhost. Escapes are decoded before the
    // path is judged, so %2E%2E is refused like "..", while a..png passes because only whole "."
    // and ".." parts count. A zero byte is refused, as it would cut the path short in C calls.
    const Case cases[] = {
        {"file:///home/kana/Pictures/a.png", "/home/kana/Pictures/a.png"},
        {"file://localhost/tmp/a.png", "/tmp/a.png"},
        {"FILE:///tmp/a.png", "/tmp/a.png"},
        {"file:///tmp/with%20space%2Fslash.png", "/tmp/with space/slash.png"},
        {"file:///tmp/%E6%97%A5%E6%9C%AC.png", "/tmp/\xE6\x97\xA5\xE6\x9C\xAC.png"},
        {"file:///tmp/100%25.png", "/tmp/100%.png"},
        {"https://example.org/a.png", std::nullopt},
        {"file://server/share/a.png", std::nullopt},
        {"file:relative.png", std::nullopt},
        {"file://", std::nullopt},
        {"/tmp/a.png", std::nullopt},
        {"file:///tmp/a.png?x=1", std::nullopt},
        {"file:///tmp/a.png#top", std::nullopt},
        {"file:///tmp/bad%2", std::nullopt},
        {"file:///tmp/bad%zz.png", std::nullopt},
        {"file:///tmp/nul%00.png", std::nullopt},
        {"file:///tmp/../etc/a.png", std::nullopt},
        {"file:///tmp/%2E%2E/etc/a.png", std::nullopt},
        {"file:///tmp/./a.png", std::nullopt},
        {"file:///tmp/a..png", "/tmp/a..png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PortalFileChooser::LocalPathOfUri(c.uri), c.path) << c.uri;
    }
}

TEST(PortalUris, TheRequestPathFollowsTheUniqueName) {
    // The leading colon is dropped and each dot becomes an underscore, so :1.42 gives 1_42. D-Bus
    // object paths allow only letters, digits and underscores between the slashes.
    EXPECT_EQ(PortalFileChooser::RequestPath(":1.42", "vell7_1"), "/org/freedesktop/portal/desktop/request/1_42/vell7_1");
    EXPECT_EQ(PortalFileChooser::RequestPath(":12.3.4", "t"), "/org/freedesktop/portal/desktop/request/12_3_4/t");
}

}  // namespace
}  // namespace Vell::Testing
