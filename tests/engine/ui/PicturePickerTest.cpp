// The picker's ways and their order: stand-in ways for the rules, then the
// real ways (portal on a private bus, a zenity stand-in script, the in-app
// list) made available or not by the fixture.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <sys/stat.h>

#include <condition_variable>
#include <mutex>

#include "PortalStandIn.h"
#include "UiTestSupport.h"
#include "engine/ui/PicturePicker.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace Vell::Engine::Testing {
namespace {

using Vell::Testing::LogCapture;
using Vell::Testing::PortalStandIn;
using Vell::Testing::PrivateBus;
using Vell::Testing::TempFolder;
using Vell::Testing::WriteFile;

const PictureRequest kRequest{"Select a PNG image", "image/png", 0};

// A way that answers as told, at once or when the test says.
class StandInWay : public IPickerWay {
public:
    StandInWay(std::optional<PickAnswer> answer, std::vector<std::string>& started, std::string name, Reply* held)
        : _answer(std::move(answer)), _started(started), _name(std::move(name)), _held(held) {}
    void Start(const PictureRequest& request, Reply reply) override {
        _started.push_back(_name + ":" + request.Title);
        if (_answer) {
            reply(*_answer);
        } else if (_held) {
            *_held = std::move(reply);
        }
    }

private:
    std::optional<PickAnswer> _answer;
    std::vector<std::string>& _started;
    std::string _name;
    Reply* _held;
};

class PickerWays : public UiTest {
protected:
    PickerWay Way(std::string name, std::optional<PickAnswer> answer) {
        return {name, [this, name, answer] { return std::make_unique<StandInWay>(answer, started, name, &held); }};
    }
    void Open(const PictureRequest& request = kRequest) {
        ASSERT_TRUE(picker.Open(request, [this](std::optional<std::string> path) { results.push_back(path); }));
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) world.Step(1.0 / 60);
    }

    PicturePicker& picker = PicturePicker::Of(world);
    std::vector<std::string> started;
    std::vector<std::optional<std::string>> results;
    IPickerWay::Reply held;
};

const PickAnswer kUnavailable{PickOutcome::Unavailable, {}, "not here"};
const PickAnswer kCancelled{PickOutcome::Cancelled, {}, {}};
PickAnswer Chosen(std::string path) { return {PickOutcome::Chosen, std::move(path), {}}; }

TEST_F(PickerWays, AnUnavailableWayHandsOverAndAnAnswerEndsThePick) {
    struct Case {
        const char* what;
        std::vector<PickAnswer> answers;
        std::vector<std::string> started;
        std::optional<std::string> result;
    };
    const Case cases[] = {
        {"the first answers", {Chosen("/p/1.png"), Chosen("/p/2.png")}, {"A"}, "/p/1.png"},
        {"two hand over", {kUnavailable, kUnavailable, Chosen("/p/3.png")}, {"A", "B", "C"}, "/p/3.png"},
        {"a cancel ends it", {kCancelled, Chosen("/p/2.png")}, {"A"}, std::nullopt},
        {"a cancel after a handover", {kUnavailable, kCancelled, Chosen("/p/3.png")}, {"A", "B"}, std::nullopt},
        {"none can open", {kUnavailable, kUnavailable}, {"A", "B"}, std::nullopt},
        {"no ways at all", {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PickerWay> ways;
        const char* names[] = {"A", "B", "C"};
        for (size_t i = 0; i < c.answers.size(); ++i) ways.push_back(Way(names[i], c.answers[i]));
        picker.SetWays(std::move(ways));
        started.clear();
        results.clear();
        Open();
        Frames(static_cast<int>(c.answers.size()) + 1);
        std::vector<std::string> expected;
        for (const std::string& name : c.started) expected.push_back(name + ":Select a PNG image");
        EXPECT_EQ(started, expected);
        EXPECT_EQ(results, (std::vector<std::optional<std::string>>{c.result}));
        EXPECT_FALSE(picker.IsOpen());
    }
}

TEST_F(PickerWays, WhyAWayIsUnavailableIsLoggedOnce) {
    LogCapture log;
    picker.SetWays({Way("the first way", kUnavailable), Way("the second way", kCancelled)});
    for (int i = 0; i < 2; ++i) {
        Open();
        Frames(3);
    }
    EXPECT_EQ(results.size(), 2u);
    EXPECT_EQ(log.Count(LogLevel::Warning, "the first way is unavailable (not here); trying the second way"), 1);
}

TEST_F(PickerWays, ASecondOpenWaitsForTheFirstAnswer) {
    picker.SetWays({Way("held", std::nullopt)});
    Open();
    EXPECT_TRUE(picker.IsOpen());
    EXPECT_FALSE(picker.Open(kRequest, [this](std::optional<std::string>) { results.push_back("second"); }));
    Frames(2);
    EXPECT_TRUE(results.empty());
    ASSERT_TRUE(held);
    held(Chosen("/p/late.png"));
    EXPECT_TRUE(results.empty());  // answers come on a later frame
    Frames(1);
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{"/p/late.png"}));
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(PickerWays, AFileNamedByAScriptAnswersWithoutAnyWay) {
    picker.SetWays({Way("A", Chosen("/p/way.png"))});
    picker.ChooseNext("/p/scripted.png");
    Open();
    Frames(1);
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{"/p/scripted.png"}));
    EXPECT_TRUE(started.empty());
    Open();  // the scripted file answers once only
    Frames(1);
    EXPECT_EQ(results.back(), "/p/way.png");
}

TEST_F(PickerWays, ALargerPictureIsScaledToFit) {
    TempFolder folder{"vell-picker"};
    const auto large = folder / "large.png";
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 800, 400, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(IMG_SavePNG(surface, large.c_str()), 0);
    SDL_FreeSurface(surface);
    picker.SetScratchFolder(folder.Path());
    picker.SetWays({Way("A", Chosen(large.string()))});
    Open({"Select a PNG image", "image/png", 512});
    Frames(1);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0]);
    EXPECT_NE(*results[0], large.string());
    SDL_Surface* scaled = IMG_Load(results[0]->c_str());
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->w, 512);
    EXPECT_EQ(scaled->h, 256);
    SDL_FreeSurface(scaled);
}

TEST_F(PickerWays, HeadlessTheInAppListIsTheOnlyWay) {
    TempFolder folder{"vell-picker"};
    WriteFile(folder / "shot.png", "x");
    picker.SetDesktopChooser(false);
    picker.SetListStartFolder(folder.Path());
    Open();
    ASSERT_NE(world.Find("PictureListPanel"), nullptr);  // at once: nothing was tried first
    ASSERT_EQ(input.ClickByLabel("shot.png"), "");
    Frames(1);
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{(folder / "shot.png").string()}));
}

// --- the real ways ---

// Counts the replies of the ways it wraps, so that a test waits for a
// thread's answer before stepping the frame that delivers it.
class ReplyGate {
public:
    std::vector<PickerWay> Wrap(std::vector<PickerWay> ways) {
        for (PickerWay& way : ways) {
            way.Make = [this, make = way.Make] { return std::make_unique<Counted>(make(), *this); };
        }
        return ways;
    }
    bool WaitFor(int replies) {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, std::chrono::seconds(10), [&] { return _replies >= replies; });
    }

private:
    struct Counted : IPickerWay {
        Counted(std::unique_ptr<IPickerWay> inner, ReplyGate& gate) : inner(std::move(inner)), gate(gate) {}
        void Start(const PictureRequest& request, Reply reply) override {
            inner->Start(request, [reply, gate = &gate](PickAnswer answer) {
                reply(std::move(answer));
                std::lock_guard lock(gate->_mutex);
                ++gate->_replies;
                gate->_changed.notify_all();
            });
        }
        std::unique_ptr<IPickerWay> inner;
        ReplyGate& gate;
    };
    std::mutex _mutex;
    std::condition_variable _changed;
    int _replies = 0;
};

class DesktopWays : public PickerWays {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus.Address().empty()) << bus.Error();
        WriteFile(pictures / "list.png", "x");
    }

    // A zenity stand-in: notes its arguments, prints answer, exits with code.
    void InstallZenity(const std::string& answer, int code) {
        WriteFile(zenity, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + zenityArgs.string() +
                              "'\nprintf '%s\\n' '" + answer + "'\nexit " + std::to_string(code) + "\n");
        ::chmod(zenity.c_str(), 0755);
    }

    void UseWays(bool zenityFound) {
        auto find = [this, zenityFound](const std::string& name) -> std::optional<std::filesystem::path> {
            if (zenityFound && name == "zenity") return zenity;
            return std::nullopt;
        };
        picker.SetWays(gate.Wrap(PicturePicker::DesktopWays(
            world, bus.Address(), find, std::make_shared<const std::filesystem::path>(pictures.Path()))));
    }

    // Waits for the replies-th reply from a way, then steps the frame that delivers it.
    void Deliver(int replies) {
        ASSERT_TRUE(gate.WaitFor(replies));
        Frames(1);
    }

    void Serve(PortalStandIn::Behaviour behaviour) {
        portal = std::make_unique<PortalStandIn>(bus.Address(), std::move(behaviour));
        ASSERT_TRUE(portal->Ready()) << portal->Error();
    }

    ReplyGate gate;  // outlives the picker's ways
    PrivateBus bus;
    TempFolder tools{"vell-tools"};
    TempFolder pictures{"vell-pictures"};
    std::filesystem::path zenity = tools / "zenity";
    std::filesystem::path zenityArgs = tools / "zenity-args";
    std::unique_ptr<PortalStandIn> portal;
};

TEST_F(DesktopWays, ThePortalComesFirst) {
    Serve({.uris = {"file:///tmp/from%20portal.png"}});
    InstallZenity("/tmp/from-zenity.png", 0);
    UseWays(true);
    Open();
    Deliver(1);
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{"/tmp/from portal.png"}));
    EXPECT_FALSE(std::filesystem::exists(zenityArgs));
    EXPECT_EQ(world.Find("PictureListPanel", true), nullptr);
}

TEST_F(DesktopWays, APortalCancelIsTheAnswer) {
    Serve({.code = 1});
    InstallZenity("/tmp/from-zenity.png", 0);
    UseWays(true);
    Open();
    Deliver(1);
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_FALSE(std::filesystem::exists(zenityArgs));
    EXPECT_EQ(world.Find("PictureListPanel", true), nullptr);
}

TEST_F(DesktopWays, WithoutAWorkingPortalZenityChooses) {
    using Reply = PortalStandIn::Reply;
    struct Case {
        const char* what;
        std::optional<PortalStandIn::Behaviour> portal;
        std::string logged;
    };
    const Case cases[] = {
        {"no portal on the bus", std::nullopt, "no desktop portal runs on the session bus"},
        {"an error reply", PortalStandIn::Behaviour{.reply = Reply::Error}, "the portal refused OpenFile"},
        {"a malformed reply", PortalStandIn::Behaviour{.reply = Reply::NotAPath}, "malformed"},
    };
    int replies = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PicturePicker fresh(world);  // its own log-once memory
        LogCapture log;
        if (c.portal) Serve(*c.portal);
        InstallZenity("/tmp/from zenity.png", 0);
        fresh.SetWays(gate.Wrap(PicturePicker::DesktopWays(
            world, bus.Address(), [this](const std::string&) { return std::optional(zenity); }, nullptr)));
        results.clear();
        ASSERT_TRUE(fresh.Open(kRequest, [this](std::optional<std::string> path) { results.push_back(path); }));
        Deliver(++replies);  // the portal hands over
        Deliver(++replies);  // zenity answers
        EXPECT_EQ(results, (std::vector<std::optional<std::string>>{"/tmp/from zenity.png"}));
        EXPECT_TRUE(log.HasAll(LogLevel::Warning, {"the desktop portal's file chooser is unavailable", c.logged,
                                                   "trying zenity"}));
        EXPECT_EQ(Vell::Testing::ReadFile(zenityArgs),
                  "--file-selection\n--title=Select a PNG image\n--file-filter=PNG images | *.png *.PNG\n");
        std::filesystem::remove(zenityArgs);
        portal.reset();
    }
}

TEST_F(DesktopWays, AZenityCancelIsTheAnswer) {
    InstallZenity("", 1);
    UseWays(true);
    Open();
    Deliver(1);
    Deliver(2);
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_TRUE(std::filesystem::exists(zenityArgs));
    EXPECT_EQ(world.Find("PictureListPanel", true), nullptr);
}

TEST_F(DesktopWays, WithNeitherThePortalNorZenityTheListOpens) {
    LogCapture log;
    UseWays(false);
    Open();
    Deliver(1);  // no portal
    Deliver(2);  // no zenity
    EXPECT_TRUE(log.Has(LogLevel::Warning, "zenity is unavailable (zenity is not installed); trying the in-app file list"));
    ASSERT_NE(world.Find("PictureListPanel"), nullptr);
    ASSERT_EQ(input.ClickByLabel("list.png"), "");
    Frames(1);
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{(pictures / "list.png").string()}));
}

TEST_F(DesktopWays, AZenityThatCannotShowHandsOverToTheList) {
    InstallZenity("", 5);
    UseWays(true);
    Open();
    Deliver(1);
    Deliver(2);
    ASSERT_NE(world.Find("PictureListPanel"), nullptr);
    ASSERT_EQ(input.ClickByLabel("PictureListCancelButton"), "");
    Frames(1);
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{std::nullopt}));
}

}  // namespace
}  // namespace Vell::Engine::Testing
