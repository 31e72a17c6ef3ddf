/*
 * Animates a talk button with two pools of rings and a caption that fades. Start builds the pools
 * once; afterwards rings are reused, passive ones sent out by a task that a press starts, active
 * ones by heard speech, and Update ages them all. A release is reported only after a delay, so
 * that a short lift of the finger does not end the press.
 */
#include "effects/PushToTalkAnimation.h"

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/tween/Tween.h"
#include "services/events/Events.h"

namespace Vell::UI {

void PushToTalkAnimation::Start() {
    // Passive rings live 1.4 to 1.6 seconds, active ones 0.5 to 0.7.
    MakeRings(_passiveCircle, 1.4f, 1.6f, _passiveCircles);
    MakeRings(_activeCircle, 0.5f, 0.7f, _activeCircles);
    if (auto* bus = Events::EventController::Instance(GetWorld())) {
        bus->SubscribeScoped(Events::EventDelegate<Events::HeardSpeechEvent>(this, &PushToTalkAnimation::OnHeardSpeech))
            .AddTo(Disposables());
    } else {
        Engine::Log::Warning("PushToTalkAnimation: no event bus; heard speech sends out no rings");
    }
}

void PushToTalkAnimation::MakeRings(const Engine::ResourcePath& ring, float shortest, float longest,
                                    std::vector<PulseAnimation>& into) {
    // Clearing drops the list entries only; ring objects made by an earlier call would stay in the
    // scene.
    into.clear();
    if (ring.Empty()) {
        Engine::Log::Warning("PushToTalkAnimation on '" + Owner().Name() + "': a ring template is not set");
        return;
    }
    Engine::GameObject* parent = _ringParent ? _ringParent : &Owner();
    for (int i = 0; i < RingsPerList; ++i) {
        Engine::GameObject* object = GetWorld().Instantiate(ring.path, parent);
        Engine::Image* image = object ? object->GetComponentInChildren<Engine::Image>(true) : nullptr;
        if (!image) {
            Engine::Log::Error("PushToTalkAnimation: the ring template '" + ring.path + "' has no Image");
            // An object without an Image is destroyed again, and the list keeps the rings made so
            // far.
            if (object) GetWorld().Destroy(object);
            return;
        }
        auto& rect = object->Rect();
        rect.anchorMin = rect.anchorMax = rect.pivot = {0.5f, 0.5f};
        rect.anchoredPosition = {0, 0};
        PulseAnimation pulse;
        pulse.Image = image;
        // Spreads the durations evenly from the first ring to the last, a ring halfway along the
        // passive list getting 1.5 seconds. RingsPerList must be at least 2 for the division.
        pulse.Duration = shortest + (longest - shortest) * static_cast<float>(i) / (RingsPerList - 1);
        pulse.MaxScaleIncrease = 0.5f;
        MakeIdle(pulse);
        into.push_back(pulse);
    }
}

// Puts a ring back in the pool: its age is set to its full duration, and it is made transparent
// rather than deactivated.
void PushToTalkAnimation::MakeIdle(PulseAnimation& pulse) {
    pulse.Age = pulse.Duration;
    if (!pulse.Image) return;
    Engine::Color color = pulse.Image->GetColor();
    color.a = 0;
    pulse.Image->SetColor(color);
    pulse.Image->Owner().Rect().localScale = {1, 1};
}

void PushToTalkAnimation::Restart(PulseAnimation& pulse) {
    pulse.Age = 0;
    if (!pulse.Image) return;
    Engine::Color color = pulse.Image->GetColor();
    color.a = 1;
    pulse.Image->SetColor(color);
    pulse.Image->Owner().Rect().localScale = {1, 1};
}

// Returns null when every ring is in use. The spawner then tries again on the next frame, while
// heard speech simply sends out no ring.
PulseAnimation* PushToTalkAnimation::FirstIdle(std::vector<PulseAnimation>& pulses) {
    for (auto& pulse : pulses) {
        if (pulse.IsIdle()) return &pulse;
    }
    return nullptr;
}

void PushToTalkAnimation::Update() {
    const float dt = static_cast<float>(GetWorld().Clock().DeltaTime());
    for (auto* list : {&_passiveCircles, &_activeCircles}) {
        for (auto& pulse : *list) {
            if (pulse.IsIdle() || !pulse.Image) continue;
            // Uses the age before this frame is added, so a restarted ring first shows at full
            // opacity and normal size. At age 0.75 of 1.5, t is 0.5, the scale 1.25 and the alpha
            // 0.5.
            const float t = pulse.Age / pulse.Duration;
            const float scale = 1 + pulse.MaxScaleIncrease * t;
            pulse.Image->Owner().Rect().localScale = {scale, scale};
            Engine::Color color = pulse.Image->GetColor();
            color.a = 1 - t;
            pulse.Image->SetColor(color);
            pulse.Age += dt;
        }
    }
}

void PushToTalkAnimation::OnButtonTouched() {
    // A touch while a release is pending continues the same press: the release is cancelled, and
    // neither the pressed event nor the caption fade happens again.
    if (_debounceReleaseTask.IsRunning()) {
        _debounceReleaseTask.Stop();
        _debounceReleaseTask = {};
        return;
    }
    FadeCaption(0);
    if (_spawner.IsRunning()) _spawner.Stop();
    _spawner = StartTask(PassiveSpawner(), "PassiveSpawner");
    _talkButtonPressed.Invoke();
}

void PushToTalkAnimation::OnButtonReleased() {
    // A repeated release starts the delay over, so only one release is ever pending.
    if (_debounceReleaseTask.IsRunning()) _debounceReleaseTask.Stop();
    _debounceReleaseTask = StartTask(DebounceRelease(), "DebounceRelease");
}

Engine::Task PushToTalkAnimation::DebounceRelease() {
    co_await Engine::WaitForSeconds{_buttonReleasedDebounceTimeout};
    // Cleared before the event so that a touch made by a listener counts as a new press, not as
    // the cancelling of this release.
    _debounceReleaseTask = {};
    _talkButtonReleased.Invoke();
}

Engine::Task PushToTalkAnimation::PassiveSpawner() {
    std::uniform_real_distribution<float> fraction(0, 1);
    while (true) {
        if (PulseAnimation* pulse = FirstIdle(_passiveCircles)) {
            Restart(*pulse);
            // Waits between 0.2 and 0.3 seconds, varied at random so that the rings do not leave
            // in a fixed beat.
            co_await Engine::WaitForSeconds{0.2f + 0.1f * fraction(_random)};
        } else {
            co_await Engine::NextFrame{};
        }
    }
}

void PushToTalkAnimation::OnHeardSpeech(Events::HeardSpeechEvent&) {
    // OnDisable does not end the subscription, so speech heard while the component is off is
    // ignored here.
    if (!IsActiveAndEnabled()) return;
    if (PulseAnimation* pulse = FirstIdle(_activeCircles)) Restart(*pulse);
}

void PushToTalkAnimation::OnEnable() { FadeCaption(1); }

void PushToTalkAnimation::OnDisable() {
    for (auto& pulse : _activeCircles) MakeIdle(pulse);
    // A release still pending is dropped, and its event is not raised.
    _debounceReleaseTask.Stop();
    _debounceReleaseTask = {};
    _spawner.Stop();
    _captionFade.Stop();
}

void PushToTalkAnimation::FadeCaption(float alpha) {
    if (!_pushToTalkText) return;
    // Only one fade may write the caption's alpha; the new one begins from whatever alpha the old
    // one had reached.
    _captionFade.Stop();
    _captionFade = StartTask(CaptionFade(alpha), "CaptionFade");
}

Engine::Task PushToTalkAnimation::CaptionFade(float alpha) {
    Engine::Tween tween(_pushToTalkText->GetColor().a, alpha, CaptionFadeSeconds);
    while (tween.IsRunning()) {
        co_await Engine::NextFrame{};
        // The colour is read again each frame and only its alpha replaced, so a change of hue made
        // during the fade is kept.
        Engine::Color color = _pushToTalkText->GetColor();
        color.a = tween.Advance(GetWorld().Clock().DeltaTime());
        _pushToTalkText->SetColor(color);
    }
}

}  // namespace Vell::UI
