/*
 * Runs colour fades, flashes and shakes on one label as tasks of an owner component. The public
 * fade calls meet in StartFade, which hands a FadeTask to StartEffect; that stops the task
 * registered under the same key and registers the new one. FadeTask then blends and writes the
 * word's colour frame by frame through SetWordColor. Shakes go another way: one ShakeMovement
 * moves the whole label, while _shakeRest keeps the position to return to and _shakeKeys the
 * entries to clear at the end.
 */
#include "effects/TMAnimationContainer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/tween/Tween.h"

namespace Vell::UI {

using Engine::AnimationCurve;
using Engine::Color;
using Engine::Color32;

namespace {

const std::string FadeKey = "ANIM_FADE";
const std::string ShakeKey = "ANIM_SHAKE";

// Works byte by byte; the lambda takes unsigned char because std::tolower is undefined for
// negative char values.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

TMAnimationContainer::TMAnimationContainer(Engine::Component& owner, Engine::RichTextLabel* text)
    : _owner(&owner), _text(text) {}

TMAnimationContainer::~TMAnimationContainer() {
    // The tasks refer to this container: none may outlive it.
    Engine::Component* owner = _owner.Get();
    if (!owner) return;
    for (auto& [key, handle] : _wordHandlers) handle.Stop();
    _textAreaHandler.Stop();
    _shakeMovement.Stop();
    // A shake cut off midway would leave the label beside its place, so the saved position is put
    // back. Word colours stay as the last frame left them.
    if (_shakeRest) {
        if (auto* text = _text.Get()) text->Owner().Rect().anchoredPosition = *_shakeRest;
    }
}

bool TMAnimationContainer::CheckSetUp() const {
    if (_text.Get() && _owner.Get()) return true;
    Engine::Log::Error(NotSetUpMessage);
    return false;
}

// The negated test also catches NaN, for which duration <= 0 would be false.
AnimationCurve TMAnimationContainer::DurationCurve(float duration) {
    if (!(duration > 0)) return AnimationCurve::Constant(0, 0, 1);
    return AnimationCurve::Linear(0, 0, duration, 1);
}

AnimationCurve TMAnimationContainer::FlashCurve(float duration) {
    if (!(duration > 0)) return AnimationCurve::Constant(0, 0, 1);
    // Rises to 1 in the first half and falls back in the second: with a duration of 2 the word has
    // its end colour after 1 s and its base after 2 s, where the loop starts again without a jump.
    AnimationCurve curve({{0, 0, 0, 0}, {duration / 2, 1, 0, 0}, {duration, 0, 0, 0}});
    curve.SetPostWrapMode(Engine::WrapMode::Loop);
    return curve;
}

// Clamping f keeps a curve that overshoots between the two colours, and NaN becomes 0. Falling
// channels work too: 200 to 100 at f 0.25 gives 175.
Color32 TMAnimationContainer::Blend(Color32 from, Color32 to, float f) {
    if (!(f > 0)) f = 0;
    if (f > 1) f = 1;
    auto channel = [f](uint8_t a, uint8_t b) {
        const float v = static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * f;
        return static_cast<uint8_t>(std::clamp<long>(std::lround(v), 0, 255));
    };
    return {channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b), channel(from.a, to.a)};
}

bool TMAnimationContainer::IsRunning(const std::string& key) const {
    auto it = _wordHandlers.find(key);
    return it != _wordHandlers.end() && it->second.IsRunning();
}

void TMAnimationContainer::StartEffect(const std::string& key, Engine::Task task) {
    // Erasing the entry as well as stopping it matters when the new task ends in its first step:
    // the stopped handle would otherwise stay registered.
    if (auto it = _wordHandlers.find(key); it != _wordHandlers.end()) {
        it->second.Stop();
        _wordHandlers.erase(it);
    }
    Engine::TaskHandle handle = _owner.Get()->StartTask(std::move(task), key);
    // A task that ended during its first step has removed nothing and is not kept.
    if (handle.IsRunning()) _wordHandlers[key] = handle;
}

// Called by a task at its end: an entry under its key is its own (a
// replacement or a stop would have ended it first).
void TMAnimationContainer::Remove(const std::string& key) { _wordHandlers.erase(key); }

// ---------------------------------------------------------------- fades

void TMAnimationContainer::StartFade(int wordIndex, Color endColor, AnimationCurve curve, bool playsOnce,
                                     Callback completedCallBack, std::optional<Color32> startColor) {
    const std::string key = FadeKey + std::to_string(wordIndex);
    // If the old base stayed, StopAllAnimations would paint it over the new fade's colour.
    _flashBases.erase(wordIndex);  // a new effect of the word replaces its flash
    StartEffect(key, FadeTask(key, wordIndex, Engine::RichTextLabel::ToColor32(endColor), std::move(curve), playsOnce,
                              std::move(completedCallBack), startColor));
}

// Takes its arguments by value so that the coroutine keeps its own copies; references to
// StartFade's locals would dangle after the first wait.
Engine::Task TMAnimationContainer::FadeTask(std::string key, int wordIndex, Color32 endColor, AnimationCurve curve,
                                            bool playsOnce, Callback completedCallBack,
                                            std::optional<Color32> startColor) {
    Engine::RichTextLabel* text = _text.Get();
    const int count = text ? text->WordCount() : 0;
    if (count == 0 || wordIndex < 0) {
        Engine::Log::Error("TMAnimationContainer: no word " + std::to_string(wordIndex) + " to fade in \"" +
                           (text ? text->VisibleText() : std::string()) + "\"");
        Remove(key);
        co_return;
    }
    // An index past the end means the last word: 9 in a label of 5 words colours word 4.
    const int k = std::min(wordIndex, count - 1);
    Color32 start = startColor.value_or(endColor);
    // Starting from the present colour lets a fade that replaces another go on from where that one
    // had got to. A word with no visible character starts at the end colour.
    if (!startColor) {
        const Engine::RichText& content = text->Content();
        const Engine::RichWord& word = content.Words()[k];
        for (int i = 0; i < word.characterCount; ++i) {
            const int c = word.firstCharacterIndex + i;
            if (!content.Characters()[c].IsVisible()) continue;
            start = content.CharacterColor(c).value_or(endColor);
            break;
        }
    }
    const float end = curve.Duration();
    Color32 current = start;
    double elapsed = 0;

    // The first colour is written before the first wait, so a flash begins by showing its base.
    // For a curve that plays once and ends at 0.5, frames of 0.2 s give 0.2, 0.4 and 0.6, and the
    // loop ends on the third.
    while (!playsOnce || elapsed < end) {
        text = _text.Get();
        if (!text) {
            Engine::Log::Error("TMAnimationContainer: the text of a running fade of word " + std::to_string(k) +
                               " is gone");
            Remove(key);
            co_return;
        }
        SetWordColor(k, current);
        co_await Engine::NextFrame{};
        Engine::Component* owner = _owner.Get();
        elapsed += owner ? owner->GetWorld().Clock().DeltaTime() : 0.0;
        current = Blend(start, endColor, curve.Evaluate(static_cast<float>(elapsed)));
    }
    // A curve that plays once leaves the word at the curve's end value.
    if (_text.Get()) SetWordColor(k, current);
    // Must come before the callback: if that fades the same word again, StartEffect would find
    // this task's entry and stop the task that is still running the callback.
    Remove(key);
    if (completedCallBack) completedCallBack();  // last: it may start effects or drop this container
}

// Grows the word both ways until an invisible character or the text's edge. In "yes," with both
// quotes in the text, the word is [1, 4) and the piece [0, 6).
std::pair<int, int> TMAnimationContainer::PieceOf(const Engine::RichText& content, int wordIndex) {
    const Engine::RichWord& word = content.Words()[wordIndex];
    const auto& characters = content.Characters();
    int first = word.firstCharacterIndex;
    int end = first + word.characterCount;
    while (first > 0 && characters[first - 1].IsVisible()) --first;
    while (end < content.CharacterCount() && characters[end].IsVisible()) ++end;
    return {first, end};
}

void TMAnimationContainer::SetWordColor(int wordIndex, Color32 color) {
    Engine::RichTextLabel* text = _text.Get();
    // Checked on each write because the text may have fewer words now than when the fade began.
    if (!text || wordIndex < 0 || wordIndex >= text->WordCount()) return;
    Engine::RichText& content = text->Content();
    const auto [first, end] = PieceOf(content, wordIndex);
    for (int c = first; c < end; ++c) content.SetCharacterColor(c, color);
}

void TMAnimationContainer::FadeWordColor(int wordIndex, Color endColor, const AnimationCurve& curve,
                                         Callback completedCallBack) {
    if (!CheckSetUp()) return;
    // The wrap mode also decides about the callback: with a mode other than Once the fade does not
    // end by itself and the callback is not called.
    StartFade(wordIndex, endColor, curve, curve.PostWrapMode() == Engine::WrapMode::Once, std::move(completedCallBack));
}

void TMAnimationContainer::FadeWordColor(int wordIndex, Color endColor, float duration, float, float) {
    if (!CheckSetUp()) return;
    // With playsOnce false the task goes on rewriting the end colour after the duration, so a
    // colour set directly through SetWordColor lasts only until the next frame unless the fade is
    // stopped first.
    StartFade(wordIndex, endColor, DurationCurve(duration), false, {});
}

void TMAnimationContainer::FadeWordColor(int wordIndex, Color endColor, float duration) {
    FadeWordColor(wordIndex, endColor, duration, 0, 1);
}

void TMAnimationContainer::FadeWordColor(const std::string& word, Color endColor, const AnimationCurve& curve,
                                         bool ignoreCase, Callback completedCallBack) {
    if (!CheckSetUp()) return;
    const std::string wanted = ignoreCase ? Lower(word) : word;
    const Engine::RichText& content = _text.Get()->Content();
    const int count = content.WordCount();
    for (int k = 0; k < count; ++k) {
        const std::string compared = ignoreCase ? Lower(content.WordText(k)) : content.WordText(k);
        if (compared != wanted) continue;
        Engine::Log::Info("testWord: " + compared);
        FadeWordColor(k, endColor, curve, completedCallBack);
        // A fade that ended in its first step has already run the callback, which may have
        // destroyed the label that content refers to.
        if (!_text.Get()) return;
    }
}

void TMAnimationContainer::FadeAllWordColor(Color endColor, float duration, float curveStartValue,
                                            float curveEndValue) {
    if (!CheckSetUp()) return;
    const int count = _text.Get()->WordCount();
    for (int k = 0; k < count; ++k) FadeWordColor(k, endColor, duration, curveStartValue, curveEndValue);
}

void TMAnimationContainer::FadeAllWordColor(Color endColor, float duration) {
    FadeAllWordColor(endColor, duration, 0, 1);
}

void TMAnimationContainer::FlashWordColor(int wordIndex, Color baseColor, Color endColor, float duration) {
    if (!CheckSetUp()) return;
    const Color32 base = Engine::RichTextLabel::ToColor32(baseColor);
    StartFade(wordIndex, endColor, FlashCurve(duration), false, {}, base);
    // Recorded after StartFade, which erases the word's entry. A flash that ended at once, as for
    // a negative index, leaves no base.
    if (IsRunning(FadeKey + std::to_string(wordIndex))) _flashBases[wordIndex] = base;
}

// ---------------------------------------------------------------- shake

void TMAnimationContainer::ShakeIncorrectWord(int wordIndex, Callback) {
    if (!CheckSetUp()) return;
    Engine::Component* owner = _owner.Get();
    Engine::RichTextLabel* text = _text.Get();
    // Only the first shake saves the position: with the label resting at x 10 and now at 7, saving
    // again would make 7 the place to return to.
    if (!_shakeRest) _shakeRest = text->Owner().Rect().anchoredPosition;
    _shakeMovement.Stop();
    _shakeMovement = owner->StartTask(ShakeMovement(), ShakeKey);
    if (!_shakeMovement.IsRunning()) {
        _shakeRest.reset();
        return;
    }
    const std::string key = ShakeKey + std::to_string(wordIndex);
    _shakeKeys[key] = true;
    // The entry stands for the shake until its movement ends.
    auto kickOff = []() -> Engine::Task { co_await Engine::NextFrame{}; };
    if (auto it = _wordHandlers.find(key); it != _wordHandlers.end()) it->second.Stop();
    // This task lasts one frame but its entry stays until the movement erases it, so IsShaking,
    // not IsRunning(key), tells whether the label still moves.
    _wordHandlers[key] = owner->StartTask(kickOff(), key);
}

void TMAnimationContainer::ShakeIncorrectWord(int wordIndex) { ShakeIncorrectWord(wordIndex, {}); }

Engine::Task TMAnimationContainer::ShakeMovement() {
    // The legs are offsets from this copy: from x 10 the label goes to 7, to 13 and back to 10. A
    // move by other code during the shake is overwritten.
    const Engine::Vector2 rest = *_shakeRest;
    struct Leg {
        float from, to;
        Engine::EaseType ease;
    };
    const Leg legs[] = {{0, -ShakeDistance, Engine::EaseType::CubicIn},
                        {-ShakeDistance, ShakeDistance, Engine::EaseType::Linear},
                        {ShakeDistance, 0, Engine::EaseType::CubicOut}};
    for (int round = 0; round < 2; ++round) {
        for (const Leg& leg : legs) {
            Engine::Tween tween(rest.x + leg.from, rest.x + leg.to, ShakeLegSeconds, leg.ease);
            while (tween.IsRunning()) {
                co_await Engine::NextFrame{};
                Engine::Component* owner = _owner.Get();
                Engine::RichTextLabel* text = _text.Get();
                if (!owner || !text) co_return;
                const float x = tween.Advance(owner->GetWorld().Clock().DeltaTime());
                text->Owner().Rect().anchoredPosition = {x, rest.y};
            }
        }
    }
    // Written once more so that no rounding from the tweens remains. After StopAllAnimations the
    // key list is empty, but the rest position must still be cleared to end the shake.
    if (auto* text = _text.Get()) text->Owner().Rect().anchoredPosition = rest;
    for (auto& [key, unused] : _shakeKeys) _wordHandlers.erase(key);
    _shakeKeys.clear();
    _shakeRest.reset();
}

// ---------------------------------------------------------------- stop

void TMAnimationContainer::StopAllAnimations() {
    if (!CheckSetUp()) return;
    for (auto& [key, handle] : _wordHandlers) handle.Stop();
    _wordHandlers.clear();
    _shakeKeys.clear();
    if (_textAreaHandler.IsRunning()) _textAreaHandler.Stop();
    // Flashing words return to their base instead of stopping at a chance point of the pulse;
    // words in a plain fade keep their last colour.
    for (const auto& [k, base] : _flashBases) SetWordColor(k, base);
    _flashBases.clear();
}

}  // namespace Vell::UI
