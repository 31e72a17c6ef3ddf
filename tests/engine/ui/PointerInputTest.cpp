/*
 * Drives UIInput with presses, moves and releases, and checks what buttons, toggles, sliders and
 * scroll views report back. A press goes to the topmost graphic that catches the pointer at that
 * point, and a click follows only if the release is on the same control and no drag took over.
 * Points are in canvas units, except in the test that goes through Handle with window pixels. The
 * later tests name a button by label or object instead of a point; those calls return an empty
 * string on success and a message on refusal. The pointer's state lives in the shared input, so a
 * press lasts until its release.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/render/CanvasMapping.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

using namespace Vell::Engine;
using namespace Vell::Engine::Testing;

namespace {

class PointerInput : public UiTest {
protected:
    // There is no move between the two, so a tap cannot turn into a drag.
    void Tap(Vector2 at) {
        input.PointerDown(at);
        input.PointerUp(at);
    }
};

TEST_F(PointerInput, AClickIsDownAndUpOnTheSameButton) {
    Button& a = MakeButton("A", nullptr, Box(0, 0, 100, 100));
    Button& b = MakeButton("B", nullptr, Box(200, 0, 100, 100));
    int clicksA = 0, clicksB = 0, pressA = 0, releaseA = 0;
    Counter(a.OnClick(), clicksA);
    Counter(b.OnClick(), clicksB);
    Counter(a.OnPress(), pressA);
    Counter(a.OnRelease(), releaseA);

    input.PointerDown({50, 50});
    EXPECT_EQ(pressA, 1);
    EXPECT_TRUE(a.IsPressed());
    // The release is a little off the press point: only the button has to be the same, not the
    // place.
    input.PointerUp({55, 52});
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(releaseA, 1);
    EXPECT_FALSE(a.IsPressed());

    // Down on A, up on B: A is released, nobody is clicked.
    input.PointerDown({50, 50});
    input.PointerUp({250, 50});
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 0);
    // The release event goes to the button that was pressed, wherever the pointer comes up.
    EXPECT_EQ(releaseA, 2);

    // Up over empty canvas: no click either.
    input.PointerDown({50, 50});
    input.PointerUp({500, 500});
    EXPECT_EQ(clicksA, 1);
}

TEST_F(PointerInput, ButtonsUnderAnInactivePanelOrANonInteractableGroupGetNoClicks) {
    GameObject& panel = Make("Panel", nullptr, Stretch());
    Button& hidden = MakeButton("Hidden", &panel, Box(0, 0, 100, 100));
    GameObject& group = Make("Group", nullptr, Stretch());
    CanvasGroup& rules = group.AddComponent<CanvasGroup>();
    Button& grouped = MakeButton("Grouped", &group, Box(200, 0, 100, 100));
    int hiddenClicks = 0, groupedClicks = 0, groupedPresses = 0;
    Counter(hidden.OnClick(), hiddenClicks);
    Counter(grouped.OnClick(), groupedClicks);
    Counter(grouped.OnPress(), groupedPresses);

    // Both buttons work at first, so the silence later can only come from the two flags.
    Tap({50, 50});
    Tap({250, 50});
    ASSERT_EQ(hiddenClicks, 1);
    ASSERT_EQ(groupedClicks, 1);

    panel.SetActive(false);
    rules.SetInteractable(false);
    Tap({50, 50});
    Tap({250, 50});
    EXPECT_EQ(hiddenClicks, 1);
    EXPECT_EQ(groupedClicks, 1);
    // The group stops the press itself, not just the click.
    EXPECT_EQ(groupedPresses, 1);
    // The button's own flag is still on here; IsInteractable also takes the group above it into
    // account.
    EXPECT_FALSE(grouped.IsInteractable());

    // The script entry points refuse them too.
    EXPECT_FALSE(input.ClickButton(hidden).empty());
    EXPECT_FALSE(input.ClickButton(grouped).empty());
    EXPECT_EQ(groupedClicks, 1);

    // A button's own flag.
    rules.SetInteractable(true);
    // The group is switched on again first, so only the button's own flag can stop this tap.
    grouped.SetInteractable(false);
    Tap({250, 50});
    EXPECT_EQ(groupedClicks, 1);
}

TEST_F(PointerInput, DrawOrderDecidesWhichOfTwoOverlappingButtonsIsClicked) {
    Button& first = MakeButton("First", nullptr, Box(0, 0, 200, 200));
    Button& second = MakeButton("Second", nullptr, Box(100, 100, 200, 200));
    int firstClicks = 0, secondClicks = 0;
    Counter(first.OnClick(), firstClicks);
    Counter(second.OnClick(), secondClicks);

    // The boxes share 100 to 200 on both axes.
    Tap({150, 150});  // the overlap: the later sibling is on top
    EXPECT_EQ(secondClicks, 1);
    EXPECT_EQ(firstClicks, 0);
    Tap({50, 50});  // only the first is there
    EXPECT_EQ(firstClicks, 1);

    // Both buttons have the same parent, so moving the first to the end of its children puts it on
    // top.
    first.Owner().SetAsLastSibling();
    Tap({150, 150});
    EXPECT_EQ(firstClicks, 2);
    EXPECT_EQ(secondClicks, 1);
}

TEST_F(PointerInput, GroupsThatDoNotBlockRaycastsLetThePointerThrough) {
    Button& below = MakeButton("Below", nullptr, Box(0, 0, 200, 200));
    GameObject& cover = Make("Cover", nullptr, Stretch());
    cover.AddComponent<Image>();  // a full-screen picture over the button
    int clicks = 0;
    Counter(below.OnClick(), clicks);
    Tap({50, 50});
    // The picture has no button, yet it takes the press and nothing reaches the one below.
    EXPECT_EQ(clicks, 0);

    cover.AddComponent<CanvasGroup>().SetBlocksRaycasts(false);
    Tap({50, 50});
    EXPECT_EQ(clicks, 1);

    // A graphic that is not a raycast target does not block either.
    cover.GetComponent<CanvasGroup>()->SetBlocksRaycasts(true);
    // Blocking was switched on again just before, so it is the graphic's own flag that lets this
    // tap through.
    cover.GetComponent<Image>()->SetRaycastTarget(false);
    Tap({50, 50});
    EXPECT_EQ(clicks, 2);
}

// The label has no click of its own, so the press is passed to the button on its parent.
TEST_F(PointerInput, ALabelInsideAButtonPassesTheClickUp) {
    Button& button = MakeButton("Play", nullptr, Box(0, 0, 200, 100), "Start");
    int clicks = 0;
    Counter(button.OnClick(), clicks);
    Tap({100, 50});  // hits the label first
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerInput, WindowPixelsAreMappedToCanvasUnits) {
    Button& button = MakeButton("Corner", nullptr, Box(650, 1234, 100, 100));
    int clicks = 0;
    Counter(button.OnClick(), clicks);
    // A window of 375 x 1000: scale 0.5, pillarless width 375, bars above and below.
    CanvasMapping mapping = CanvasMapping::Fit(375, 1000);
    input.SetMapping(mapping);
    // The button's centre. The canvas is 667 pixels high at this scale, which leaves bars of (1000
    // - 667) / 2 = 166.5, so the point lands at about (350, 808.5).
    Vector2 pixel = mapping.ToPixels(Vector2{700, 1284});
    input.Handle(InputEvent{InputEventType::PointerDown, pixel});
    input.Handle(InputEvent{InputEventType::PointerUp, pixel});
    EXPECT_EQ(clicks, 1);
    // Canvas units given as pixels miss it.
    input.Handle(InputEvent{InputEventType::PointerDown, {700, 1284}});
    input.Handle(InputEvent{InputEventType::PointerUp, {700, 1284}});
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerInput, ATogglesValueChangedIsRaisedOncePerChange) {
    GameObject& object = Make("Toggle", nullptr, Box(0, 0, 100, 100));
    object.AddComponent<Image>();
    Toggle& toggle = object.AddComponent<Toggle>();
    GameObject& mark = Make("Check", &object, Stretch());
    Image& check = mark.AddComponent<Image>();
    // The toggle enables this image when it is on and disables it when it is off.
    toggle.SetGraphic(&check);
    std::vector<bool> changes;
    auto onChanged = toggle.OnValueChanged().AddListener([&](bool on) { changes.push_back(on); });
    int streamed = 0;
    // The same changes also reach subscribers of the stream, once each.
    auto subscription = toggle.OnValueChangedAsObservable().Subscribe([&](const bool&) { ++streamed; });

    EXPECT_FALSE(check.Enabled());
    Tap({50, 50});
    EXPECT_TRUE(toggle.IsOn());
    EXPECT_TRUE(check.Enabled());
    Tap({50, 50});
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    EXPECT_EQ(streamed, 2);

    toggle.SetIsOn(false);  // no change
    // This turns the toggle on silently, so the next call finds nothing to change and the count
    // stays at two.
    toggle.SetIsOnWithoutNotify(true);
    toggle.SetIsOn(true);  // already on
    EXPECT_EQ(changes.size(), 2u);
    toggle.SetIsOn(false);
    // Two false entries follow each other because the change to true between them was made without
    // notice.
    EXPECT_EQ(changes, (std::vector<bool>{true, false, false}));

    // Down on the toggle, up elsewhere: no change.
    input.PointerDown({50, 50});
    // Like a button, a toggle needs the press and the release on itself.
    input.PointerUp({400, 400});
    EXPECT_EQ(changes.size(), 3u);
}

TEST_F(PointerInput, PressedButtonsAreTintedAndDisabledOnesGreyed) {
    Button& button = MakeButton("Tinted", nullptr, Box(0, 0, 100, 100));
    Image* image = button.Owner().GetComponent<Image>();
    EXPECT_EQ(image->StateTint(), button.Colors().normalColor);
    input.PointerDown({10, 10});
    EXPECT_EQ(image->StateTint(), button.Colors().pressedColor);
    input.PointerUp({10, 10});
    EXPECT_EQ(image->StateTint(), button.Colors().normalColor);
    button.SetInteractable(false);
    // The tint follows the state at once; no frame is run in between.
    EXPECT_EQ(image->StateTint(), button.Colors().disabledColor);
    DrawList list;
    Canvas::BuildFrame(world, list);
    // The button has no label, so its image is the first command. get_if gives null if that
    // command is of another kind, hence the check before the colour is read.
    auto* quad = std::get_if<DrawQuad>(&list.Commands().at(0));
    ASSERT_NE(quad, nullptr);
    EXPECT_FLOAT_EQ(quad->color.a, button.Colors().disabledColor.a);
}

TEST_F(PointerInput, ASliderFollowsThePressAndTheDrag) {
    // The slider spans x from 100 to 500, so a value is (x - 100) / 400 of the maximum.
    GameObject& object = Make("Slider", nullptr, Box(100, 100, 400, 40));
    object.AddComponent<Image>();
    Slider& slider = object.AddComponent<Slider>();
    GameObject& fill = Make("Fill", &object, Stretch());
    fill.AddComponent<Image>();
    slider.SetFillRect(&fill);
    slider.SetMaxValue(10);
    std::vector<float> values;
    int begins = 0, ends = 0;
    auto onChanged = slider.OnValueChanged().AddListener([&](float v) { values.push_back(v); });
    Counter(slider.OnDragBegin(), begins);
    Counter(slider.OnDragEnd(), ends);

    // (400 - 100) / 400 = 0.75, times 10 is 7.5.
    input.PointerDown({400, 120});  // three quarters along
    EXPECT_FLOAT_EQ(slider.Value(), 7.5f);
    // The press already sets the value, but a drag begins only with the first move.
    EXPECT_EQ(begins, 0);
    // (200 - 100) / 400 times 10 is 2.5; the different y has no effect.
    input.PointerMove({200, 130});
    EXPECT_EQ(begins, 1);
    EXPECT_FLOAT_EQ(slider.Value(), 2.5f);
    input.PointerMove({900, 130});  // beyond the end: clamped
    EXPECT_FLOAT_EQ(slider.Value(), 10);
    input.PointerUp({900, 130});
    EXPECT_EQ(ends, 1);
    // One entry for each new value; the release adds none.
    EXPECT_EQ(values, (std::vector<float>{7.5f, 2.5f, 10}));

    // The fill spans up to the value.
    slider.SetValue(5);
    // 5 of 10 puts the fill's right anchor half way.
    EXPECT_FLOAT_EQ(fill.Rect().anchorMax.x, 0.5f);
    slider.SetWholeNumbers(true);
    input.PointerDown({213, 120});  // 2.825 -> 3
    input.PointerUp({213, 120});
    EXPECT_FLOAT_EQ(slider.Value(), 3);
    // A smaller maximum pulls the value in and says so.
    values.clear();
    // The value is 3, above the new maximum, so it becomes 2 and listeners are told.
    slider.SetMaxValue(2);
    EXPECT_EQ(values, (std::vector<float>{2}));
}

TEST_F(PointerInput, DraggingAScrollViewEndsTheButtonPressWithoutAClick) {
    GameObject& view = Make("Scroll", nullptr, Box(0, 0, 300, 300));
    view.AddComponent<Image>();
    GameObject& viewport = Make("Viewport", &view, Stretch());
    GameObject& content = Make("Content", &viewport, Box(0, 0, 300, 900));
    // No call here names the viewport or the content, so the scroll view has to find them among
    // the objects built above.
    ScrollRect& scroll = view.AddComponent<ScrollRect>();
    Button& item = MakeButton("Item", &content, Box(0, 0, 300, 100));
    int clicks = 0, releases = 0;
    Counter(item.OnClick(), clicks);
    Counter(item.OnRelease(), releases);

    input.PointerDown({150, 50});
    EXPECT_TRUE(item.IsPressed());
    input.PointerMove({150, 45});  // under the threshold: still a press
    EXPECT_TRUE(item.IsPressed());
    // The content is 900 high in a view of 300, which leaves 600 to scroll, and 300 of that is
    // 0.5. The distance counts from the press at 50: from the last move at 45 it would be 295,
    // giving about 0.508, outside the tolerance.
    input.PointerMove({150, -250});  // up by 300: the view scrolls half way down
    EXPECT_FALSE(item.IsPressed());
    EXPECT_EQ(releases, 1);
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 0.5f, 1e-4);
    input.PointerUp({150, -250});
    EXPECT_EQ(clicks, 0);
    // The release was raised when the drag took over, so letting go must not raise it again.
    EXPECT_EQ(releases, 1);
}

TEST_F(PointerInput, ClickingByLabelOrNameFindsExactlyOneUsableButton) {
    Button& play = MakeButton("PlayButton", nullptr, Box(0, 0, 100, 50), "Play");
    Button& other = MakeButton("Other", nullptr, Box(0, 100, 100, 50), "Settings");
    Button& disabled = MakeButton("Disabled", nullptr, Box(0, 200, 100, 50), "Quit");
    disabled.SetInteractable(false);
    GameObject& hiddenPanel = Make("HiddenPanel", nullptr, Stretch());
    // This button shows "Play" too, but its panel is switched off below, so the label still
    // matches one button only.
    MakeButton("Ghost", &hiddenPanel, Box(0, 300, 100, 50), "Play");
    Make("Note", &hiddenPanel, Box(0, 400, 100, 50)).AddComponent<TextLine>().SetText("Secret");
    hiddenPanel.SetActive(false);
    int plays = 0, others = 0;
    Counter(play.OnClick(), plays);
    Counter(other.OnClick(), others);

    EXPECT_EQ(input.ClickByLabel("Play"), "");
    EXPECT_EQ(plays, 1);
    // The button shows "Settings"; its object's name is accepted as well.
    EXPECT_EQ(input.ClickByLabel("Other"), "");  // by object name
    EXPECT_EQ(others, 1);

    struct Case {
        const char* text;
        const char* error;
    };
    // Added only now, to make "Settings" ambiguous.
    MakeButton("Second", nullptr, Box(200, 0, 100, 50), "Settings");
    const Case cases[] = {
        {"Nothing", "No active, interactable button shows or is named 'Nothing'"},
        {"Quit", "The button 'Quit' (Canvas/Disabled) is not interactable"},
        {"Settings", "2 buttons show 'Settings': Canvas/Other, Canvas/Second"},
    };
    // The messages are compared whole, with the object paths that tell equal labels apart.
    for (const Case& c : cases) EXPECT_EQ(input.ClickByLabel(c.text), c.error) << c.text;
    EXPECT_EQ(others, 1);
    EXPECT_EQ(UIInput::LabelOf(play.Owner()), "Play");
    // A label on a disabled button still shows; one under an inactive panel does not.
    EXPECT_TRUE(UIInput::AnyLabelShows(world, "Quit"));
    EXPECT_FALSE(UIInput::AnyLabelShows(world, "Secret"));
}

TEST_F(PointerInput, PressAndReleaseByObjectDriveTheButtonsPressEvents) {
    Button& talk = MakeButton("TalkButton", nullptr, Box(0, 0, 100, 100));
    int presses = 0, releases = 0, clicks = 0;
    Counter(talk.OnPress(), presses);
    Counter(talk.OnRelease(), releases);
    Counter(talk.OnClick(), clicks);
    GameObject& plain = Make("Plain", nullptr, Box(500, 500, 10, 10));

    EXPECT_EQ(input.ReleaseObject(talk.Owner()), "'TalkButton' is not pressed");
    EXPECT_EQ(input.PressObject(talk.Owner()), "");
    EXPECT_EQ(presses, 1);
    // The press stays held between the two calls, so a test or script can act while the button is
    // down.
    EXPECT_EQ(input.PressedObject(), &talk.Owner());
    EXPECT_EQ(input.ReleaseObject(talk.Owner()), "");
    EXPECT_EQ(releases, 1);
    // Pressing and releasing the same object adds up to a click.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(input.PressObject(plain), "'Plain' cannot be pressed");
    plain.SetActive(false);
    // The object still has no button, so the test for being active comes before the one for being
    // pressable.
    EXPECT_EQ(input.PressObject(plain), "'Plain' is not active");
}

// The script entry points hit-test the target's centre as a pointer would.
TEST_F(PointerInput, ScriptPressesOnACoveredButtonFailNamingTheCover) {
    Button& next = MakeButton("Next", nullptr, Box(0, 0, 200, 100), "Next");
    int presses = 0, releases = 0, clicks = 0;
    Counter(next.OnPress(), presses);
    Counter(next.OnRelease(), releases);
    Counter(next.OnClick(), clicks);
    // Made after the button, so it is drawn above it and covers the whole canvas.
    GameObject& overlay = Make("GameOverView", nullptr, Stretch());
    overlay.AddComponent<Image>();

    const std::string covered = "'Next' is covered by 'Canvas/GameOverView', which catches the pointer at its centre";
    EXPECT_EQ(input.ClickByLabel("Next"), covered);
    EXPECT_EQ(input.PressObject(next.Owner()), covered);
    EXPECT_EQ(input.ClickButton(next), covered);
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(clicks, 0);
    // A refused press must leave no pointer held, or the next one would start from a wrong state.
    EXPECT_FALSE(input.IsPointerDown());

    // An overlay that leaves the centre free does not stand in the way.
    overlay.Rect() = Box(0, 60, 200, 40);
    EXPECT_EQ(input.ClickByLabel("Next"), "");
    EXPECT_EQ(clicks, 1);

    // Covered between press and release: the press ends over the cover, nothing is clicked.
    ASSERT_EQ(input.PressObject(next.Owner()), "");
    // The cover moves back while the button is held.
    overlay.Rect() = Stretch();
    EXPECT_EQ(input.ReleaseObject(next.Owner()), covered + "; the press ended without a click");
    // One release from the click by label and one from this press, which is ended although it
    // failed to click.
    EXPECT_EQ(releases, 2);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(input.IsPointerDown());
    EXPECT_FALSE(next.IsPressed());

    // A cover that lets the pointer through is no cover.
    overlay.AddComponent<CanvasGroup>().SetBlocksRaycasts(false);
    EXPECT_EQ(input.ClickByLabel("Next"), "");
    EXPECT_EQ(clicks, 2);
}

}  // namespace
