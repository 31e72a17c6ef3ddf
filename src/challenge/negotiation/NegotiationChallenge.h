#pragma once
// The slider negotiation screen: the other party's phrase, the learner's
// answer picked from short responses (buttons "ResponseButton1" ... "ResponseButtonN"
// in responceOptionsContainer), the mood on a slider that glides by the
// response's points, and a closing phrase chosen by the mood. No speech or audio.
//
// States per part: OPENING -(continue)-> RESPONCE (responses shown; a choice
// shows its long text) -(continue)-> CLOSING -(continue)-> OPENING of the next part.
// After the last part's closing the next continue ends the screen: with the
// mood at 0 or above the challenge is passed (progress recorded, then the
// "Results" scene); below 0 it is failed: the failure title, terminator and
// caption show, nothing is recorded, and the next continue raises onRetry.
//
// The other party's face (optional): characterImage shows characterSprites[e]
// for the chosen response's emotion e (CharacterEmotion order; an empty or
// missing entry keeps the face) and entry 0 again at each part's opening.
//
// Mood glide: a frame task moving the slider 2.8 % of the remaining distance
// each frame and snapping within 0.05 of its target. The target is the last
// glide's target (or the slider value) plus the points, kept within the
// slider's range; a new glide replaces the running one.
#include <cstdint>
#include <optional>
#include <vector>

#include "content/Negotiation.h"
#include "engine/core/Component.h"
#include "engine/core/EditorEvent.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Types.h"

namespace Vell::Store {
class App;
}
namespace Vell::Backend {
class IBackendClient;
}
namespace Vell::Engine {
class Slider;
}
namespace Vell::Events {
class ChooseResponceOption;
}

namespace Vell::ChallengeControllers {

class NegotiationChallenge : public Engine::Component {
public:
    enum class ConvesationState { OPENING = 0, RESPONCE = 1, CLOSING = 2 };
    static constexpr const char* ResponseButtonPrefix = "ResponseButton";
    static constexpr const char* ResultsScene = "Results";
    static constexpr float SnapDistance = 0.05f;
    static constexpr float GlideFactor = 0.028f;  // smooth step 3t^2 - 2t^3 at t = 0.1

    // Without a call before the first frame the App and backend come from the world's container.
    void SetServices(Store::App* app, Backend::IBackendClient* backend) {
        _servicesGiven = true;
        _app = app;
        _backend = backend;
    }

    void ContinueConversation();
    void SelectResponce(Events::ChooseResponceOption& e);
    void MakeResponceOptionsVisable(bool visible);

    ConvesationState CurrentState() const { return currentConversationState; }
    int CurrentConversationBlock() const { return currentConversationBlock; }
    bool HasPassed() const { return _passed; }
    bool HasFailed() const { return _failed; }
    bool IsGliding() const { return _glideTask.IsRunning(); }
    float MoodTarget() const;
    const DataContainers::Negotiation& Content() const { return _content; }
    Engine::EditorEvent<>& OnRetry() { return _onRetry; }

protected:
    void Start() override;

private:
    friend void RegisterNegotiationComponents();
    void ShowResponses();
    void Close();
    void ApplyMoodPoints(int points);
    Engine::Task Glide(float target);
    void EndScreen();
    void SetLabel(Engine::GameObject* object, const std::string& text);
    void ShowFace(int emotion);
    Engine::Slider* MoodSlider() const;

    // Scene references.
    Engine::ResourcePath _negotiationStructure;
    Engine::GameObject* titleText = nullptr;
    Engine::GameObject* continueBtnText = nullptr;
    Engine::GameObject* dialogueText = nullptr;
    Engine::GameObject* continueBtn = nullptr;
    Engine::GameObject* moodSlider = nullptr;
    Engine::GameObject* responceOptionsContainer = nullptr;
    Engine::ResourcePath responceOptionTemplate;
    Engine::EditorEvent<> _onRetry;
    Engine::GameObject* characterImage = nullptr;
    std::vector<Engine::ResourcePath> characterSprites;
    Engine::Color _responseColor{0x3D / 255.0f, 0x5A / 255.0f, 0x80 / 255.0f, 1};  // the learner's answer, "#3D5A80"

    bool _servicesGiven = false;
    Store::App* _app = nullptr;
    Backend::IBackendClient* _backend = nullptr;

    DataContainers::Negotiation _content;
    bool _loaded = false;
    std::int32_t currentConversationBlock = 0;
    std::int32_t currentChosenResponce = -1;
    bool heardResponce = false;
    ConvesationState currentConversationState = ConvesationState::OPENING;
    std::optional<float> _glideTarget;
    Engine::TaskHandle _glideTask;
    bool _passed = false;
    bool _failed = false;
};

// One offered response: publishes ChooseResponceOption with its index when selected.
class NegotiationResponceOption : public Engine::Component {
public:
    void SelectOption();
    void SetResponse(const std::string& text, int index);
    int IndexID() const { return indexID; }

private:
    friend void RegisterNegotiationComponents();
    Engine::GameObject* responceText = nullptr;
    std::int32_t indexID = 0;
};

}  // namespace Vell::ChallengeControllers
