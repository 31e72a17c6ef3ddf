#pragma once
// The talk button's pulse rings, its debounce and its two events.
//
// At start it makes 10 passive rings (pulses of 1.4 to 1.6 s, evenly spread)
// from the passiveCircle template and 10 active rings (0.5 to 0.7 s) from the
// activeCircle template, all growing by half their size as they fade out,
// placed at the centre of ringParent (by default the button itself; put the
// ring parent first among the button's children to draw them behind it).
//
//   OnButtonTouched   (bind to the button's onPress) a release still pending
//                     within the debounce time is cancelled and nothing else
//                     happens (one continuous press); otherwise the caption
//                     fades out, passive rings start going out every 0.2-0.3 s
//                     and talkButtonPressed is raised.
//   OnButtonReleased  (bind to onRelease) talkButtonReleased is raised after
//                     buttonReleasedDebounceTimeout seconds (0.2).
//   HeardSpeechEvent  one active ring goes out, if one is free.
// Shown: the caption fades in. Switched off: active rings vanish, the pending
// release is dropped, the spawner stops.
#include <random>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EditorEvent.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Task.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace Vell::Events {
class HeardSpeechEvent;
}

namespace Vell::UI {

struct PulseAnimation {
    Engine::Image* Image = nullptr;
    float Age = 0;
    float Duration = 1;
    float MaxScaleIncrease = 0.5f;
    bool IsIdle() const { return Age >= Duration; }
};

class PushToTalkAnimation : public Engine::Component {
public:
    static constexpr int RingsPerList = 10;
    static constexpr float CaptionFadeSeconds = 0.5f;

    void OnButtonTouched();
    void OnButtonReleased();
    void OnHeardSpeech(Events::HeardSpeechEvent& e);

    Engine::EditorEvent<>& TalkButtonPressed() { return _talkButtonPressed; }
    Engine::EditorEvent<>& TalkButtonReleased() { return _talkButtonReleased; }
    const std::vector<PulseAnimation>& PassiveCircles() const { return _passiveCircles; }
    const std::vector<PulseAnimation>& ActiveCircles() const { return _activeCircles; }
    // For tests that put the rings in a given state.
    std::vector<PulseAnimation>& MutablePassiveCircles() { return _passiveCircles; }
    bool IsReleasePending() const { return _debounceReleaseTask.IsRunning(); }
    bool IsSpawning() const { return _spawner.IsRunning(); }
    float ButtonReleasedDebounceTimeout() const { return _buttonReleasedDebounceTimeout; }

protected:
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend void RegisterEffectsComponents();
    void MakeRings(const Engine::ResourcePath& ring, float shortest, float longest, std::vector<PulseAnimation>& into);
    static void Restart(PulseAnimation& pulse);
    static void MakeIdle(PulseAnimation& pulse);
    static PulseAnimation* FirstIdle(std::vector<PulseAnimation>& pulses);
    void FadeCaption(float alpha);
    Engine::Task CaptionFade(float alpha);
    Engine::Task PassiveSpawner();
    Engine::Task DebounceRelease();

    Engine::ResourcePath _passiveCircle;
    Engine::ResourcePath _activeCircle;
    Engine::GameObject* _ringParent = nullptr;
    Engine::EditorEvent<> _talkButtonPressed;
    Engine::EditorEvent<> _talkButtonReleased;
    float _buttonReleasedDebounceTimeout = 0.2f;
    Engine::Graphic* _pushToTalkText = nullptr;

    std::vector<PulseAnimation> _passiveCircles;
    std::vector<PulseAnimation> _activeCircles;
    Engine::TaskHandle _debounceReleaseTask;
    Engine::TaskHandle _spawner;
    Engine::TaskHandle _captionFade;
    std::mt19937 _random{7};
};

}  // namespace Vell::UI
