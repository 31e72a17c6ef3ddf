// The countdown and audio sliders and the answer button.
#include <gtest/gtest.h>

#include "PresentationTestSupport.h"
#include "effects/EffectsRegistration.h"
#include "effects/OptionButton.h"
#include "effects/ProgressBars.h"
#include "engine/ui/Button.h"

namespace Vell::Testing {
namespace {

// One object carries both bars, each pointed at its own slider by path, and a third child holds
// the answer button. No frame is stepped here, so in each test the game clock starts with the
// test's own first step.
class ProgressBars : public PresentationTest {
protected:
    ProgressBars() {
        UI::RegisterEffectsComponents();
        Build({{"objects",
                {{{"name", "Bars"},
                  {"components",
                   {{{"type", "AutoFillProgressBar"}, {"slider", "Bars/Countdown"}},
                    {{"type", "AudioProgressBar"}, {"slider", "Bars/Audio"}}}},
                  {"children",
                   {{{"name", "Countdown"},
                     {"components", {{{"type", "Slider"}, {"maxValue", 5}, {"value", 5}}}}},
                    {{"name", "Audio"}, {"components", {{{"type", "Slider"}, {"maxValue", 10}}}}},
                    {{"name", "Option"},
                     {"components", {{{"type", "Image"}}, {{"type", "Button"}}, {{"type", "OptionButton"}, {"buttonIndex", 2}, {"cell", "Bars"}}}}}}}}}}});
        countdown = &Get<UI::AutoFillProgressBar>("Bars");
        audio = &Get<UI::AudioProgressBar>("Bars");
    }
    UI::AutoFillProgressBar* countdown = nullptr;
    UI::AudioProgressBar* audio = nullptr;
};

// After 4.9 s about 0.1 is left of the 5. The next 3 s run well past zero to show that the event
// is not raised again. The moment may be off by one frame, 1/60 s, because the value changes once
// per step.
TEST_F(ProgressBars, ACountdownFromFiveRaisesItsEventOnceAboutFiveSecondsLaterAndHides) {
    std::vector<double> raisedAt;
    std::vector<int> arguments;
    auto onZero = countdown->OnSliderReachedZero().AddListener([&](int value) {
        raisedAt.push_back(Now());
        arguments.push_back(value);
    });
    Seconds(4.9);
    EXPECT_TRUE(raisedAt.empty());
    EXPECT_NEAR(countdown->Slider()->Value(), 0.1f, 0.02f);
    Seconds(3);
    ASSERT_EQ(raisedAt.size(), 1u);
    EXPECT_NEAR(raisedAt[0], 5.0, 1.0 / 60 + 1e-9);
    EXPECT_EQ(arguments[0], 0);
    EXPECT_FALSE(Object("Countdown").ActiveSelf());

    // Reset refills the slider but leaves it hidden; showing it again is a separate step, after
    // which a second full countdown raises the event again.
    countdown->Reset();
    EXPECT_FLOAT_EQ(countdown->Slider()->Value(), 5);
    EXPECT_FALSE(Object("Countdown").ActiveSelf());
    Object("Countdown").SetActive(true);
    Seconds(5.1);
    EXPECT_EQ(raisedAt.size(), 2u) << "shown again, it counts again";
}

TEST_F(ProgressBars, TheAudioSliderFollowsTimeStopsWhileDraggedAndSeeksWhenDropped) {
    audio->setMaxValue(3);
    Seconds(1);
    EXPECT_NEAR(audio->Slider()->Value(), 1, 1e-3);
    audio->onDragBegin();
    EXPECT_TRUE(audio->DisableSlider());
    audio->Slider()->SetValue(2.5f);
    Seconds(0.2);
    EXPECT_FLOAT_EQ(audio->Slider()->Value(), 2.5f);
    audio->onDragEnd();
    EXPECT_EQ(events.Count("JumpToTime:2.500000"), 1);
    EXPECT_FALSE(audio->DisableSlider());
    Seconds(1);
    EXPECT_FLOAT_EQ(audio->Slider()->Value(), 3) << "kept within the audio length";

    // With playback paused, ending a drag must not release the slider as it did above.
    audio->SetPlaybackPaused(true);
    audio->onDragBegin();
    audio->onDragEnd();
    EXPECT_TRUE(audio->DisableSlider()) << "a paused voice mail keeps the slider still";
}

// Four presses give two calls: the first comes before a callback is set and the third while the
// button is disabled. The index is read at press time, so the last call reports 3 instead of the
// scene's 2. The cell is the object the scene names by path.
TEST_F(ProgressBars, AnAnswerButtonReportsItsIndexQuestionAndCellUnlessDisabled) {
    auto& option = Get<UI::OptionButton>("Option");
    Frames(1);
    DataContainers::Question question;
    question.ReadingText = "Which day suits you?";
    option.SetCurrentQuestion(question);
    std::vector<std::string> calls;
    auto& button = Get<Engine::Button>("Option");
    button.Press();  // no callback yet: nothing
    option.OnOptionButtonPressed = [&](int index, const DataContainers::Question& q, Engine::GameObject* cell) {
        calls.push_back(std::to_string(index) + " " + q.ReadingText + " " + (cell ? cell->Name() : "-"));
    };
    button.Press();
    option.Disable();
    button.Press();
    option.Enable();
    option.SetButtonIndex(3);
    button.Press();
    EXPECT_EQ(calls, (std::vector<std::string>{"2 Which day suits you? Bars", "3 Which day suits you? Bars"}));
}

}  // namespace
}  // namespace Vell::Testing
