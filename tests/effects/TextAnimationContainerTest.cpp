// The text animation container on a real rich-text label, stepped on the game clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "PresentationTestSupport.h"
#include "effects/TMAnimationContainer.h"

namespace Vell::Testing {
namespace {

using Engine::Color;
using Engine::Color32;
using UI::TMAnimationContainer;

// An empty component that serves as the container's owner, so that a test can destroy the owner
// separately from the label.
class Host : public Engine::Component {};

const Color Red{1, 0, 0, 1};
const Color Green{0, 1, 0, 1};
const Color Yellow{1, 1, 0, 1};

// The label has five black words and rests at (100, 200), so colour changes and shake offsets can
// be read against known values. The container is built directly around a host and a label and is
// declared last, which destroys it before the world that holds both.
class TextAnimations : public PresentationTest {
protected:
    TextAnimations() {
        Build({{"objects",
                {{{"name", "Label"},
                  {"rect", {{"position", {100, 200}}}},
                  {"components", {{{"type", "Text"}, {"text", "Hello there, my dear friend"}, {"color", "#000000"}}}}}}}});
        label = &Get<Engine::RichTextLabel>("Label");
        host = &Object("Label").AddComponent<Host>();
        container = std::make_unique<TMAnimationContainer>(*host, label);
    }
    std::string Word(int k) { return WordHex(*label, k); }

    Engine::RichTextLabel* label = nullptr;
    Host* host = nullptr;
    std::unique_ptr<TMAnimationContainer> container;
};

// Word 0 is painted blue as a trap: a fade that took its start colour from the text's first
// character would begin blue instead of black. The second fade uses the same handler name as the
// first, so one handler remains and the colour continues without a jump.
TEST_F(TextAnimations, ANewFadeOfAWordReplacesTheRunningOneAndStartsFromTheWordsOwnColour) {
    container->SetWordColor(0, {0, 0, 255, 255});  // the text's first visible character is blue
    container->FadeWordColor(3, Red, 1.0f);
    EXPECT_EQ(Word(3), "#000000FF") << "word 3 starts from its own black, not from word 0's blue";
    Seconds(0.5);
    const std::string halfway = Word(3);
    // The expected colour comes from the same Blend function, so the check does not depend on how
    // half of 255 is rounded.
    EXPECT_EQ(halfway, TMAnimationContainer::Blend({0, 0, 0, 255}, {255, 0, 0, 255}, 0.5f).ToHex());

    container->FadeWordColor(3, Green, 1.0f);
    EXPECT_EQ(Word(3), halfway) << "the second fade goes on from where the first left the word";
    EXPECT_EQ(container->AnimationHandlers().size(), 1u);
    Seconds(1.0);
    EXPECT_EQ(Word(3), "#00FF00FF");
    EXPECT_EQ(Word(2), "#000000FF") << "other words are untouched";
    EXPECT_EQ(Word(0), "#0000FFFF");
}

// Word colours sampled after a start like the challenge's: every word dimmed
// (or word 0 lit), then effects started in one frame.
struct StartCase {
    const char* name;
    Color32 before;                       // every word's colour before
    // Runs all of the case's effects before any frame is stepped, so their order within a single
    // frame matters.
    std::function<void(TMAnimationContainer&)> start;
    int word;
    // Each delay is stepped from the previous sample. The delays 0, 0.5, 0.5, 0.5 therefore look
    // at the word at 0, 0.5, 1.0 and 1.5 s.
    std::vector<std::pair<double, const char*>> samples;  // seconds after the start -> colour of the word
};

// A flash shows its base colour at once, whatever the word looked like: grey word 0 is already
// black at 0 s. A fade starts from what its word shows, so word 2 is still #A0A0A0 (160 in each
// channel) at 0 s and black after 0.1 s.
TEST_F(TextAnimations, AFlashStartsFromItsBaseColourAndAFadeFromItsWordsOwnColour) {
    const Color Orange = *Color::FromHex("#F08000");
    const Color Clear{0, 0, 0, 0};
    const StartCase cases[] = {
        {"Continue: fade to black and flash word 0 in one frame", {160, 160, 160, 255},
         [&](TMAnimationContainer& c) {
             c.FadeAllWordColor(Color::Black(), 0.1f);
             // Started second, the flash takes word 0 away from the fade begun a line earlier,
             // while the other words keep fading.
             c.FlashWordColor(0, Color::Black(), Orange, 1.0f);
         },
         0, {{0, "#000000FF"}, {0.5, "#F08000FF"}, {0.5, "#000000FF"}, {0.5, "#F08000FF"}}},
        {"the other words still fade to black", {160, 160, 160, 255},
         [&](TMAnimationContainer& c) {
             c.FadeAllWordColor(Color::Black(), 0.1f);
             c.FlashWordColor(0, Color::Black(), Orange, 1.0f);
         },
         2, {{0, "#A0A0A0FF"}, {0.1, "#000000FF"}, {0.5, "#000000FF"}}},
        {"a blank word fades from its own black while word 0 is lit", {0, 0, 0, 255},
         [&](TMAnimationContainer& c) {
             c.SetWordColor(0, {240, 128, 0, 255});
             // Fading to a transparent black moves the alpha alone: half of 255 is 127.5, which
             // rounds to 128, or 80 in hex.
             c.FadeWordColor(3, Clear, 0.3f);
         },
         3, {{0, "#000000FF"}, {0.15, "#00000080"}, {0.15, "#00000000"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Effects of the previous case are ended before the words are repainted. A flash stopped
        // later would put its own base colour over the case's starting colour.
        container->StopAllAnimations();
        for (int k = 0; k < label->WordCount(); ++k) container->SetWordColor(k, c.before);
        c.start(*container);
        for (const auto& [seconds, colour] : c.samples) {
            // The sample at 0 is read before any step, so it shows what starting the effect itself
            // wrote.
            if (seconds > 0) Seconds(seconds);
            EXPECT_EQ(Word(c.word), colour);
        }
    }
}

// Stopping treats the two effects differently: a flash is undone to its base colour, while a fade
// stays at the colour it has reached. At 0.25 s a 1 s flash is half way to its peak at 0.5 s, so
// word 0 is visibly lit when the stop comes.
TEST_F(TextAnimations, StoppingAFlashReturnsTheWordToItsBaseColourAndAFadeKeepsItsColour) {
    const Color Orange = *Color::FromHex("#F08000");
    container->FlashWordColor(0, Color::Black(), Orange, 1.0f);
    container->FadeWordColor(2, Red, 1.0f);
    Seconds(0.25);
    const std::string fading = Word(2);
    EXPECT_NE(Word(0), "#000000FF");  // lit half way
    container->StopAllAnimations();
    EXPECT_EQ(Word(0), "#000000FF") << "a stopped flash leaves no lit word behind";
    EXPECT_EQ(Word(2), fading);
    Seconds(0.5);
    EXPECT_EQ(Word(0), "#000000FF");

    container->FlashWordColor(1, Color::Black(), Orange, 1.0f);
    Seconds(0.5);
    // Once the fade has replaced the flash on this word, the flash's base colour is forgotten and
    // the stop leaves green instead of black.
    container->FadeWordColor(1, Green, 0.1f);  // replaces the flash: a later stop keeps its colour
    Seconds(0.1);
    container->StopAllAnimations();
    EXPECT_EQ(Word(1), "#00FF00FF");
}

// Handler names carry the word index, so effects on different words do not replace each other.
// Both still count as running after reaching their end colour.
TEST_F(TextAnimations, FadesOfDifferentWordsRunSideBySide) {
    container->FadeWordColor(1, Red, 0.5f);
    container->FadeWordColor(2, Green, 0.5f);
    Seconds(0.5);
    EXPECT_EQ(Word(1), "#FF0000FF");
    EXPECT_EQ(Word(2), "#00FF00FF");
    EXPECT_TRUE(container->IsRunning("ANIM_FADE1"));
    EXPECT_TRUE(container->IsRunning("ANIM_FADE2"));
}

// The colour goes to the last word, index 4, but the handler keeps the requested index in its
// name: ANIM_FADE9, not ANIM_FADE4.
TEST_F(TextAnimations, AFadeBeyondTheLastWordFadesTheLastWord) {
    ASSERT_EQ(label->WordCount(), 5);
    container->FadeWordColor(9, Red, 0.2f);
    Seconds(0.3);
    EXPECT_EQ(Word(4), "#FF0000FF");
    EXPECT_EQ(Word(3), "#000000FF");
    EXPECT_TRUE(container->IsRunning("ANIM_FADE9"));
}

// Half way, red is 127.5, rounded to 128 or hex 80. Such a fade does not remove its handler when
// its time is over; that takes a stop or a replacement.
TEST_F(TextAnimations, ADurationFadeHoldsItsEndColourAndStaysRegisteredUntilStopped) {
    container->FadeWordColor(2, Red, 0.3f);
    Seconds(0.15);
    EXPECT_EQ(Word(2), "#800000FF");
    Seconds(0.15);
    EXPECT_EQ(Word(2), "#FF0000FF");
    Seconds(1.0);
    EXPECT_EQ(Word(2), "#FF0000FF");
    EXPECT_TRUE(container->IsRunning("ANIM_FADE2"));
    container->StopAllAnimations();
    EXPECT_TRUE(container->AnimationHandlers().empty());
    EXPECT_EQ(Word(2), "#FF0000FF") << "stopping keeps the colour";
}

// One pulse rises from the base to the flash colour in the first half of the duration and falls
// back in the second. Peaks therefore come at 0.5 and 1.5 s, with the base colour in between at
// 1.0 s.
TEST_F(TextAnimations, AFlashPulsesEveryDurationUntilStopped) {
    container->FlashWordColor(0, Color::Black(), Yellow, 1.0f);
    Seconds(0.5);
    EXPECT_EQ(Word(0), "#FFFF00FF");
    Seconds(0.5);
    EXPECT_EQ(Word(0), "#000000FF");
    Seconds(0.5);
    EXPECT_EQ(Word(0), "#FFFF00FF") << "it repeats";
    Seconds(0.25);
    const std::string between = Word(0);
    EXPECT_NE(between, "#FFFF00FF");
    EXPECT_NE(between, "#000000FF");
    container->StopAllAnimations();
    EXPECT_EQ(Word(0), "#000000FF") << "a stopped flash is back at its base colour";
    Seconds(1.0);
    EXPECT_EQ(Word(0), "#000000FF");
}

// The curve supplies both time and blend amount: it runs for 0.5 s and ends at 0.5, so black to
// red stops at 127.5, rounded to hex 80. Unlike a fade given a duration, this one removes its
// handler at the end. The fade started inside the callback must survive that removal.
TEST_F(TextAnimations, ACurveThatPlaysOnceEndsAtItsEndValueRunsItsCallbackOnceAndIsRemoved) {
    int called = 0;
    container->FadeWordColor(1, Red, Engine::AnimationCurve::Linear(0, 0, 0.5f, 0.5f), [&] {
        ++called;
        container->FadeWordColor(2, Green, 0.1f);  // an effect started from the callback survives
    });
    Seconds(0.25);
    EXPECT_TRUE(container->IsRunning("ANIM_FADE1"));
    Seconds(0.5);
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(container->IsRunning("ANIM_FADE1"));
    EXPECT_EQ(container->AnimationHandlers().count("ANIM_FADE1"), 0u);
    EXPECT_EQ(Word(1), "#800000FF") << "half way, the curve's end value";
    Seconds(0.2);
    EXPECT_EQ(Word(2), "#00FF00FF");
}

// The 18 frames cover 0.3 s. The label moves 3 units to each side of its resting x of 100, while y
// stays at 200.
TEST_F(TextAnimations, AShakeSwingsTheWholeLabelTwiceWithinPointThreeSecondsAndComesBack) {
    container->ShakeIncorrectWord(2);
    EXPECT_EQ(container->AnimationHandlers().count("ANIM_SHAKE2"), 1u);
    std::vector<float> xs;
    for (int frame = 0; frame < 18; ++frame) {
        Frames(1);
        xs.push_back(label->Owner().Rect().anchoredPosition.x);
        EXPECT_EQ(label->Owner().Rect().anchoredPosition.y, 200);
    }
    EXPECT_FLOAT_EQ(*std::min_element(xs.begin(), xs.end()), 97);
    EXPECT_FLOAT_EQ(*std::max_element(xs.begin(), xs.end()), 103);
    EXPECT_FLOAT_EQ(xs.back(), 100);
    int leftTurns = 0;
    // Counts left turning points. The strict test on the previous frame and the loose one on the
    // next make a flat bottom count once: in 100, 97, 97, 100 only the first 97 qualifies.
    for (size_t i = 1; i + 1 < xs.size(); ++i) leftTurns += (xs[i] < xs[i - 1] && xs[i] <= xs[i + 1]) ? 1 : 0;
    EXPECT_EQ(leftTurns, 2);
    EXPECT_EQ(container->AnimationHandlers().count("ANIM_SHAKE2"), 0u) << "removed when the movement ends";
    EXPECT_FALSE(container->IsShaking());
}

// After four frames the label may be off its place. The second shake must still return it to 100,
// not to wherever it was when that shake began. The first shake's handler must be gone as well,
// although the two belong to different words.
TEST_F(TextAnimations, AShakeStartedDuringAShakeReturnsTheLabelToItsRestingPlace) {
    container->ShakeIncorrectWord(1);
    Frames(4);
    container->ShakeIncorrectWord(3);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(label->Owner().Rect().anchoredPosition.x, 100);
    EXPECT_TRUE(container->AnimationHandlers().empty());
}

// The world is still stepped for 2 s at time scale 0, so frames go by without game time. The fade
// must follow game time and resume where it stopped, needing just its remaining half second.
TEST_F(TextAnimations, TheGameClockStandingStillHoldsAFade) {
    container->FadeWordColor(1, Red, 1.0f);
    Seconds(0.5);
    const std::string before = Word(1);
    world.Clock().SetTimeScale(0);
    Seconds(2);
    EXPECT_EQ(Word(1), before);
    world.Clock().SetTimeScale(1);
    Seconds(0.5);
    EXPECT_EQ(Word(1), "#FF0000FF");
}

TEST_F(TextAnimations, SetWordColorTouchesTheWordAndItsPunctuationAndIgnoresOtherIndices) {
    container->SetWordColor(1, {255, 0, 0, 255});  // "there" and the comma after it
    const auto& words = label->Words();
    EXPECT_EQ(Word(1), "#FF0000FF");
    // A word's character count covers its letters without the punctuation, so first index plus
    // count lands on the comma.
    const int comma = words[1].firstCharacterIndex + words[1].characterCount;
    EXPECT_EQ(Hex(label->CharacterColor(comma)), "#FF0000FF");
    // With five words, 5 is the first index past the end. Unlike a fade, which moves to the last
    // word, setting a colour there changes nothing, and neither does -1.
    container->SetWordColor(5, {255, 0, 0, 255});
    container->SetWordColor(-1, {255, 0, 0, 255});
    for (int k : {0, 2, 3, 4}) EXPECT_EQ(Word(k), "#000000FF") << k;
}

// Ignoring case, "dear" matches words 0, 3 and 4, and each match is logged. The second call is
// case-sensitive, so "Dear" turns word 0 green and leaves word 3 red.
TEST_F(TextAnimations, FadingByWordTextMatchesIgnoringCaseAndLogsEachMatch) {
    label->SetText("Dear friend, my dear DEAR");
    container->FadeWordColor("dear", Red, Engine::AnimationCurve::Linear(0, 0, 0.1f, 1), true, {});
    Seconds(0.2);
    EXPECT_EQ(Word(0), "#FF0000FF");
    EXPECT_EQ(Word(3), "#FF0000FF");
    EXPECT_EQ(Word(4), "#FF0000FF");
    EXPECT_EQ(Word(1), "#000000FF");
    EXPECT_EQ(log.Count("testWord: dear"), 3);

    container->FadeWordColor("Dear", Green, Engine::AnimationCurve::Linear(0, 0, 0.1f, 1), false, {});
    Seconds(0.2);
    EXPECT_EQ(Word(0), "#00FF00FF");
    EXPECT_EQ(Word(3), "#FF0000FF") << "case-sensitive without ignoreCase";
}

// The container gets no label. Each entry point must log the set-up message exactly once, so after
// operation i the total is i + 1; a missing or doubled report shows up at the operation that
// caused it.
TEST_F(TextAnimations, EveryEffectWithoutATextReportsTheSetUpErrorAndDoesNothing) {
    TMAnimationContainer empty(*host, nullptr);
    const std::vector<std::function<void()>> operations = {
        [&] { empty.FadeWordColor(0, Red, 0.1f); },
        [&] { empty.FadeWordColor(0, Red, Engine::AnimationCurve::Linear(0, 0, 1, 1), {}); },
        [&] { empty.FadeWordColor("hello", Red, Engine::AnimationCurve::Linear(0, 0, 1, 1), true, {}); },
        [&] { empty.FadeAllWordColor(Red, 0.1f); },
        [&] { empty.FlashWordColor(0, Color::Black(), Red, 1); },
        [&] { empty.ShakeIncorrectWord(0); },
        [&] { empty.StopAllAnimations(); },
    };
    for (size_t i = 0; i < operations.size(); ++i) {
        operations[i]();
        EXPECT_EQ(log.Count(TMAnimationContainer::NotSetUpMessage), static_cast<int>(i + 1)) << "operation " << i;
    }
    EXPECT_TRUE(empty.AnimationHandlers().empty());
    Frames(2);
}

// Fading the whole text registers one handler per word, five here.
TEST_F(TextAnimations, FadeAllFadesEveryWordAndTheOwnersDestructionEndsTheEffects) {
    container->FadeAllWordColor(Red, 0.2f);
    EXPECT_EQ(container->AnimationHandlers().size(), 5u);
    Seconds(0.2);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(Word(k), "#FF0000FF") << k;

    container->FlashWordColor(0, Color::Black(), Green, 1);
    // The owner is destroyed in the middle of a flash. After the frames that let this take effect,
    // the word's colour must stand still, and deleting the container afterwards must not log an
    // error.
    world.Destroy(host);
    Frames(3);
    const std::string after = Word(0);
    Seconds(0.5);
    EXPECT_EQ(Word(0), after);
    container.reset();  // after its owner: nothing left to stop
    EXPECT_EQ(log.Errors(), 0);
}

// A word's colour, set or faded, takes the punctuation at its edges with it; a
// piece without letters between spaces belongs to no word and keeps its colour.
TEST_F(TextAnimations, AWordsColourCoversItsAttachedPunctuation) {
    // Static storage lets the captureless lambdas in the table use this colour.
    static const Color Orange = *Color::FromHex("#F08000");
    label->SetText("\"Good morning,\" Ms. Carter \u2014 e-mail!");
    struct Case {
        const char* name;
        std::function<void(TMAnimationContainer&)> start;
        int word;
        const char* pieceText;  // the characters that must take the colour
    };
    const Case cases[] = {
        {"set: leading quote", [](TMAnimationContainer& c) { c.SetWordColor(0, {240, 128, 0, 255}); }, 0, "\"Good"},
        {"set: trailing comma and quote", [](TMAnimationContainer& c) { c.SetWordColor(1, {240, 128, 0, 255}); }, 1,
         "morning,\""},
        {"fade: trailing full stop", [](TMAnimationContainer& c) { c.FadeWordColor(2, Orange, 0.1f); }, 2, "Ms."},
        {"fade: inner hyphen and trailing mark", [](TMAnimationContainer& c) { c.FadeAllWordColor(Orange, 0.1f); }, 4,
         "e-mail!"},
    };
    // The text is gathered with one element per label character, so the word indices apply to it
    // directly. In a UTF-8 string the dash would take several bytes and shift the indices after
    // it.
    const std::u32string shown = [&] {
        std::u32string all;
        for (const auto& ch : label->Content().Characters()) all += ch.codepoint;
        return all;
    }();
    for (const Case& c : cases) {
        // Returns the text to its own black, so the orange of the previous case cannot satisfy
        // this one.
        label->Content().ResetColors();
        c.start(*container);
        // Twelve frames are 0.2 s, enough for the 0.1 s fades to finish.
        Frames(12);
        // Widens the word to the nearest spaces on both sides: "morning" grows to take in the
        // comma and closing quote. The inner hyphen of e-mail lies within word 4 already.
        const auto [first, end] = [&] {
            const auto& word = label->Words()[c.word];
            int f = word.firstCharacterIndex, e = f + word.characterCount;
            while (f > 0 && shown[f - 1] != U' ') --f;
            while (e < static_cast<int>(shown.size()) && shown[e] != U' ') ++e;
            return std::pair{f, e};
        }();
        std::string piece;
        // The narrowing to char suits the pieces checked here, which are plain ASCII; the dash is
        // not part of them.
        for (int i = first; i < end; ++i) piece += static_cast<char>(shown[i]);
        ASSERT_EQ(piece, c.pieceText) << c.name;
        for (int i = first; i < end; ++i)
            EXPECT_EQ(Hex(label->CharacterColor(i)), "#F08000FF") << c.name << ", character " << i;
        const int dash = static_cast<int>(shown.find(U'\u2014'));
        EXPECT_EQ(Hex(label->CharacterColor(dash)), "#000000FF") << c.name << ": the dash is no word's";
        // Finished fades stay registered, so they are stopped before the next case resets the
        // colours.
        container->StopAllAnimations();
    }
}

}  // namespace
}  // namespace Vell::Testing
