#pragma once
// The staging half of the conversation challenge controller, a component
// beside it: each line's background, character, frame animation and slide-in
// character, and the model line's audio with pause, resume and restart and
// the mid-sentence dimming of its words (the shadowing aid).
//
// Index:
//   PreloadAssets / GetSpriteFromList     pictures of every line, looked up once
//   playAnimationForCurrentDialogue       background, character, slide-in
//   StartSlideInSuquence / MoveFromTo     slide in to x 0 or out to x -800, 1 s, leftward only
//   RunAnimation ("RunAnimation")         frames of the current line, 0.3 s each, looping
//   OnPlay/OnPause/OnResetViaConvStructEvent, ClearReferenceAudioPause
//   HighlightMidSentences                 dimming steps on the authored times
//
// Model audio: stopped -> (play) playing -> (pause) paused -> (play) playing
// from the saved dimming position; restart always plays from the start; the
// end of the audio returns to stopped. The dimming position (pending entry
// and its counted seconds) is kept up to date at every tick, so a play that
// comes before the dimming task has seen the pause still continues from it.
//
// Pictures: a name with no image in the conversation leaves its layer
// empty (the layer's Image is switched off); nothing is logged. A slide
// requested while another runs is ignored. A slide in of a picture that is
// not right of the centre (after a slide out) first puts it at slideInStartX.
//
// Main thread only; every wait and slide step runs on the game clock.
#include <cstdint>
#include <map>
#include <string>

#include "challenge/presentation/PresentationInterfaces.h"
#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Task.h"
#include "engine/core/Types.h"

namespace Vell::Events {
class GameEvent;
}

namespace Vell::Engine {
class Image;
}

namespace Vell::ChallengeControllers {

class ConversationStaging : public Engine::Component, public ChallengeUtility::IConversationStaging {
public:
    static constexpr float TimeTolerance = 1e-4f;
    static constexpr float DimSeconds = 0.1f;
    static constexpr float ResetColorSeconds = 0.1f;
    static constexpr double FrameSeconds = 0.3;
    static constexpr double SlideSeconds = 1.0;
    static constexpr float SlideOutX = -800;
    static constexpr double SlideOutDelaySeconds = 2.0;
    static constexpr const char* SlideSound = "Audio/SFX/AudioFX_ID12";
    static constexpr const char* FrameTaskName = "RunAnimation";

    void Initialise(const Context& context) override;
    void PreloadAssets() override;
    void playAnimationForCurrentDialogue(const DataContainers::DialogueData& line) override;
    void RestartFrameAnimation() override;
    void StopFrameAnimation() override;
    void HideAnimationLayer() override;
    void OnPlayViaConvStructEvent() override;
    void OnPauseViaConvStructEvent() override;
    void OnResetViaConvStructEvent() override;
    void ClearReferenceAudioPause() override;
    void StopMidSentenceDimming() override;

    // Every word of the bubble text back to black over 0.1 s.
    void ResetSentenceColor();
    // Word 0 pulses in the highlight colour (0.5 s up, 0.5 s down) until the text animations stop.
    void FlashFirstWord();

    // The image path of the conversation's first image with this name; "" when none.
    std::string GetSpriteFromList(const std::string& name) const;

    // State, for tests and the scene.
    bool IsAudioPaused() const { return _isAudioPaused; }
    int ShadowingDialogueIndex() const { return _shadowingDialogueIndex; }
    float ShadowingCurrentDelayCountdown() const { return _shadowingCurrentDelayCountdown; }
    bool IsDimming() const { return _dimmingTask.IsRunning(); }
    bool IsSliding() const { return _sliding; }
    bool IsFrameAnimationRunning() const { return _frameTask.IsRunning(); }
    const std::map<std::string, std::string>& PreloadedBackgrounds() const { return _preloadedBackgrounds; }
    const std::map<std::string, std::string>& PreloadedCharacterAnimations() const { return _preloadedCharacterAnimations; }
    const std::map<std::string, std::string>& PreloadedSlideInSprites() const { return _preloadedSlideInSprites; }
    const std::map<std::string, std::string>& PreloadedAnimationLayerAssets() const { return _preloadedAnimationLayerAssets; }

private:
    void Publish(Events::GameEvent&& e) const;
    friend void RegisterStagingComponents();
    const DataContainers::DialogueData* CurrentLine() const;
    void Preload(const std::string& name, std::map<std::string, std::string>& into) const;
    static std::string Lookup(const std::map<std::string, std::string>& from, const std::string& name,
                              const ConversationStaging& self);
    static void SetPicture(Engine::GameObject* layer, const std::string& path);
    static void SetShown(Engine::GameObject* layer, bool shown);
    void StartSlideInSuquence(bool slideIn);
    Engine::Task SlideSequence(bool slideIn);
    Engine::Task MoveFromTo(Engine::Vector2 from, Engine::Vector2 to, double seconds);
    Engine::Task RunAnimation();
    Engine::Task HighlightMidSentences(DataContainers::DialogueData line);
    void ResetDimmingPosition();

    // Scene references.
    Engine::GameObject* _bgLayerObject = nullptr;
    Engine::GameObject* _characterLayerObject = nullptr;
    Engine::GameObject* _animLayerObject = nullptr;
    Engine::GameObject* _slideInCharacterLayer = nullptr;
    Engine::Color _highlightColor{240 / 255.0f, 128 / 255.0f, 0, 1};  // HighlightColor "#F08000"
    float _slideInStartX = 800;

    Context _context;
    std::map<std::string, std::string> _preloadedBackgrounds;
    std::map<std::string, std::string> _preloadedCharacterAnimations;
    std::map<std::string, std::string> _preloadedSlideInSprites;
    std::map<std::string, std::string> _preloadedAnimationLayerAssets;

    bool _isAudioPaused = false;
    float _shadowingCurrentDelayCountdown = 0;
    std::int32_t _shadowingDialogueIndex = 0;
    Engine::TaskHandle _dimmingTask;
    Engine::TaskHandle _frameTask;
    Engine::TaskHandle _slideTask;
    bool _sliding = false;
};

}  // namespace Vell::ChallengeControllers
