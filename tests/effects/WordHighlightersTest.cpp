// Word highlighters, the reading highlight and the spoken-word reactions on a real label.
#include <gtest/gtest.h>

#include "PresentationTestSupport.h"
#include "effects/EffectsRegistration.h"
#include "effects/WordHighlighters.h"
#include "effects/WordSpokenAnimator.h"

namespace Vell::Testing {
namespace {

using Engine::Color;

// Empty component that only serves as the host argument of the animation container and the
// spoken-word animator. It sits on the label's own object.
class Host : public Engine::Component {};

// The parsed colours are dereferenced without a check, so each hex literal here has to be valid.
const Color Highlight = *Color::FromHex("#F08000");
const Color Dim = *Color::FromHex("#A0A0A0");
const Color Wrong{0.8f, 0, 0, 1};
const Color Review = *Color::FromHex("#008000");

class Highlighters : public PresentationTest {
protected:
    // Registration comes first because Build names the component types as strings. The label,
    // highlighter and reading highlight are then looked up on the one object, and the container
    // has to exist before the animator that is created from it.
    Highlighters() {
        UI::RegisterEffectsComponents();
        Build({{"objects",
                {{{"name", "BubbleText"},
                  {"components",
                   {{{"type", "Text"}, {"text", "Could we move the meeting"}, {"color", "#000000"}},
                    {{"type", "TMWordHighlighter"}, {"tmUGUI", "BubbleText"}, {"highlightColor", "#F08000"}},
                    {{"type", "AnimatedWordHighlighter"}}}}}}}});
        label = &Get<Engine::RichTextLabel>("BubbleText");
        highlighter = &Get<UI::TMWordHighlighter>("BubbleText");
        reading = &Get<UI::AnimatedWordHighlighter>("BubbleText");
        host = &Object("BubbleText").AddComponent<Host>();
        container = highlighter->CreateAnimationContainer(*host);
        animator = highlighter->CreateWordSpokenAnimator(*container, *host, Highlight, Dim, Wrong, Review);
    }
    std::string Word(int k) { return WordHex(*label, k); }
    static std::string HexOf(Color c) { return Engine::RichTextLabel::ToColor32(c).ToHex(); }

    Engine::RichTextLabel* label = nullptr;
    UI::TMWordHighlighter* highlighter = nullptr;
    UI::AnimatedWordHighlighter* reading = nullptr;
    Host* host = nullptr;
    // Declared before the animator, so it is destroyed after it; the animator was created from a
    // reference to this container.
    std::unique_ptr<ChallengeUtility::ITextAnimationContainer> container;
    std::unique_ptr<ChallengeUtility::IWordSpokenAnimator> animator;
};

// What a word shows 0.2 s and 1 s after one report, for each kind of report.
struct ReactionCase {
    const char* name;
    std::function<void(ChallengeUtility::IWordSpokenAnimator&)> report;
    std::string at02;
    std::string at1;
};

TEST_F(Highlighters, EachWordReportColoursItsWord) {
    const std::vector<ReactionCase> cases = {
        {"correct key word stays lit", [](auto& a) { a.OnCorrectWordSpoken(4); }, HexOf(Highlight), HexOf(Highlight)},
        {"correct other word dims after 0.5 s", [](auto& a) { a.OnCorrectWordSpoken(1); }, HexOf(Highlight), HexOf(Dim)},
        {"wrong word", [](auto& a) { a.OnIncorrectWordSpoken(2); }, HexOf(Wrong), HexOf(Wrong)},
        {"review correct", [](auto& a) { a.OnReviewHighlightCorrectWord(3); }, HexOf(Review), HexOf(Review)},
    };
    // Runs parallel to the cases: entry i is the word index that case i reports, so the two lists
    // must be changed together.
    const int words[] = {4, 1, 2, 3};
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Each case starts on a rebuilt label with nothing animating, so that a colour or a
        // pending dim from one case cannot decide the next.
        label->Rebuild();
        container->StopAllAnimations();
        // Word 4 is the one key word. That is why the same report leaves word 4 lit but dims word
        // 1.
        animator->SetKeyWordInfo({4});
        cases[i].report(*animator);
        Seconds(0.2);
        EXPECT_EQ(Word(words[i]), cases[i].at02);
        // 0.2 + 0.8 = 1 s after the report, so the dim at 0.5 s falls between the two checks.
        Seconds(0.8);
        EXPECT_EQ(Word(words[i]), cases[i].at1);
        EXPECT_EQ(Word(0), "#000000FF") << "word 0 is not touched";
    }
}

TEST_F(Highlighters, ALineChangeWithinHalfASecondKeepsTheWordFromDimming) {
    // With no key words, word 1 would dim 0.5 s after its report. The stop at 0.2 s has to cancel
    // that, and the check at 1.2 s is well past it.
    animator->SetKeyWordInfo({});
    animator->OnCorrectWordSpoken(1);
    Seconds(0.2);
    animator->Stop();
    Seconds(1.0);
    EXPECT_EQ(Word(1), HexOf(Highlight));

    // Also when the next line has started listening before the 0.5 s are up.
    animator->SetKeyWordInfo({});
    animator->OnCorrectWordSpoken(2);
    Seconds(0.1);
    animator->Stop();
    // New key word info must not revive the cancelled dim of word 2, which would have come 0.4 s
    // later.
    animator->SetKeyWordInfo({0});
    Seconds(1.0);
    EXPECT_EQ(Word(2), HexOf(Highlight));
}

TEST_F(Highlighters, AReviewShakeMovesTheLabelAndReturnsIt) {
    const float x = label->Owner().Rect().anchoredPosition.x;
    animator->OnReviewShakeIncorrectWord(2);
    Frames(2);
    EXPECT_NE(label->Owner().Rect().anchoredPosition.x, x);
    Seconds(0.4);
    // Compared exactly, not within a tolerance: the shake has to put the stored position back
    // rather than sum up offsets that nearly cancel.
    EXPECT_EQ(label->Owner().Rect().anchoredPosition.x, x);
}

TEST_F(Highlighters, TheHighlighterColoursWordsAtOnceOrAlongItsCurve) {
    highlighter->HighlightIncorrectWord(0);
    highlighter->HighlightCorrectWord(1);
    // No frame has run since the calls, so these two colours are set at once. CC is 204, or 0.8 *
    // 255.
    EXPECT_EQ(Word(0), "#CC0000FF");
    EXPECT_EQ(Word(1), "#00CC00FF");

    label->Rebuild();
    highlighter->HighlightWord(2);  // the default curve goes half way in 0.5 s
    Seconds(0.6);
    // Half way from black to #F08000, which is (240, 128, 0), gives about (120, 64, 0). At 0.6 s
    // the 0.5 s curve is over, so the value no longer moves.
    EXPECT_EQ(Word(2), UI::TMAnimationContainer::Blend({0, 0, 0, 255}, {240, 128, 0, 255}, 0.5f).ToHex());

    label->Rebuild();
    // Finds the word by its text regardless of case: "MEETING" lights "meeting", word 4, and
    // leaves its neighbour "the" black.
    highlighter->HighlightWord(std::string("MEETING"));
    Seconds(0.6);
    EXPECT_NE(Word(4), "#000000FF");
    EXPECT_EQ(Word(3), "#000000FF");
}

TEST_F(Highlighters, SixWordsReadOverFiveSecondsLightEveryHalfSecondTheLastAtTwoAndAHalf) {
    label->SetText("Could we move the meeting please");
    ASSERT_EQ(label->WordCount(), 6);
    const double start = Now();
    // The step of 0.5 s fits 5 / (6 words + 4), just as 9 s for 5 words gives 9 / (5 + 4) = 1 s in
    // the next test.
    reading->BeginAnimation(5.0f);
    std::vector<double> litAt(6, -1);
    for (int frame = 0; frame <= 240; ++frame) {
        for (int k = 0; k < 6; ++k) {
            // A word counts as lit from the first frame on which the container holds a fade
            // handler under its key. A word that never gets one keeps -1 and fails the check
            // below.
            const bool lighting = highlighter->Container()->AnimationHandlers().count("ANIM_FADE" + std::to_string(k)) > 0;
            if (litAt[k] < 0 && lighting) litAt[k] = Now() - start;
        }
        // The last word starts at 2.5 s and its wait ends at 3 s, frame 180 at 60 frames a second.
        // Frames 175 and 185 lie on either side of it.
        if (frame == 175) {
            EXPECT_TRUE(reading->IsAnimating());
        }
        if (frame == 185) {
            EXPECT_FALSE(reading->IsAnimating()) << "the task ends after the last word's wait";
        }
        Frames(1);
    }
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(litAt[k], 0.5 * k, 1e-6) << "word " << k;
    for (int k = 0; k < 6; ++k) EXPECT_NE(Word(k), "#000000FF") << "lit words stay lit";
}

TEST_F(Highlighters, StoppingTheReadingHighlightLeavesTheRestUnlitAndStoppingTwiceChangesNothing) {
    reading->StopAnimating();  // no task: nothing happens
    EXPECT_EQ(log.Errors(), 0);
    reading->BeginAnimation(9.0f);  // 5 words: one every 1 s
    // Words 0 and 1 have had their turns at 0 s and 1 s; word 2 is due at 2 s and must never get
    // it.
    Seconds(1.2);
    reading->StopAnimating();
    // Word 1 is only 0.2 s past its turn here, so its colour may be part of the way along the
    // curve. It has to hold that colour after the stop.
    const std::string first = Word(0), second = Word(1);
    Seconds(3);
    EXPECT_EQ(Word(0), first);
    EXPECT_EQ(Word(1), second);
    EXPECT_EQ(Word(2), "#000000FF");
    EXPECT_FALSE(reading->IsAnimating());
}

TEST_F(Highlighters, HighlightersWithoutTheirLabelReportItAtCreation) {
    Build({{"objects",
            {{{"name", "Loose"},
              {"components", {{{"type", "TMWordHighlighter"}}, {{"type", "DialogueWordHighlighter"}}}}}}}});
    EXPECT_TRUE(log.HasError(UI::TMWordHighlighter::NoTextMessage));
    EXPECT_TRUE(log.HasError(UI::DialogueWordHighlighter::NoTextMessage));
    auto& loose = Get<UI::TMWordHighlighter>("Loose");
    // Without a label there is no container to hand out. The three calls after this have no
    // expectation of their own: they only have to return without touching the absent label.
    EXPECT_EQ(loose.CreateAnimationContainer(loose), nullptr);
    loose.HighlightWord(0);
    loose.ShakeIncorrectWord(0);
    loose.StopAllAnimations();
}

}  // namespace
}  // namespace Vell::Testing
