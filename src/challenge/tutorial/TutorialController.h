#pragma once
// The screens around the tutorial's conversation: welcome, e-mail address
// (only while the preference "UserLoginID" is empty), the coach-mark
// overlays (one shown at a time; the next one each time a line with a
// speaker's name becomes current, or when its own control is pressed), a mock
// review, a mock challenge-complete screen, and the way back to "Start".
//
// Order: Welcome -> [E-mail] -> conversation (overlays advance) -> review ->
// 4 s -> next overlay -> challenge complete -> Close loads "Start" directly.
//
// Start makes the scene's conversation the state's current conversation
// (the begin-conversation action) and hands the conversation its services;
// everything the tutorial would record goes to the installer's
// TutorialUserDataManager, and nothing is saved. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"

namespace Vell::Store {
class App;
}
namespace Vell::Engine {
class Preferences;
}
namespace Vell::ChallengeUtility {
class ConversationGenerator;
class ConversationReader;
}  // namespace Vell::ChallengeUtility

namespace Vell::ChallengeControllers {

class TutorialStructure;
void RegisterTutorialComponents();

class TutorialController : public Engine::Component {
public:
    static constexpr const char* UserLoginIdKey = "UserLoginID";
    static constexpr double OverlayAfterReviewSeconds = 4.0;

    // Controls bound with the scene.
    void OnDismissFirstScreen();
    void OnDismissSecondScreen();
    void OnShowNextOverlay() { ShowNextOverlay(); }
    void OnShowSecondStar() { ShowNextOverlay(); }
    void OnShowSecondUnlockedLevel();
    void OnChallengeComplete();
    void OnShowChallengeCompleteScreen();
    void OnCloseTutorial();
    void OnSkipSpeach();

    std::int32_t CurrentOverlayScreen() const { return _currentOverlayScreen; }

protected:
    void Start() override;

private:
    friend void RegisterTutorialComponents();
    void ShowNextOverlay();
    void StartConversation();
    Engine::Task NextLineNextFrame();
    Engine::Task OverlayAfterReview();
    static void SetActive(Engine::GameObject* object, bool active);

    Engine::GameObject* _challengeStructure = nullptr;
    Engine::GameObject* _welcomeScreen = nullptr;
    Engine::GameObject* _emailAddressScreen = nullptr;
    Engine::GameObject* _inputField = nullptr;
    std::vector<Engine::GameObject*> _overlayScreens;
    ChallengeUtility::ConversationReader* _conversationReader = nullptr;
    ChallengeUtility::ConversationGenerator* _conversationGenerator = nullptr;
    Engine::GameObject* _reviewScreen = nullptr;
    Engine::GameObject* _challengeCompleteScreen = nullptr;
    Engine::GameObject* _firstChallengeItem = nullptr;
    Engine::GameObject* _secondChallengeItem = nullptr;

    Store::App* _app = nullptr;
    Engine::Preferences* _preferences = nullptr;
    TutorialStructure* _structure = nullptr;
    std::int32_t _currentOverlayScreen = 0;
    bool _conversationStarted = false;
};

}  // namespace Vell::ChallengeControllers
