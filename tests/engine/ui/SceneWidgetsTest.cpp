/*
 * Loads widgets from scene files and checks both the stored fields and the events bound in the
 * file. The first test reads the starting state, then drives the widgets through simulated clicks
 * and keys, so its later checks depend on the earlier steps. The second test makes sure a bad enum
 * value stops the load with an error that locates it.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/log/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

using namespace Vell::Engine;
using namespace Vell::Engine::Testing;

namespace {

class SceneWidgets : public UiTest {};

TEST_F(SceneWidgets, WidgetsLoadFromSceneFilesWithTheirFieldsAndBoundEvents) {
    std::string error;
    // Later lines use the loaded objects through pointers, so a failed load has to end the test
    // here.
    ASSERT_TRUE(world.LoadSceneNow("Widgets", &error)) << error;
    GameObject* menu = world.Find("Menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_FLOAT_EQ(menu->GetComponent<CanvasGroup>()->Alpha(), 0.5f);
    EXPECT_EQ(world.Find("Canvas")->GetComponent<Canvas>()->SortingOrder(), 2);

    Button* play = world.Find("Play")->GetComponent<Button>();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->Colors().pressedColor.ToHex(), "#808080FF");
    EXPECT_EQ(play->Colors().normalColor, Color::White());
    Image* picture = world.Find("Play")->GetComponent<Image>();
    EXPECT_EQ(picture->Sprite().path, "Images/dot");
    EXPECT_EQ(picture->GetColor().ToHex(), "#F08000FF");

    Toggle* sound = world.Find("Sound")->GetComponent<Toggle>();
    Slider* volume = world.Find("Volume")->GetComponent<Slider>();
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(volume, nullptr);
    EXPECT_FLOAT_EQ(volume->Value(), 5);
    EXPECT_FLOAT_EQ(world.Find("Fill")->Rect().anchorMin.x, 0.5f);  // right to left: from 1 back to the value
    // The check mark starts disabled; the same image must be enabled once the click has turned
    // Sound on.
    EXPECT_FALSE(world.Find("Check")->GetComponent<Image>()->Enabled());

    // The scene-bound click listeners run with their fixed arguments.
    EXPECT_EQ(input.ClickByLabel("Play"), "");
    EXPECT_TRUE(sound->IsOn());
    EXPECT_FLOAT_EQ(volume->Value(), 3);
    EXPECT_TRUE(world.Find("Check")->GetComponent<Image>()->Enabled());

    // The input field shows through its text component, masked; its scene-bound submit listener empties it.
    InputField* name = world.Find("Name")->GetComponent<InputField>();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->CharacterLimit(), 12);
    // Activated first, so that the typed text has a field to go to.
    name->ActivateInputField();
    EXPECT_EQ(input.TypeText("abc"), "");
    EXPECT_EQ(world.Find("Text")->GetComponent<TextLine>()->Text(), "***");
    // Hint is hidden while the field holds text, and its lookups pass true, unlike those for the
    // active objects. Emptying the field shows it again.
    ASSERT_NE(world.Find("Hint", true), nullptr);
    EXPECT_FALSE(world.Find("Hint", true)->ActiveSelf());
    EXPECT_EQ(input.PressKey(Key::Return), "");
    EXPECT_EQ(name->Text(), "");
    EXPECT_TRUE(world.Find("Hint", true)->ActiveSelf());

    ScrollRect* list = world.Find("List")->GetComponent<ScrollRect>();
    EXPECT_FLOAT_EQ(list->VerticalNormalizedPosition(), 0.5f);
    EXPECT_EQ(list->Content(), world.Find("Content"));
}

TEST_F(SceneWidgets, ABadEnumNameFailsTheLoadWithItsPath) {
    std::string error;
    // The failure is expected, so its log output is kept off stderr. The check in between is an
    // EXPECT, which carries on after a mismatch, so logging is switched back on either way.
    Log::SetStderrEnabled(false);
    EXPECT_FALSE(world.LoadSceneNow("BadAlignment", &error));
    Log::SetStderrEnabled(true);
    // The path counts from zero through the file's arrays down to the field. Only the start of the
    // list of allowed names is compared, so names added later in the list do not break the test.
    EXPECT_NE(error.find("Scenes/BadAlignment.json: /objects/0/children/0/components/0/childAlignment: expected one of "
                         "UpperLeft, UpperCenter"),
              std::string::npos)
        << error;
}

}  // namespace
