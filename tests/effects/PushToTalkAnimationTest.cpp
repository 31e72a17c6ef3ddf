// The talk button's debounce, events, caption and pulse rings on the stepped game clock.
#include <gtest/gtest.h>

#include "PresentationTestSupport.h"
#include "effects/EffectsRegistration.h"
#include "effects/PushToTalkAnimation.h"
#include "engine/ui/Button.h"

namespace Vell::Testing {
namespace {

using UI::PulseAnimation;
using UI::PushToTalkAnimation;

// The scene binds the button's press and release to the animation's methods by name, and gives
// both ring kinds the same test prefab. Most tests call those methods directly, and the last one
// goes through the bindings. The listeners count raised events, so a test can tell a touch from a
// press that was actually announced.
class TalkButton : public PresentationTest {
protected:
    TalkButton() {
        UI::RegisterEffectsComponents();
        Build({{"objects",
                {{{"name", "TalkButton"},
                  {"components",
                   {{{"type", "Image"}},
                    {{"type", "Button"},
                     {"onPress", {{{"target", "TalkButton"}, {"component", "PushToTalkAnimation"}, {"method", "OnButtonTouched"}}}},
                     {"onRelease", {{{"target", "TalkButton"}, {"component", "PushToTalkAnimation"}, {"method", "OnButtonReleased"}}}}},
                    {{"type", "PushToTalkAnimation"},
                     {"passiveCircle", "Prefabs/TestRing"},
                     {"activeCircle", "Prefabs/TestRing"},
                     {"ringParent", "TalkButton/Rings"},
                     {"pushToTalkText", "TalkButton/Caption"}}}},
                  {"children",
                   {{{"name", "Rings"}},
                    {{"name", "Caption"}, {"components", {{{"type", "Text"}, {"text", "Hold to talk"}}}}}}}}}}});
        talk = &Get<PushToTalkAnimation>("TalkButton");
        // The listeners write to this fixture's counters. Their bag belongs to the derived class,
        // so it is disposed before the base class destroys the world.
        talk->TalkButtonPressed().AddListener([this] { ++pressed; }).AddTo(listeners);
        talk->TalkButtonReleased().AddListener([this] { ++released; }).AddTo(listeners);
        Frames(1);  // started: the rings exist
    }
    // Counts the rings in flight, meaning those that are not idle.
    static int Busy(const std::vector<PulseAnimation>& pulses) {
        int n = 0;
        for (const auto& pulse : pulses) n += pulse.IsIdle() ? 0 : 1;
        return n;
    }
    float CaptionAlpha() { return Get<Engine::RichTextLabel>("Caption").GetColor().a; }

    PushToTalkAnimation* talk = nullptr;
    int pressed = 0;
    int released = 0;
    Engine::Rx::DisposeBag listeners;
};

// Durations spread from the first ring to the last, 1.4 to 1.6 s for passive and 0.5 to 0.7 s for
// active rings, so rings started together do not end together. Rings begin fully transparent,
// which keeps them unseen until they are sent out.
TEST_F(TalkButton, StartMakesTenIdleTransparentRingsOfEachKindAtTheCentre) {
    ASSERT_EQ(talk->PassiveCircles().size(), 10u);
    ASSERT_EQ(talk->ActiveCircles().size(), 10u);
    EXPECT_FLOAT_EQ(talk->PassiveCircles().front().Duration, 1.4f);
    EXPECT_FLOAT_EQ(talk->PassiveCircles().back().Duration, 1.6f);
    EXPECT_FLOAT_EQ(talk->ActiveCircles().front().Duration, 0.5f);
    EXPECT_FLOAT_EQ(talk->ActiveCircles().back().Duration, 0.7f);
    for (const auto* list : {&talk->PassiveCircles(), &talk->ActiveCircles()}) {
        for (const auto& pulse : *list) {
            EXPECT_TRUE(pulse.IsIdle());
            EXPECT_EQ(pulse.Image->GetColor().a, 0);
            EXPECT_EQ(pulse.Image->Owner().Parent(), &Object("Rings"));
            EXPECT_EQ(pulse.Image->Owner().Rect().anchorMin, (Engine::Vector2{0.5f, 0.5f}));
            EXPECT_EQ(pulse.MaxScaleIncrease, 0.5f);
        }
    }
}

// The press is announced at once, but the release waits. It is still pending after 0.15 s and has
// been raised by 0.25 s, so the debounce time lies between the two.
TEST_F(TalkButton, AReleaseIsRaisedAfterTheDebounceTime) {
    talk->OnButtonTouched();
    EXPECT_EQ(pressed, 1);
    talk->OnButtonReleased();
    Seconds(0.15);
    EXPECT_EQ(released, 0);
    EXPECT_TRUE(talk->IsReleasePending());
    Seconds(0.1);
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(talk->IsReleasePending());
}

// The second touch, 0.1 s after the release, cancels the pending release and raises no second
// press. The full second that follows would reveal a cancelled release that fired late.
TEST_F(TalkButton, ReleasingAndTouchingAgainWithinTheDebounceTimeIsOneContinuousPress) {
    talk->OnButtonTouched();
    talk->OnButtonReleased();
    Seconds(0.1);
    talk->OnButtonTouched();
    Seconds(1.0);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(released, 0);
    talk->OnButtonReleased();
    Seconds(0.3);
    EXPECT_EQ(released, 1);
}

// The fade takes about half a second: alpha is near 0.5 after 0.25 s and exactly 0 by 0.55 s.
// Switching the object off and on starts the fade back in.
TEST_F(TalkButton, TheCaptionFadesOutOnTouchAndInWhenTheButtonIsShownAgain) {
    EXPECT_FLOAT_EQ(CaptionAlpha(), 1);
    talk->OnButtonTouched();
    Seconds(0.25);
    EXPECT_NEAR(CaptionAlpha(), 0.5f, 0.01f);
    Seconds(0.3);
    EXPECT_FLOAT_EQ(CaptionAlpha(), 0);
    Object("TalkButton").SetActive(false);
    Object("TalkButton").SetActive(true);
    Seconds(0.6);
    EXPECT_FLOAT_EQ(CaptionAlpha(), 1);
}

TEST_F(TalkButton, PassiveRingsGoOutWhileTalkingAndGrowAsTheyFade) {
    talk->OnButtonTouched();
    const PulseAnimation& first = talk->PassiveCircles()[0];
    EXPECT_FALSE(first.IsIdle());
    EXPECT_EQ(first.Image->GetColor().a, 1);
    Seconds(0.7);  // half of the first ring's 1.4 s
    EXPECT_NEAR(first.Image->Owner().Rect().localScale.x, 1.25f, 0.01f);
    EXPECT_NEAR(first.Image->GetColor().a, 0.5f, 0.02f);
    // Rings leave at 0 s and then every 0.2 to 0.3 s. Within 0.7 s the slowest pace gives 0, 0.3,
    // 0.6, which is three rings, and the fastest gives 0, 0.2, 0.4, 0.6, which is four.
    const int busy = Busy(talk->PassiveCircles());
    EXPECT_GE(busy, 3);  // one every 0.2 to 0.3 s
    EXPECT_LE(busy, 4);
    Seconds(0.8);
    EXPECT_TRUE(first.IsIdle() || first.Age < 0.2f) << "it ended and may have gone out again";
}

TEST_F(TalkButton, WithEveryPassiveRingBusyTheSpawnerWaitsForTheFirstToEnd) {
    // Setting every age to 0 marks all ten rings as just sent out, so the touch finds none free.
    for (auto& pulse : talk->MutablePassiveCircles()) pulse.Age = 0;
    talk->OnButtonTouched();
    Seconds(1.3);
    for (const auto& pulse : talk->PassiveCircles()) EXPECT_GT(pulse.Age, 1.2f) << "none was restarted";
    Seconds(0.15);  // the 1.4-s ring ended and went out again at once
    // At 1.45 s ring 0 has passed its 1.4 s and has begun a new run, hence its small age. Ring 1
    // cannot have restarted, since a new run could not have reached 1.3 s by now.
    EXPECT_LT(talk->PassiveCircles()[0].Age, 0.1f);
    EXPECT_GT(talk->PassiveCircles()[1].Age, 1.3f);
}

// Eleven events meet ten rings, so the last one finds none free and is dropped. After 0.75 s even
// the longest ring, at 0.7 s, has ended.
TEST_F(TalkButton, EachPieceOfHeardSpeechSendsOutOneQuickRingWhileOneIsFree) {
    for (int i = 0; i < 11; ++i) bus.Publish(Events::HeardSpeechEvent("hello"));
    EXPECT_EQ(Busy(talk->ActiveCircles()), 10);
    Seconds(0.75);
    EXPECT_EQ(Busy(talk->ActiveCircles()), 0);
}

// The release is made pending just before the object goes off, and the half second afterwards
// shows that it is dropped, not delayed. Speech heard while the button is hidden must not start a
// ring either.
TEST_F(TalkButton, SwitchingTheButtonOffClearsTheQuickRingsAndDropsAPendingRelease) {
    talk->OnButtonTouched();
    bus.Publish(Events::HeardSpeechEvent("hello"));
    talk->OnButtonReleased();
    Object("TalkButton").SetActive(false);
    for (const auto& pulse : talk->ActiveCircles()) {
        EXPECT_TRUE(pulse.IsIdle());
        EXPECT_EQ(pulse.Image->GetColor().a, 0);
    }
    EXPECT_FALSE(talk->IsReleasePending());
    EXPECT_FALSE(talk->IsSpawning());
    Seconds(0.5);
    EXPECT_EQ(released, 0);
    bus.Publish(Events::HeardSpeechEvent("hello"));
    EXPECT_EQ(Busy(talk->ActiveCircles()), 0) << "a hidden button sends out no rings";
}

// Invoking the button's own events checks the method names written in the scene, which the direct
// calls in the other tests do not touch.
TEST_F(TalkButton, ScenePressAndReleaseOfTheButtonReachTheBoundHandlers) {
    auto& button = Get<Engine::Button>("TalkButton");
    button.OnPress().Invoke();
    button.OnRelease().Invoke();
    Seconds(0.3);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(released, 1);
}

}  // namespace
}  // namespace Vell::Testing
