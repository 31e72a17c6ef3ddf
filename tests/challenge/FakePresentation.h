/*
 * Stands in for the mood meter, speech bubble, word effects and staging, so that tests can read
 * back what a controller asked for. Calls are turned into counters, stored values or short texts
 * in public fields, and nothing is drawn or played. The bubble creates the text animations and the
 * word animator on request and hands both its own effect log, so their entries and the bubble's
 * highlighter stops form one sequence in call order. That log belongs to the bubble, which must
 * therefore outlive what it created.
 */
#pragma once
// Test doubles of the presentation pieces the challenge controllers talk to
// (they are built by another part of the app). Each records what it was asked.
#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "challenge/presentation/PresentationInterfaces.h"
#include "engine/core/Component.h"

namespace Vell::Testing {

// A needle meter: one step is maxAngle / MaxValue degrees, the angle grows
// toward the unhappy end, failed when it equals maxAngle.
class FakeMoodMeter : public Engine::Component, public ChallengeUtility::IMoodMeter {
public:
    // The limits are plain fields, so a test can change them before the controller reads them.
    std::int32_t minSteps = -3;
    std::int32_t maxSteps = 3;
    // With 3 steps each is 54 / 3 = 18 degrees, and three unhappy ones give 18, 36, 54, which is
    // exactly the end. With maxSteps at 4 a step is 13.5 degrees and three of them stop at 40.5.
    float maxAngle = 54;  // divisible by the steps, so the exact comparison can hold
    float angle = 0;
    int positiveEffects = 0;
    int happySteps = 0;
    int unhappySteps = 0;

    std::int32_t MaxValue() const override { return maxSteps; }
    std::int32_t MinValue() const override { return minSteps; }
    // The step is worked out anew on each call, so changing maxSteps affects later steps only. It
    // is the divisor and must not be 0. The angle isn't clamped: a happy step from 0 gives -18.
    void UpdateMood(bool happy) override {
        const float step = maxAngle / static_cast<float>(maxSteps);
        if (happy) {
            ++happySteps;
            angle -= step;
        } else {
            ++unhappySteps;
            angle += step;
        }
    }
    // True only while the needle stands exactly on the end; at 72, one step further, it is false
    // again.
    bool checkIfChallengeFailed() const override { return angle == maxAngle; }
    void PositiveEffect() override { ++positiveEffects; }
};

}  // namespace Vell::Testing

namespace Vell::Testing {

// Everything the word effects were asked, in order, as short texts:
// "fade 3 #000000FF 0.1", "fadeAll #000000FF 0.1", "flash 0 #000000FF->#F08000FF 1", "shake 2",
// "stopAll", "keys 4,5", "correct 1", "wrong 2", "green 1", "review-shake 2", "stop",
// "highlighter-stop".
struct EffectLog {
    std::vector<std::string> lines;
    // Compares whole texts, so Count("fade 3") does not find "fade 3 #000000FF 0.1". Use With for
    // a partial match.
    int Count(const std::string& text) const {
        int n = 0;
        for (const auto& line : lines) n += line == text ? 1 : 0;
        return n;
    }
    bool Has(const std::string& text) const { return Count(text) > 0; }
    // rfind with position 0 can match only at the start of the line. With("fade ") leaves out the
    // fadeAll lines, while With("stop") returns both "stop" and "stopAll".
    std::vector<std::string> With(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const auto& line : lines) {
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        }
        return found;
    }
};

// Stream output keeps the texts short: 0.1f becomes "0.1" and 1.0f becomes "1", where
// std::to_string would give "0.100000" and "1.000000".
inline std::string Seconds(float s) {
    std::ostringstream text;
    text << s;
    return text.str();
}

class FakeTextAnimations : public ChallengeUtility::ITextAnimationContainer {
public:
    explicit FakeTextAnimations(EffectLog& log) : _log(log) {}
    void FadeWordColor(int k, Engine::Color c, float d) override {
        _log.lines.push_back("fade " + std::to_string(k) + " " + c.ToHex() + " " + Seconds(d));
    }
    void FadeAllWordColor(Engine::Color c, float d) override { _log.lines.push_back("fadeAll " + c.ToHex() + " " + Seconds(d)); }
    void FlashWordColor(int k, Engine::Color base, Engine::Color c, float d) override {
        _log.lines.push_back("flash " + std::to_string(k) + " " + base.ToHex() + "->" + c.ToHex() + " " + Seconds(d));
    }
    void ShakeIncorrectWord(int k) override { _log.lines.push_back("shake " + std::to_string(k)); }
    void StopAllAnimations() override { _log.lines.push_back("stopAll"); }

private:
    EffectLog& _log;
};

class FakeWordSpokenAnimator : public ChallengeUtility::IWordSpokenAnimator {
public:
    explicit FakeWordSpokenAnimator(EffectLog& log) : _log(log) {}
    // The comma goes before every key but the first, so 4 and 5 give "keys 4,5". An empty list
    // still records "keys " with its trailing space.
    void SetKeyWordInfo(std::vector<int> keys) override {
        std::string text = "keys ";
        for (size_t i = 0; i < keys.size(); ++i) text += (i ? "," : "") + std::to_string(keys[i]);
        _log.lines.push_back(text);
    }
    void OnCorrectWordSpoken(int k) override { _log.lines.push_back("correct " + std::to_string(k)); }
    void OnIncorrectWordSpoken(int k) override { _log.lines.push_back("wrong " + std::to_string(k)); }
    // The review calls have words of their own, so a test can tell them from the "correct" and
    // "wrong" of live speech.
    void OnReviewHighlightCorrectWord(int k) override { _log.lines.push_back("green " + std::to_string(k)); }
    void OnReviewShakeIncorrectWord(int k) override { _log.lines.push_back("review-shake " + std::to_string(k)); }
    void Stop() override { _log.lines.push_back("stop"); }

private:
    EffectLog& _log;
};

// On the speech bubble's object: the bubble, its word highlighter and its
// reading highlighter, all recording into one effect log.
class FakeSpeechBubble : public Engine::Component,
                         public ChallengeUtility::ISpeechBubble,
                         public ChallengeUtility::IWordHighlighter,
                         public ChallengeUtility::IReadingHighlighter {
public:
    // withBlanks tells only whether a list of blank words was passed, and an empty list counts
    // too. The words themselves aren't kept.
    struct Shown {
        std::string english;
        bool withBlanks = false;
        bool showBlanks = false;
    };
    std::vector<Shown> shown;
    std::vector<std::string> realtime;
    std::vector<float> readingLengths;
    int readingStops = 0;
    EffectLog effects;
    // The literal must be a colour FromHex accepts, as its result is dereferenced at once.
    Engine::Color highlight = *Engine::Color::FromHex("#F08000");
    Engine::Color wrongColor{0.8f, 0, 0, 1};
    // Not owned; null until an animation container is requested, then the owner given in the
    // latest request.
    Engine::Component* containerOwner = nullptr;
    std::vector<Engine::Color> animatorColors;

    void DisplayDialogue(const DataContainers::DialogueData& line, const std::vector<std::string>* blankWords,
                         bool showBlanks) override {
        shown.push_back({line.English, blankWords != nullptr, showBlanks});
    }
    // A call without a text leaves no entry, whereas an empty text is recorded.
    void SetRealtimeSpeechResult(const std::optional<std::string>& text) override {
        if (text) realtime.push_back(*text);
    }
    Engine::Color HighlightColor() const override { return highlight; }
    Engine::Color IncorrectWordColor() const override { return wrongColor; }
    // Recorded under its own name, to keep it apart from the container's "stopAll" and the word
    // animator's "stop".
    void StopAllAnimations() override { effects.lines.push_back("highlighter-stop"); }
    std::unique_ptr<ChallengeUtility::ITextAnimationContainer> CreateAnimationContainer(Engine::Component& owner) override {
        containerOwner = &owner;
        return std::make_unique<FakeTextAnimations>(effects);
    }
    // The container passed in is ignored, so the animator's calls add no fade or shake lines of
    // their own. The four colours are kept in argument order, and a later call replaces them.
    std::unique_ptr<ChallengeUtility::IWordSpokenAnimator> CreateWordSpokenAnimator(
        ChallengeUtility::ITextAnimationContainer&, Engine::Component&, Engine::Color a, Engine::Color b, Engine::Color c,
        Engine::Color d) override {
        animatorColors = {a, b, c, d};
        return std::make_unique<FakeWordSpokenAnimator>(effects);
    }
    void BeginAnimation(float length) override { readingLengths.push_back(length); }
    void StopAnimating() override { ++readingStops; }
};

// The staging half beside the controller, recording its requests.
class FakeStaging : public Engine::Component, public ChallengeUtility::IConversationStaging {
public:
    std::vector<std::string> calls;
    Context context;
    // Matches the whole entry, so a staged line is counted by "stage " followed by its full
    // English text.
    int Count(const std::string& text) const {
        int n = 0;
        for (const auto& call : calls) n += call == text ? 1 : 0;
        return n;
    }
    // Keeps a copy of the latest context for the test to inspect; a repeated call overwrites it
    // but adds another entry to calls.
    void Initialise(const Context& c) override {
        context = c;
        calls.push_back("Initialise");
    }
    void PreloadAssets() override { calls.push_back("PreloadAssets"); }
    void playAnimationForCurrentDialogue(const DataContainers::DialogueData& line) override {
        calls.push_back("stage " + line.English);
    }
    void RestartFrameAnimation() override { calls.push_back("RestartFrames"); }
    void StopFrameAnimation() override { calls.push_back("StopFrames"); }
    void HideAnimationLayer() override { calls.push_back("HideAnimationLayer"); }
    void OnPlayViaConvStructEvent() override { calls.push_back("Play"); }
    void OnPauseViaConvStructEvent() override { calls.push_back("Pause"); }
    void OnResetViaConvStructEvent() override { calls.push_back("Reset"); }
    void ClearReferenceAudioPause() override { calls.push_back("ClearPause"); }
    void StopMidSentenceDimming() override { calls.push_back("StopDimming"); }
};

// Stands in for the speech service object the controllers look up by name.
class FakeSpeechController : public Engine::Component {};

}  // namespace Vell::Testing
