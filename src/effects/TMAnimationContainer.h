#pragma once
// Per-word colour fades, pulses and shakes of one rich-text label, run as
// frame tasks of an owner component (they stop when the owner goes away).
//
// Effects are kept under keys: "ANIM_FADE<k>" for a fade or pulse of word k,
// "ANIM_SHAKE<k>" for a shake started for word k. Starting an effect under a
// key stops the task registered under it first, so a new fade of a word
// replaces its running fade or pulse while fades of other words go on.
//
// A word's colour covers the punctuation attached to it: every character
// from the white space before the word to the white space after it (the
// comma of "morning," and the quotes of "\"yes\"").
//
// A fade starts from the vertex colour of the word's own first visible
// character (a flash from its base colour) and each frame sets the word to
// the blend of that colour and the end colour by curve(elapsed), in 8-bit
// colour. A curve that plays once ends the fade at its last key (the word is
// left at the curve's end value and the callback runs); any other curve (a
// pulse, the duration fades) goes on until the effect is stopped or replaced.
//
// A shake moves the whole label: 3 units left (0.05 s, cubic in), to 3 units
// right (0.05 s, linear), back (0.05 s, cubic out), twice. Shakes started
// while one runs join it from the label's rest position, so the label always
// comes back to where it was. StopAllAnimations does not stop a running
// shake movement (it ends by itself after 0.3 s).
//
// Without a text every effect operation logs
// "Animation Utility has not be setup properly. Did you make sure to call init?"
// and does nothing. Main thread only; time is the owner's game clock.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "challenge/presentation/PresentationInterfaces.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/ui/text/Color32.h"
#include "engine/ui/text/RichTextLabel.h"

namespace Vell::UI {

class TMAnimationContainer : public ChallengeUtility::ITextAnimationContainer {
public:
    using Callback = std::function<void()>;
    static constexpr const char* NotSetUpMessage =
        "Animation Utility has not be setup properly. Did you make sure to call init?";
    static constexpr float ShakeDistance = 3;
    static constexpr float ShakeLegSeconds = 0.05f;

    TMAnimationContainer(Engine::Component& owner, Engine::RichTextLabel* text);
    ~TMAnimationContainer() override;
    TMAnimationContainer(const TMAnimationContainer&) = delete;
    TMAnimationContainer& operator=(const TMAnimationContainer&) = delete;

    // Fade of word k toward endColor along curve; callback (may be empty) when it ends.
    void FadeWordColor(int wordIndex, Engine::Color endColor, const Engine::AnimationCurve& curve,
                       Callback completedCallBack);
    // Linear fade over duration seconds that then holds the end colour. The
    // two curve values are accepted and do not change the fade.
    void FadeWordColor(int wordIndex, Engine::Color endColor, float duration, float curveStartValue,
                       float curveEndValue);
    // The curve fade for every word whose text equals word (lower-cased first when ignoreCase).
    void FadeWordColor(const std::string& word, Engine::Color endColor, const Engine::AnimationCurve& curve,
                       bool ignoreCase, Callback completedCallBack);
    void FadeAllWordColor(Engine::Color endColor, float duration, float curveStartValue, float curveEndValue);
    void ShakeIncorrectWord(int wordIndex, Callback completedCallBack);
    // Sets word k's visible characters at once; nothing when k is not a word.
    void SetWordColor(int wordIndex, Engine::Color32 color);

    // ITextAnimationContainer
    void FadeWordColor(int wordIndex, Engine::Color endColor, float duration) override;
    void FadeAllWordColor(Engine::Color endColor, float duration) override;
    void FlashWordColor(int wordIndex, Engine::Color baseColor, Engine::Color endColor, float duration) override;
    void ShakeIncorrectWord(int wordIndex) override;
    void StopAllAnimations() override;

    // The running effects by key.
    const std::map<std::string, Engine::TaskHandle>& AnimationHandlers() const { return _wordHandlers; }
    bool IsRunning(const std::string& key) const;
    bool IsShaking() const { return _shakeRest.has_value(); }
    Engine::RichTextLabel* Text() const { return _text.Get(); }

    // The curves the fades use (for tests and callers that want the same shapes).
    static Engine::AnimationCurve DurationCurve(float duration);
    static Engine::AnimationCurve FlashCurve(float duration);
    // S + (E - S) x f per channel, f clamped to 0..1, rounded.
    static Engine::Color32 Blend(Engine::Color32 from, Engine::Color32 to, float f);

private:
    bool CheckSetUp() const;
    void StartEffect(const std::string& key, Engine::Task task);
    void StartFade(int wordIndex, Engine::Color endColor, Engine::AnimationCurve curve, bool playsOnce,
                   Callback completedCallBack, std::optional<Engine::Color32> startColor = std::nullopt);
    Engine::Task FadeTask(std::string key, int wordIndex, Engine::Color32 endColor, Engine::AnimationCurve curve,
                          bool playsOnce, Callback completedCallBack, std::optional<Engine::Color32> startColor);
    Engine::Task ShakeMovement();
    // The characters [first, end) word k colours: the word and its attached punctuation.
    static std::pair<int, int> PieceOf(const Engine::RichText& content, int wordIndex);
    void Remove(const std::string& key);

    Engine::Weak<Engine::Component> _owner;
    Engine::Weak<Engine::RichTextLabel> _text;
    std::map<std::string, Engine::TaskHandle> _wordHandlers;
    Engine::TaskHandle _textAreaHandler;  // a whole-text effect; none is started here
    Engine::TaskHandle _shakeMovement;
    std::optional<Engine::Vector2> _shakeRest;  // the label's position while a shake runs
    std::map<std::string, bool> _shakeKeys;     // keys of the shakes the running movement serves
    std::map<int, Engine::Color32> _flashBases;  // flashing words and the colour a stop returns them to
};

}  // namespace Vell::UI
