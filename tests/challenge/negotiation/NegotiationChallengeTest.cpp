// The slider negotiation screen with the real App, the real response
// template and a small negotiation (data/Conversations/SliderTest.json):
// part 1 has two closing phrases and responses worth +2, -2 and 0 points;
// part 2 has one closing phrase and responses worth +1 and -1.
#include <gtest/gtest.h>

#include <cmath>

#include "../AppFixture.h"
#include "../ChallengeTestSupport.h"
#include "challenge/negotiation/NegotiationChallenge.h"
#include "challenge/negotiation/NegotiationRegistration.h"
#include "engine/storage/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiRegistration.h"
#include "engine/ui/text/RichTextLabel.h"
#include "engine/ui/text/TextRegistration.h"

using namespace Vell;
using ChallengeControllers::NegotiationChallenge;
using State = NegotiationChallenge::ConvesationState;

namespace {

// Builds the whole scene from named objects and binds the screen's fields to them by those names.
// Tests press through the conversation with Continue, Choose and Answer, then read the labels, the
// visibility, the slider and the app state.
class SliderNegotiationTest : public Testing::ChallengeWorld {
protected:
    SliderNegotiationTest() {
        // The data root and the component registrations come before any object of the scene is
        // created.
        Engine::Resources::AddRoot(NEGOTIATION_TEST_DATA);
        Engine::RegisterUiComponents();
        Engine::RegisterTextComponents();
        ChallengeControllers::RegisterNegotiationComponents();
        // The 7 is the level whose progress the tests of the two endings read back.
        app.SetDifficulty(0, 7);
        for (const char* name : {"Title", "Caption", "Phrase"}) world.CreateObject(name).AddComponent<Engine::RichTextLabel>();
        world.CreateObject("Continue").AddComponent<Engine::Button>();
        slider = &world.CreateObject("Mood").AddComponent<Engine::Slider>();
        // The range bounds the mood: points that would carry it past 3 or below -3 stop there.
        // Zero, the starting value, counts as happy.
        slider->SetMinValue(-3);
        slider->SetMaxValue(3);
        slider->SetValue(0);
        world.CreateObject("Responses");
        world.CreateObject("Face").AddComponent<Engine::Image>();
        screen = &world.CreateObject("Screen").AddComponent<NegotiationChallenge>();
        // The strings on the right must match the object names created above. The position in
        // characterSprites is the emotion's number: 0 calm, 1 cross, 3 glad, while 2 has no
        // picture.
        SetFields(*screen, {{"negotiationStructure", "Conversations/SliderTest"},
                            {"titleText", "Title"},
                            {"continueBtnText", "Caption"},
                            {"dialogueText", "Phrase"},
                            {"continueBtn", "Continue"},
                            {"moodSlider", "Mood"},
                            {"responceOptionsContainer", "Responses"},
                            {"responceOptionTemplate", "Prefabs/Negotiation/ResponseButton"},
                            {"characterImage", "Face"},
                            {"characterSprites", {"Images/Calm", "Images/Cross", "", "Images/Glad"}}});
        screen->SetServices(&app.app, nullptr);
        screen->OnRetry().AddListener([this] { ++retries; }).AddTo(bag);
        // Runs one frame, so that each test begins with the first opening on screen.
        world.Step(1.0 / 60);
    }

    std::string Text(const char* name) { return world.Find(name)->GetComponent<Engine::RichTextLabel>()->Text(); }
    // The extra argument lets the lookup reach hidden objects too, which is needed to report that
    // something is not shown.
    bool Shown(const char* name) { return world.Find(name, true)->ActiveSelf(); }
    // Presses continue and runs one frame, so a glide that is under way also moves on a little.
    void Continue() {
        screen->ContinueConversation();
        world.Step(1.0 / 60);
    }
    // The index counts from 0 but the button names count from 1, so Choose(0) selects
    // "ResponseButton1". The responses have to be on screen already.
    void Choose(int index) {
        // As the response button does: the click publishes the choice.
        world.Find("ResponseButton" + std::to_string(index + 1), true)->GetComponent<ChallengeControllers::NegotiationResponceOption>()->SelectOption();
        world.Step(1.0 / 60);
    }
    // One part: opening -> responses -> the choice -> closing.
    void Answer(int index) {
        // Ends in the closing state with the points applied and the glide started but not
        // finished. One more Continue is needed to reach the next part or the end.
        Continue();
        Choose(index);
        Continue();
    }
    // Long enough for the glides in these tests to end.
    void Settle() { StepSeconds(4); }

    Testing::AppFixture app;
    NegotiationChallenge* screen = nullptr;
    Engine::Slider* slider = nullptr;
    int retries = 0;
    Engine::Rx::DisposeBag bag;
};

// Checks the screen before anything is pressed: the phrase and the continue button show, and the
// responses stay hidden until they are needed.
TEST_F(SliderNegotiationTest, StartShowsTheTitleTheFirstOpeningAndTheContinueCaption) {
    EXPECT_EQ(Text("Title"), "Test title");
    EXPECT_EQ(Text("Phrase"), "Opening one.");
    EXPECT_EQ(Text("Caption"), "Next");
    EXPECT_EQ(screen->CurrentState(), State::OPENING);
    EXPECT_TRUE(Shown("Phrase"));
    EXPECT_TRUE(Shown("Continue"));
    EXPECT_FALSE(Shown("Responses"));
}

// The phrase and the responses take turns on screen. Choosing puts the long text into the phrase
// label and brings the continue button back, but the mood does not move yet.
TEST_F(SliderNegotiationTest, ResponsesAreButtonsInOrderAndAChoiceShowsItsLongText) {
    Continue();
    EXPECT_EQ(screen->CurrentState(), State::RESPONCE);
    EXPECT_TRUE(Shown("Responses"));
    EXPECT_FALSE(Shown("Phrase"));
    EXPECT_FALSE(Shown("Continue"));
    const auto& children = world.Find("Responses")->Children();
    // Has to stop the test on a wrong count, because the loop below indexes three children.
    ASSERT_EQ(children.size(), 3u);
    const char* labels[] = {"Plus two", "Minus two", "Nothing"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(children[i]->Name(), "ResponseButton" + std::to_string(i + 1));
        EXPECT_EQ(children[i]->FindChild("Label")->GetComponent<Engine::RichTextLabel>()->Text(), labels[i]);
    }
    // Continue before a choice changes nothing.
    Continue();
    EXPECT_EQ(screen->CurrentState(), State::RESPONCE);
    Choose(1);
    EXPECT_EQ(Text("Phrase"), "I say minus two.");
    EXPECT_TRUE(Shown("Phrase"));
    EXPECT_TRUE(Shown("Continue"));
    EXPECT_FALSE(Shown("Responses"));
    EXPECT_FLOAT_EQ(slider->Value(), 0);  // the points count on continue
}

// One row of the mood table: where the slider starts, which response is chosen, the value right
// after the first glide step, the phrase that value selects, and the value at rest.
struct ClosingCase {
    const char* name;
    float start;
    int response;
    float afterFirstStep;
    const char* closing;
    float settled;
};

class SliderClosingTest : public SliderNegotiationTest, public ::testing::WithParamInterface<ClosingCase> {};

// The phrase depends on the slider after one step, not on the target. From -0.3 a +2 answer aims
// at 1.7, and the first step covers 2.8 percent of that distance: -0.3 + 0.056 = -0.244. This is
// still below zero, so the unhappy phrase shows although the mood ends at 1.7.
TEST_P(SliderClosingTest, TheClosingPhraseFollowsTheMoodAfterTheFirstStepAndTheSliderGlidesToItsTarget) {
    const auto& c = GetParam();
    slider->SetValue(c.start);
    Continue();
    Choose(c.response);
    // Called directly instead of through Continue, whose extra frame would move the slider past
    // the first step that is checked next.
    screen->ContinueConversation();
    EXPECT_NEAR(slider->Value(), c.afterFirstStep, 1e-4);
    EXPECT_EQ(Text("Phrase"), c.closing);
    EXPECT_EQ(screen->CurrentState(), State::CLOSING);
    Settle();
    EXPECT_FLOAT_EQ(slider->Value(), c.settled);
    EXPECT_FALSE(screen->IsGliding());
}

// In the last row the target 2 + 2 is limited to 3 before the glide starts: the step is 0.028,
// which is 2.8 percent of 1, not of 2. The function at the end turns the row names into test
// names, so they must be unique and use only characters valid there.
INSTANTIATE_TEST_SUITE_P(
    Moods, SliderClosingTest,
    ::testing::Values(ClosingCase{"BelowZeroBeforeAGoodAnswer", -0.3f, 0, -0.244f, "Unhappy close.", 1.7f},
                      ClosingCase{"AboveZeroBeforeABadAnswer", 0.3f, 1, 0.244f, "Happy close.", -1.7f},
                      ClosingCase{"ZeroPointsLeaveTheSliderAlone", -1.0f, 2, -1.0f, "Unhappy close.", -1.0f},
                      ClosingCase{"ZeroIsHappy", 0.0f, 2, 0.0f, "Happy close.", 0.0f},
                      // A target beyond the range stops at the bound and the glide ends there.
                      ClosingCase{"TargetBeyondTheRange", 2.0f, 0, 2.028f, "Happy close.", 3.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the same conversation with a mood well below and well above zero.
class SingleClosingTest : public SliderNegotiationTest, public ::testing::WithParamInterface<float> {};

TEST_P(SingleClosingTest, ThePartWithOneClosingPhraseShowsItWhateverTheMood) {
    slider->SetValue(GetParam());
    // Response 2 is worth nothing, so the mood given by the parameter reaches part 2 unchanged.
    // The later +1 does not carry -2.5 across zero either.
    Answer(2);
    Continue();  // to part 2
    EXPECT_EQ(Text("Phrase"), "Opening two.");
    EXPECT_EQ(screen->CurrentState(), State::OPENING);
    EXPECT_FALSE(Shown("Responses"));
    Answer(0);
    EXPECT_EQ(Text("Phrase"), "The only close.");
}

INSTANTIATE_TEST_SUITE_P(Moods, SingleClosingTest, ::testing::Values(-2.5f, 2.5f));

// The second answer adds to the first target, not to where the slider happens to be: 0 - 2 - 1 =
// -3. Starting from the slider's position in mid-glide would leave it resting above -3.
TEST_F(SliderNegotiationTest, ANewChoiceAddsToTheTargetOfAGlideStillRunning) {
    Answer(1);  // -2
    ASSERT_TRUE(screen->IsGliding());
    Continue();
    Answer(1);  // -1, before the first glide settled
    Settle();
    EXPECT_FLOAT_EQ(slider->Value(), -3.0f);
}

// The answers add up to 2 + 1 = 3, a happy mood. The continue after the last closing records full
// progress for level 7 and sets the target scene.
TEST_F(SliderNegotiationTest, AHappyEndRecordsTheChallengeAndAsksForTheResults) {
    Answer(0);
    Settle();
    Continue();
    Answer(0);
    Settle();
    Continue();
    EXPECT_TRUE(screen->HasPassed());
    EXPECT_FLOAT_EQ(app.State().UserData.GetLevelProgress(7), 1.0f);
    EXPECT_EQ(app.State().TargetSceneName, std::optional<std::string>("Results"));
    EXPECT_EQ(retries, 0);
    // Further presses change nothing.
    Continue();
    EXPECT_EQ(app.State().TargetSceneName, std::optional<std::string>("Results"));
}

// Does not settle between the answers, so the outcome has to be right while the slider is still
// moving. A failure reuses the same labels for its own texts, and the next continue raises the
// retry event instead of leaving the screen.
TEST_F(SliderNegotiationTest, AnUnhappyEndShowsTheFailureTextsRecordsNothingAndContinueRetries) {
    Answer(1);
    Continue();
    Answer(1);
    Continue();  // the end, with the mood's target at -3 though the slider still glides
    EXPECT_TRUE(screen->HasFailed());
    EXPECT_EQ(Text("Title"), "Failed title");
    EXPECT_EQ(Text("Phrase"), "Goodbye.");
    EXPECT_EQ(Text("Caption"), "Again");
    EXPECT_FLOAT_EQ(app.State().UserData.GetLevelProgress(7), 0.0f);
    EXPECT_NE(app.State().TargetSceneName, std::optional<std::string>("Results"));
    Continue();
    EXPECT_EQ(retries, 1);
}

// The opening, the learner's answer and the closing share one label, so the colour given to the
// answer has to be taken back or it would stay on the other party's phrase.
TEST_F(SliderNegotiationTest, TheClosingTurnsTheLearnersBlueAnswerBackToBlack) {
    Continue();
    Choose(2);
    auto* phrase = world.Find("Phrase")->GetComponent<Engine::RichTextLabel>();
    EXPECT_NE(phrase->GetColor(), Engine::Color::Black());
    Continue();
    EXPECT_EQ(phrase->GetColor(), Engine::Color::Black());
}

// Emotions: Happy (3) for "Plus two", Annoyed (1) for "Minus two", Neutral (0) for "Nothing".
TEST_F(SliderNegotiationTest, TheOtherPartysFaceFollowsTheChosenResponsesEmotion) {
    // Reads the picture anew on each call, so each check sees the current one.
    auto face = [this] { return world.Find("Face")->GetComponent<Engine::Image>()->Sprite().path; };
    Continue();
    Choose(1);
    EXPECT_EQ(face(), "Images/Cross");
    Continue();
    EXPECT_EQ(face(), "Images/Cross");  // the closing keeps it
    Continue();
    EXPECT_EQ(face(), "Images/Calm");  // the next part opens calm
    Continue();
    Choose(0);                          // "Up" is Happy
    EXPECT_EQ(face(), "Images/Glad");
}

}  // namespace
