// UserReportingManager as a component of a world (one report at a time, the
// chosen picture), and AnalyticsService's clearing of the pending event.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "backend/AnalyticsClient.h"
#include "backend/AnalyticsService.h"
#include "backend/UserReportClient.h"
#include "backend/UserReportingManager.h"
#include "engine/core/World.h"
#include "engine/ui/PicturePicker.h"
#include "store/App.h"
#include "store/actions/AnalyticsActions.h"
#include "support/TempFolder.h"

namespace Vell::Backend {
namespace {

// Length of one world step in seconds. The tests below count frames, not time.
constexpr double kFrame = 1.0 / 60.0;

// Transport that records what is sent and answers only when a test says so, which keeps a report
// on its way for as long as the test needs. Posts with a callback and durable posts go to separate
// lists.
struct HeldTransport : IFeedbackTransport {
    struct Sent {
        std::string path;
        Json body;
        // Null for durable entries, which have no callback; only entries in posts may be answered.
        std::function<void(const FeedbackReply&)> answer;
    };
    std::vector<Sent> posts;
    std::vector<Sent> durable;
    void Post(const std::string& path, const std::string& body, const std::string&,
              std::function<void(const FeedbackReply&)> onDone) override {
        // A post to another path is neither recorded nor answered, so the indexes in posts count
        // user reports alone. The body is parsed here, so text that is not JSON throws at the
        // moment of sending.
        if (path == UserReportClient::ReportPath) posts.push_back({path, Json::parse(body), std::move(onDone)});
    }
    void PostDurable(const std::string& path, const std::string& body, const std::string&) override {
        durable.push_back({path, Json::parse(body), nullptr});
    }
};

std::string FieldOf(const Json& report, const std::string& name) {
    for (const auto& field : report["fields"])
        if (field["name"] == name) return field["value"];
    return "<none>";
}

// A world with one manager whose reports end in the held transport. Members are destroyed in
// reverse order: the listeners go before results, which they write to, and the world with the
// manager goes before the client and transport it uses.
class ReportingWorld : public ::testing::Test {
protected:
    void SetUp() override {
        world.NewScene("Reports");
        manager = &world.CreateObject("Game Controller").AddComponent<UserReportingManager>();
        manager->SetClient(&client);
        listeners.push_back(manager->UserReportSubmittedSuccess.AddListener([this] { results.push_back("success"); }));
        listeners.push_back(manager->UserReportSubmittedFail.AddListener([this] { results.push_back("fail"); }));
        // Gives the new component its first frame before the test body calls it.
        world.Step(kFrame);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }
    // Plays the server for one post: 200 makes the manager report success and 0 makes it report
    // failure. An index with no post throws through at.
    void Answer(std::size_t index, int status) { transport.posts.at(index).answer(FeedbackReply{status, "{}", ""}); }

    HeldTransport transport;
    // Fixed values in place of real device data, so the reports are the same on any machine.
    UserReportClient client{&transport, [] { return std::vector<UserReportNamedValue>{{"Platform", "Linux"}, {"Version", "6.1"}}; }};
    Engine::World world;
    UserReportingManager* manager = nullptr;
    std::vector<std::string> results;
    std::vector<Engine::Rx::Subscription> listeners;
};

TEST_F(ReportingWorld, ACreateRequestWhileOneIsBeingCreatedIsDropped) {
    manager->CreateUserReport("Content download failed", "first");
    EXPECT_EQ(manager->State(), UserReportingState::CreatingUserReport);
    // Comes before any frame has run, while the first report is still being created. A request at
    // this stage is dropped; one made after the post is kept, as the next test shows.
    manager->CreateUserReport("GS auth failed", "second");
    Frames(2);
    ASSERT_EQ(transport.posts.size(), 1u);
    EXPECT_EQ(transport.posts[0].body["summary"], "Content download failed");
    EXPECT_EQ(FieldOf(transport.posts[0].body, "Description"), "first");
    // Two frames take the report from creation to the post. Without an answer the manager stays in
    // this state.
    EXPECT_EQ(manager->State(), UserReportingState::SubmittingForm);
    Answer(0, 200);
    // The result and the return to Idle come inside the answer itself; no frame is stepped in
    // between.
    EXPECT_EQ(results, std::vector<std::string>{"success"});
    EXPECT_EQ(manager->State(), UserReportingState::Idle);
    // More frames would bring out the second request if it had been queued instead of dropped.
    Frames(2);
    EXPECT_EQ(transport.posts.size(), 1u);
}

// A report made while another is on its way waits for it and goes next,
// with its own summary and description; a third request meanwhile is dropped.
TEST_F(ReportingWorld, AReportMadeWhileAnotherIsBeingSentGoesNext) {
    manager->CreateUserReport("Progress failed limit", "a");
    Frames(2);
    ASSERT_EQ(transport.posts.size(), 1u);
    // The first report has been posted but not answered, so this one is created and then waits for
    // its turn.
    manager->CreateUserReport("GS auth failed", "b");
    Frames(2);
    // One report is already waiting, so there is no room for this one. The summary checked at
    // index 1 shows that the waiting report was not overwritten.
    manager->CreateUserReport("Content download failed", "c");
    Frames(2);
    EXPECT_EQ(transport.posts.size(), 1u);  // one send at a time
    Answer(0, 200);
    // The answer to the first report sends the waiting one at once, without another frame.
    ASSERT_EQ(transport.posts.size(), 2u);
    EXPECT_EQ(transport.posts[1].body["summary"], "GS auth failed");
    EXPECT_EQ(FieldOf(transport.posts[1].body, "Description"), "b");
    EXPECT_EQ(transport.posts[0].body["fields"].size(), 2u);  // the first kept its own two fields
    // A failed report is finished like a successful one: the manager goes back to Idle and, as the
    // frames below show, does not send it again.
    Answer(1, 0);
    EXPECT_EQ(results, (std::vector<std::string>{"success", "fail"}));
    Frames(2);
    EXPECT_EQ(transport.posts.size(), 2u);
    EXPECT_EQ(manager->State(), UserReportingState::Idle);
}

// Three reports on one manager: the chosen picture goes with the first and the second, and only
// DeleteScreenshot takes it off the third.
TEST_F(ReportingWorld, AfterDeleteTheNextReportCarriesNoPicture) {
    const std::string picture = std::string(VELL_TEST_DATA) + "/render/resources/Images/Badge.png";
    int selected = 0;
    auto selection = manager->ScreenshotSelected.AddListener([&] { ++selected; });
    // Sets the picker's next answer, so it has to come before SelectScreenshot asks for a picture.
    Engine::PicturePicker::Of(world).ChooseNext(picture);
    manager->SelectScreenshot(512);
    Frames(2);
    ASSERT_EQ(selected, 1);
    ASSERT_EQ(manager->ScreenshotPath(), picture);

    manager->CreateUserReport("Feedback", "with the picture");
    Frames(2);
    ASSERT_EQ(transport.posts.size(), 1u);
    // ASSERT stops the test here if the list is empty, before the next line indexes into it.
    ASSERT_EQ(transport.posts[0].body["attachments"].size(), 1u);
    EXPECT_EQ(transport.posts[0].body["attachments"][0]["name"], "Screenshot.png");
    Answer(0, 200);

    manager->CreateUserReport("Feedback", "the picture stays chosen");
    Frames(2);
    ASSERT_EQ(transport.posts.size(), 2u);
    EXPECT_EQ(transport.posts[1].body["attachments"].size(), 1u);
    Answer(1, 200);

    manager->DeleteScreenshot();
    // The path is empty as soon as the call returns, with no frame needed.
    EXPECT_EQ(manager->ScreenshotPath(), "");
    manager->CreateUserReport("Feedback", "without");
    Frames(2);
    ASSERT_EQ(transport.posts.size(), 3u);
    EXPECT_TRUE(transport.posts[2].body["attachments"].empty());
}

TEST_F(ReportingWorld, ACancelledPickChangesNothing) {
    // The learner closes the chooser without a file.
    struct CancellingWay : Engine::IPickerWay {
        // Replies inside the call, with an empty path, as a cancelled choice has no file to name.
        void Start(const Engine::PictureRequest&, Reply reply) override {
            reply({Engine::PickOutcome::Cancelled, "", ""});
        }
    };
    // The cancelling way is the only one given, so the request below cannot end in a picture.
    Engine::PicturePicker::Of(world).SetWays({{"cancelling", [] { return std::make_unique<CancellingWay>(); }}});
    int selected = 0;
    auto selection = manager->ScreenshotSelected.AddListener([&] { ++selected; });
    manager->SelectScreenshot(512);
    Frames(2);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(manager->ScreenshotPath(), "");
}

using TempFolder = Testing::TempFolder;

// The service clears the pending event from inside the notification that
// carries it: a subscriber after it never sees the event, and each dispatch
// is one event sent, the same one twice included.
TEST(AnalyticsService, ClearsTheEventInsideTheNotificationAndSendsEachDispatchOnce) {
    TempFolder folder;
    Store::AppOptions options;
    options.DataFolder = folder.Path();
    Store::App app({}, options);
    app.Initialize();
    HeldTransport transport;
    // The clock is fixed so that the events do not depend on the time of the run.
    AnalyticsClient client(&transport, true, [] { return std::int64_t{1'800'000'000}; });
    AnalyticsService service(app, &client);
    // Must come before the subscription below: the test is about a subscriber that is told after
    // the service, which by then has cleared the event.
    service.Initialize();
    std::vector<bool> laterSaw;
    auto later = app.Store()->Subscribe([&](const Store::State& state) { laterSaw.push_back(state.AnalyticsEvent.has_value()); });
    // Drops whatever was recorded while subscribing, so that only notifications caused by the
    // dispatches count.
    laterSaw.clear();

    // Kept and copied for both dispatches, so that the same event is sent twice.
    const Actions::SendAnalyticsEventAction event("CorrectWordsSpokenPercentage", Json{{"Percentage", 80}});
    app.Dispatch(Actions::SendAnalyticsEventAction(event));
    EXPECT_FALSE(app.Store()->GetState().AnalyticsEvent.has_value());
    // Without this check an empty list would let the loop below pass without testing anything.
    ASSERT_FALSE(laterSaw.empty());
    for (bool saw : laterSaw) EXPECT_FALSE(saw);
    app.Dispatch(Actions::SendAnalyticsEventAction(event));
    EXPECT_EQ(client.Pending(), 2u);

    // After this the service no longer reacts: the next event does not reach the client, whose
    // count stays at two, and it stays in the state.
    service.LateDispose();
    service.LateDispose();  // idempotent
    app.Dispatch(Actions::SendAnalyticsEventAction("NumSpeechRequestsSent", Json{{"TotalSpeechRequests", 3}}));
    EXPECT_EQ(client.Pending(), 2u);
    EXPECT_TRUE(app.Store()->GetState().AnalyticsEvent.has_value());  // nobody clears it now
    // Both waiting events leave in one durable post. Index 1 is the second dispatch of the same
    // event, so equal events are not merged.
    client.Flush();
    ASSERT_EQ(transport.durable.size(), 1u);
    ASSERT_EQ(transport.durable[0].body["events"].size(), 2u);
    EXPECT_EQ(transport.durable[0].body["events"][1]["name"], "CorrectWordsSpokenPercentage");
}

}  // namespace
}  // namespace Vell::Backend
