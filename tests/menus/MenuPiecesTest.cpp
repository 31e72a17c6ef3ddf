/*
 * Checks two menu components on objects built by hand in an otherwise empty world, then one real
 * scene that leads back to the menu. The component tests fill in the public fields that a scene
 * would normally provide and step the world frame by frame, so blink times and glow can be read
 * after each frame. The last test uses the full menu world instead, because it follows a scene
 * change from the unlock screen to the menu.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuWorld.h"
#include "engine/log/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/text/RichTextLabel.h"
#include "menus/ChallengeButtonItem.h"
#include "menus/IllustrationViewAnimator.h"

using namespace Vell;
using Vell::Testing::kFrame;
using Vell::Testing::MenuWorld;

namespace {

// Code-built objects in a world of their own, on the stepped clock.
class MenuPieces : public ::testing::Test {
protected:
    // Each test gets its own fixture and therefore its own world, with an empty scene for the
    // objects it creates.
    void SetUp() override { world.NewScene("Pieces"); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) world.Step(kFrame);
    }
    Engine::World world;
};

TEST_F(MenuPieces, TheIllustrationBlinksItsLightAndStopsForTheLevelPreview) {
    Engine::GameObject& root = world.CreateObject("Illustration");
    auto& background = root.AddComponent<Engine::Image>();
    Engine::GameObject& light = world.CreateObject("Light", &root);
    Engine::GameObject& one = world.CreateObject("MonitorOne", &root);
    Engine::GameObject& two = world.CreateObject("MonitorTwo", &root);
    auto& animator = root.AddComponent<UI::IllustrationViewAnimator>();
    // The fields are filled in before the first step, because the component starts on that frame
    // and shows its background then.
    animator.background = &background;
    animator.bg = {"Images/UI/Menu/OfficeBackground"};
    animator.levelPreview = {"Images/UI/Menu/LevelPreview"};
    animator.animationOb = &light;
    animator.moniterOne = &one;
    animator.moniterTwo = &two;
    animator.monOneImage = &one.AddComponent<Engine::Image>();
    animator.monTwoImage = &two.AddComponent<Engine::Image>();
    animator.colors = {Engine::Color{0.5f, 0.8f, 1, 1}};
    // The light starts off, so the blink pattern below begins from a known phase.
    light.SetActive(false);

    Frames(1);  // started
    EXPECT_EQ(background.Sprite().path, "Images/UI/Menu/OfficeBackground");
    std::vector<bool> lit;
    for (int i = 0; i < 80; ++i) {  // 80 frames: 0.3 s off, 0.3 s on, a frame, 0.3 s off ...
        Frames(1);
        lit.push_back(light.ActiveSelf());
    }
    // With 18 frames to 0.3 s, the light is off up to about index 17 and on to about 35, then off
    // again to about 54 and on after that. Indexes 10, 25, 45 and 70 lie well inside these four
    // phases, so a shift of a frame or two does not matter.
    EXPECT_FALSE(lit[10]);
    EXPECT_TRUE(lit[25]);
    EXPECT_FALSE(lit[45]);
    EXPECT_TRUE(lit[70]);
    // The monitors glow in one of the colours, never above their maximum.
    float highest = 0;
    for (int i = 0; i < 240; ++i) {
        Frames(1);
        highest = std::max(highest, animator.monOneImage->GetColor().a);
    }
    EXPECT_GT(highest, 0.3f);
    // The glow drives the alpha by itself: the colour in the list has an alpha of 1, yet the image
    // stays at or below 0.8. The small margin allows for float rounding.
    EXPECT_LE(highest, 0.8f + 1e-6f);
    EXPECT_FLOAT_EQ(animator.monOneImage->GetColor().b, 1.0f);

    animator.setImageForLevelPreview();
    EXPECT_EQ(background.Sprite().path, "Images/UI/Menu/LevelPreview");
    EXPECT_FALSE(one.ActiveSelf());
    EXPECT_FALSE(two.ActiveSelf());
    Frames(60);
    EXPECT_FALSE(light.ActiveSelf());  // no blinking
    animator.setImageForMenuBG();
    EXPECT_EQ(background.Sprite().path, "Images/UI/Menu/OfficeBackground");
    EXPECT_TRUE(one.ActiveSelf());
    // Where the blinking resumes in its cycle is not fixed, so any lit frame counts. Sixty frames
    // are longer than one full cycle of about 37.
    bool blinked = false;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        blinked = blinked || light.ActiveSelf();
    }
    EXPECT_TRUE(blinked);
}

TEST_F(MenuPieces, AChallengeButtonWithoutAProgressBarLogsAndKeepsItsLabel) {
    std::vector<std::string> lines;
    auto observer = Engine::Log::AddObserver([&](Engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    Engine::GameObject& object = world.CreateObject("Entry");
    auto& label = object.AddComponent<Engine::RichTextLabel>();
    label.SetText("before");
    auto& item = object.AddComponent<UI::ChallengeButtonItem>();
    item._textObj = &label;
    // Without a progress bar the call logs its line and stops before it touches the label, so the
    // entry is left as it was and not half filled.
    item.SetChallengeDetails(DataContainers::Challenge(1, "Meeting", "Episode 1", "S", 3));
    EXPECT_EQ(label.Text(), "before");
    EXPECT_EQ(lines, std::vector<std::string>{"_progressBar hasn't been set in ChallengeButtonItem"});

    Engine::GameObject& bar = world.CreateObject("Bar", &object);
    auto& slider = bar.AddComponent<Engine::Slider>();
    slider.SetMaxValue(10);
    item._progressBar = &slider;
    item.SetChallengeDetails(DataContainers::Challenge(1, "Meeting", "Episode 1", "S", 3));
    EXPECT_EQ(item.ChallengeName(), "Meeting");
    item.SetProgress(0.5f);
    // Progress is a fraction of the bar's range: 0.5 on a bar that goes to 10 gives 5.
    EXPECT_FLOAT_EQ(slider.Value(), 5.0f);
    item.StrikeThrough();
    EXPECT_EQ(label.GetColor(), UI::ChallengeButtonItem::StruckColour);
}

class EpisodeUnlockedScene : public MenuWorld {};

TEST_F(EpisodeUnlockedScene, OKReturnsToTheMenuWhichOpensOnTheEpisodes) {
    OpenMenu();
    std::string error;
    WritableState().EpisodeJustUnlocked = true;
    ASSERT_TRUE(world->LoadSceneNow("EpisodeUnlocked", &error)) << error;
    Frames(1);
    world->Find("OKButton")->GetComponent<Engine::Button>()->Press();
    // The press only records the target scene. The change itself comes during the frames stepped
    // next.
    EXPECT_EQ(State().TargetSceneName, std::optional<std::string>("Start"));
    for (int i = 0; i < 180 && world->ActiveScene().Name() != "Start"; ++i) Frames(1);
    // Menu is read below and needs the Start scene, so the test ends here if the scene never
    // arrived.
    ASSERT_EQ(world->ActiveScene().Name(), "Start");
    Frames(2);
    EXPECT_EQ(Menu().CurrentScreen(), UI::LandingMenuController::screenName::EpisodeSelectionView);
    EXPECT_FALSE(State().EpisodeJustUnlocked);
}

}  // namespace
