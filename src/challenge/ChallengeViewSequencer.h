#pragma once
// The frame every challenge scene opens with: the vocabulary preview while the
// challenge's audio is preloaded, then, on start, the challenge itself with
// its first line; the pause overlay during the challenge; quitting back to
// the "Start" scene. The challenge controller decides pass and fail itself.
//
// States: Preview (scene start) -> Running (start pressed) <-> Paused -> Left (quit).
//
// Content: the first set of _conversationGenerator, _negotiation, _voiceMail
// is played. With a conversation the begin-conversation thunk runs inside
// the dispatch, so the preloading already sees the level variant of it.
#include <optional>

#include "challenge/ChallengeComponents.h"
#include "content/BranchingConversation.h"
#include "content/VoiceMail.h"
#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"

namespace Vell::Store {
class App;
}
namespace Vell::Engine::Di {
class Container;
}
namespace Vell::Events {
class EventController;
class PauseApplicationEvent;
class ResumeApplicationEvent;
class QuitChallengeEvent;
}  // namespace Vell::Events

namespace Vell::ChallengeUtility {
class ConversationGenerator;
class ConversationReader;
}  // namespace Vell::ChallengeUtility

namespace Vell::ChallengeControllers {

class ChallengeViewSequencer : public Engine::Component {
public:
    void Inject(Engine::Di::Container& container);
    void SetApp(Store::App* app) { _app = app; }

    // Bound to the preview's start control. Only the first press counts.
    void OnStartClicked();

    void OnPaused(Events::PauseApplicationEvent& e);
    void OnResume(Events::ResumeApplicationEvent& e);
    void OnQuitChallenge(Events::QuitChallengeEvent& e);

protected:
    void Start() override;

private:
    Events::EventController* Bus() const;
    friend void ChallengeUtility::RegisterChallengeComponents();
    void PreloadConversation();
    void PreloadNegotiation(const DataContainers::BranchingConversation& negotiation);
    void PreloadVoiceMail(const DataContainers::VoiceMail& voiceMail);
    void FillVocabularyPreview(const std::vector<DataContainers::DialogueData>& vocabulary);
    Engine::Task BlinkLight();
    Engine::Task BeginFirstLine();

    ChallengeUtility::ConversationGenerator* _conversationGenerator = nullptr;
    Engine::ResourcePath _negotiation;
    Engine::ResourcePath _voiceMail;
    ChallengeUtility::ConversationReader* _conversationReader = nullptr;
    Engine::GameObject* _challengeStructure = nullptr;
    Engine::GameObject* _vocabView = nullptr;
    Engine::GameObject* _scrollViewContentVocab = nullptr;
    Engine::ResourcePath _vocabLearnedCell;
    Engine::GameObject* _backgroundView = nullptr;
    Engine::GameObject* _flashingLight = nullptr;
    Engine::GameObject* _pauseView = nullptr;
    Store::App* _app = nullptr;
    bool _startPressed = false;
};

// The pause overlay's two controls.
class PauseView : public Engine::Component {
public:
    void OnResumeClicked();
    void OnQuitClicked();
};

// The in-challenge pause button.
class QuitButton : public Engine::Component {
public:
    void OnClick();
};

}  // namespace Vell::ChallengeControllers
