#pragma once
// What the challenge controllers need of the presentation pieces around them
// (speech bubble, word effects, mood meter, line staging). The pieces are
// scene components that implement these interfaces besides Engine::Component;
// the controllers find them on the objects their scene fields name
// (GameObject::GetComponent<IMoodMeter>()), so neither side links the other.
//
// Index:
//   IMoodMeter               needle, step limits, low-end test, positive effect
//   ISpeechBubble            the current line, its translation, key-word underlining, live transcript
//   ITextAnimationContainer  per-word colour fades, pulses and shakes of one rich-text label
//   IWordSpokenAnimator      reactions of the words to word reports and to the release
//   IWordHighlighter         the bubble text's highlighter: colours, stop, and the two makers above
//   IReadingHighlighter      lights the words one after another while a line is only listened to
//   IConversationStaging     the staging half of the conversation controller (pictures,
//                            frame animation, model audio with pause/reset, mid-sentence dimming)
//
// Every call is made on the main thread. Colours are linear RGBA in 0..1.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/DialogueData.h"
#include "engine/core/Types.h"

namespace Vell::Engine {
class Component;
}
namespace Vell::DataContainers {
struct RuntimeConversation;
}

namespace Vell::ChallengeUtility {

class ConversationReader;

class IMoodMeter {
public:
    virtual ~IMoodMeter() = default;
    // The highest and lowest mood in steps.
    virtual std::int32_t MaxValue() const = 0;
    virtual std::int32_t MinValue() const = 0;
    // One needle step toward the happy (true) or unhappy end, with its effect and sound.
    virtual void UpdateMood(bool bIsHappy) = 0;
    // True when the needle stands at the unhappy end.
    virtual bool checkIfChallengeFailed() const = 0;
    // The positive effect and its sound without moving the needle (MoodMeterScript.PositiveEffect).
    virtual void PositiveEffect() = 0;
};

class ISpeechBubble {
public:
    virtual ~ISpeechBubble() = default;
    // Shows the line (name, text, translation). With blankWords and showBlanks
    // set, the key words found in the text are underlined.
    virtual void DisplayDialogue(const DataContainers::DialogueData& dialogue,
                                 const std::vector<std::string>* blankWords, bool showBlanks) = 0;
    // The recogniser's interim text; none leaves the label unchanged.
    virtual void SetRealtimeSpeechResult(const std::optional<std::string>& text) = 0;
};

// The text animation container of one rich-text label; its effects run as
// frame tasks of the owner it was made with. At most one effect per word and
// kind: a new fade of a word replaces its running fade or pulse.
class ITextAnimationContainer {
public:
    virtual ~ITextAnimationContainer() = default;
    // Linear fade of word k to the colour over duration seconds (holds it after).
    virtual void FadeWordColor(int wordIndex, Engine::Color endColor, float duration) = 0;
    // The same fade for every word of the text.
    virtual void FadeAllWordColor(Engine::Color endColor, float duration) = 0;
    // Word k pulses from baseColor to endColor and back every duration
    // seconds, starting at baseColor whatever colour the word had, until
    // stopped; StopAllAnimations returns it to baseColor.
    virtual void FlashWordColor(int wordIndex, Engine::Color baseColor, Engine::Color endColor, float duration) = 0;
    // Shakes the label for word k (0.3 s, two swings).
    virtual void ShakeIncorrectWord(int wordIndex) = 0;
    // Stops every running effect; colours stay where they are, except that a
    // flashing word returns to its base colour.
    virtual void StopAllAnimations() = 0;
};

class IWordSpokenAnimator {
public:
    virtual ~IWordSpokenAnimator() = default;
    // The blank words' indices for the current line; clears the stopped flag.
    virtual void SetKeyWordInfo(std::vector<int> keyWordIndexes) = 0;
    // A blank word lights and stays; another word lights and dims after 0.5 s.
    virtual void OnCorrectWordSpoken(int wordIndex) = 0;
    virtual void OnIncorrectWordSpoken(int wordIndex) = 0;
    virtual void OnReviewHighlightCorrectWord(int wordIndex) = 0;
    virtual void OnReviewShakeIncorrectWord(int wordIndex) = 0;
    // Pending dimming steps are skipped from now on.
    virtual void Stop() = 0;
};

class IWordHighlighter {
public:
    virtual ~IWordHighlighter() = default;
    virtual Engine::Color HighlightColor() const = 0;
    virtual Engine::Color IncorrectWordColor() const = 0;
    virtual void StopAllAnimations() = 0;
    // A text animation container on this highlighter's label (the bubble's
    // English text) whose effects run as frame tasks of owner.
    virtual std::unique_ptr<ITextAnimationContainer> CreateAnimationContainer(Engine::Component& owner) = 0;
    // The spoken-word animator acting on container, timing its steps with host's tasks.
    virtual std::unique_ptr<IWordSpokenAnimator> CreateWordSpokenAnimator(ITextAnimationContainer& container,
                                                                           Engine::Component& host,
                                                                           Engine::Color highlight, Engine::Color dim,
                                                                           Engine::Color wrongWord,
                                                                           Engine::Color reviewCorrect) = 0;
};

class IReadingHighlighter {
public:
    virtual ~IReadingHighlighter() = default;
    // Lights the label's words one after another over timeToComplete seconds.
    virtual void BeginAnimation(float timeToComplete) = 0;
    // Stops the running word task, if any, and the highlighter's animations.
    virtual void StopAnimating() = 0;
};

// The staging half of the conversation controller: a component beside it.
// The controller calls Initialise once at its start-up, before any other call.
class IConversationStaging {
public:
    struct Context {
        ConversationReader* reader = nullptr;                     // the current line
        ITextAnimationContainer* text = nullptr;                  // the bubble's English text
        const DataContainers::RuntimeConversation* conversation = nullptr;  // lives in the store's state
    };
    virtual ~IConversationStaging() = default;
    virtual void Initialise(const Context& context) = 0;

    // Looks up and keeps every picture the conversation's lines name.
    virtual void PreloadAssets() = 0;
    // Background, character and slide-in of a line that became current.
    virtual void playAnimationForCurrentDialogue(const DataContainers::DialogueData& line) = 0;
    // The frame animation task "RunAnimation": stopped, then started.
    virtual void RestartFrameAnimation() = 0;
    virtual void StopFrameAnimation() = 0;
    virtual void HideAnimationLayer() = 0;

    // Model audio of the current line with the mid-sentence dimming.
    virtual void OnPlayViaConvStructEvent() = 0;
    virtual void OnPauseViaConvStructEvent() = 0;
    virtual void OnResetViaConvStructEvent() = 0;
    // The model audio ended: pause flag cleared, dimming position back to the start.
    virtual void ClearReferenceAudioPause() = 0;
    virtual void StopMidSentenceDimming() = 0;
};

}  // namespace Vell::ChallengeUtility
