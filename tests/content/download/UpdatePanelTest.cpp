// The content update panel in the real menu scene: the settings' buttons,
// the running look, and the completed looks.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "content/download/AssetBundleDownloadManager.h"
#include "content/download/ContentDownloadHost.h"
#include "engine/storage/PackageCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/text/RichTextLabel.h"
#include "MenuWorld.h"
#include "navigation/UpdateContentPanelView.h"
#include "store/actions/ChallengeActions.h"
#include "support/LogCapture.h"

namespace Vell::Testing {
namespace {

using GameControllers::UpdateContentPanelView;

// A loopback port that takes connections and never answers: a listing
// request to it stays in flight.
class SilentListener {
public:
    // Binding to port 0 lets the system pick a free port, and getsockname then reads back which
    // one it was, so the order bind, listen, getsockname matters. Since accept is never called, a
    // client can connect through the backlog but gets no reply.
    SilentListener() {
        _fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(_fd, 4);
        socklen_t size = sizeof address;
        getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &size);
        _port = ntohs(address.sin_port);
    }
    ~SilentListener() { close(_fd); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/assetbundles.json"; }

private:
    int _fd = -1;
    int _port = 0;
};

class UpdatePanelTest : public MenuWorld {
protected:
    // The host goes into the world's services before the scene loads, so the listing address and
    // the cache are in place when the scene's objects start. A test therefore calls this instead
    // of OpenMenu, and calls it once.
    void OpenWithListing(const std::string& listing, int waitMs) {
        host.Cache = &cache;
        host.ListingUrl = listing;
        host.HeadlessTransferWaitMs = waitMs;
        world->Services().Set<GameControllers::ContentDownloadHost>(host);
        OpenMenu();
    }
    UpdateContentPanelView& Panel() {
        return *world->Find("UpdateContentPanel", true)->GetComponent<UpdateContentPanelView>();
    }
    GameControllers::AssetBundleDownloadManager& Manager() {
        return *world->Find("Game Controller", true)->GetComponent<GameControllers::AssetBundleDownloadManager>();
    }
    std::string Text(const char* name) {
        return world->Find(name, true)->GetComponent<Engine::RichTextLabel>()->VisibleText();
    }
    // Tests also ask about objects that are switched off, hence the true passed to Find. The name
    // has to exist in the scene, because the result is dereferenced.
    bool Active(const char* name) { return world->Find(name, true)->ActiveInHierarchy(); }
    bool PanelShown() { return Panel()._panel->ActiveInHierarchy(); }

    GameControllers::ContentDownloadHost host;
    TempFolder cacheFolder{"vell-panel-cache"};
    Engine::PackageCache cache{cacheFolder.Path()};
};

// One way for an update to end. The counted files are reported to the store against a total of 5,
// so 5 of 5 ends as complete with 100 %, while 3 of 5 ends with the error text and a single space
// in place of the percentage.
struct EndCase {
    int filesCounted;  // of 5
    const char* status;
    const char* percent;
};

class UpdatePanelEndTest : public UpdatePanelTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(UpdatePanelEndTest, ShowsHowTheUpdateEnded) {
    OpenWithListing("http://127.0.0.1:9/assetbundles.json", 5000);
    // The startup work has to be over before the panel's button is pressed. The loop gives it at
    // most 600 frames, and the assertion after it tells a finished startup from one that ran out
    // of frames.
    for (int i = 0; i < 600 && !Manager().IsStartupDone(); ++i) Frames(1);
    ASSERT_TRUE(Manager().IsStartupDone());
    // The count is fed to the store by hand, so the ending depends on these actions and not on
    // real files arriving.
    for (int i = 0; i < GetParam().filesCounted; ++i) App().Dispatch(Actions::AudioFileDownloadedAction(5));
    EXPECT_FALSE(PanelShown());
    Panel().UpdateContentBtnCallback();
    EXPECT_TRUE(PanelShown());
    EXPECT_TRUE(Active("UpdatePanelCancelButton"));
    EXPECT_FALSE(Active("UpdatePanelOKButton"));
    EXPECT_EQ(Text("UpdateStatusText"), "Updating .");
    // Cleared while the update runs, so that finding it true afterwards shows the end of the
    // update has set it, not that it was left over from startup.
    GameData().SetFreshStart(false);
    for (int i = 0; i < 120 && Manager().IsUpdating(); ++i) Frames(1);
    Frames(1);
    EXPECT_EQ(Text("UpdateStatusText"), GetParam().status);
    EXPECT_EQ(Text("UpdatePercentText"), GetParam().percent);
    EXPECT_TRUE(Active("UpdatePanelOKButton"));
    EXPECT_FALSE(Active("UpdatePanelCancelButton"));
    EXPECT_TRUE(GameData().FreshStart());
    // The running text changes every half second, so two seconds would bring four changes if the
    // animation were still going.
    Seconds(2);
    EXPECT_EQ(Text("UpdateStatusText"), GetParam().status) << "the animation has stopped";

    Panel().OKButtonCallback();
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(State().TargetSceneName.value_or(""), "Start");
}

INSTANTIATE_TEST_SUITE_P(Ends, UpdatePanelEndTest,
                         ::testing::Values(EndCase{5, "Complete!", "100 %"},
                                           EndCase{3, "Completed with errors.", " "}));

TEST_F(UpdatePanelTest, WhileRunningTheStatusCyclesAndCancelStopsTheUpdate) {
    SilentListener listener;
    // The listener stands before the menu opens and lives to the end of the test body, so the
    // listing request stays pending and the update cannot finish by itself while the text is being
    // watched.
    OpenWithListing(listener.Url(), 0);
    LogCapture log;
    Panel().UpdateContentBtnCallback();
    EXPECT_TRUE(log.Has("StartAssetBundleUpdate..."));
    std::vector<std::string> shown;
    // Each round reads the text first and then lets 30 frames pass, so the readings fall at 0,
    // 0.5, 1 and 1.5 seconds. The fourth is back at one dot, which shows that the cycle has three
    // steps.
    for (int i = 0; i < 4; ++i) {
        shown.push_back(Text("UpdateStatusText"));
        Seconds(0.5);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Updating .", "Updating ..", "Updating ...", "Updating ."}));
    EXPECT_EQ(Text("UpdatePercentText"), "0 %");
    // One file of four makes 25 %. No frame is stepped before the text is read, so the panel has
    // to follow the store within the dispatch itself.
    App().Dispatch(Actions::AudioFileDownloadedAction(4));
    EXPECT_EQ(Text("UpdatePercentText"), "25 %");
    EXPECT_TRUE(Manager().IsUpdating());

    // The checks below follow without a frame in between: hiding the panel, marking the
    // cancellation and ending the download all have to happen inside this call.
    Panel().CancelButtonCallback();
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(log.Has("CancelAssetBundleUpdate..."));
    EXPECT_TRUE(Manager().UpdateWasCancelledByUser);
    EXPECT_FALSE(Manager().downloadIsActive());
}

// Goes through the buttons' own click events, where the other tests call the panel's callbacks
// directly, so this is the test that fails when the scene's wiring from button to action is
// broken.
TEST_F(UpdatePanelTest, SettingsButtonsDispatchTheContentActions) {
    OpenWithListing("http://127.0.0.1:9/assetbundles.json", 5000);
    for (int i = 0; i < 600 && !Manager().IsStartupDone(); ++i) Frames(1);
    Menu().SettingsBtnCallback();
    SettleSlides();
    LogCapture log;
    auto* clear = world->Find("ClearContentButton", true)->GetComponent<Engine::Button>();
    clear->OnClick().Invoke();
    EXPECT_TRUE(log.Has("DeleteAssetBundleDataFromDisk"));
    auto* update = world->Find("UpdateContentButton", true)->GetComponent<Engine::Button>();
    update->OnClick().Invoke();
    EXPECT_TRUE(log.Has("StartAssetBundleUpdate..."));
    EXPECT_TRUE(PanelShown());
}

TEST(PercentTextTest, WholeAndFractionalPercentagesAtMostAHundred) {
    EXPECT_EQ(UpdateContentPanelView::PercentText(0), "0 %");
    EXPECT_EQ(UpdateContentPanelView::PercentText(60), "60 %");
    EXPECT_EQ(UpdateContentPanelView::PercentText(37.5f), "37.5 %");
    // A count can run past its total; the text is capped, so 144 reads as 100 %.
    EXPECT_EQ(UpdateContentPanelView::PercentText(144), "100 %");
}

}  // namespace
}  // namespace Vell::Testing
