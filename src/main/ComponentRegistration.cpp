/*
 * Fills the component registry in one pass of calls, each handing control to the registration
 * function of one module: the engine's UI, text and animation first, then audio and speech,
 * navigation and backend, the challenge modules, and last effects, review, characters and menus.
 * The function takes no input, returns nothing and keeps no state, so the component types
 * themselves are listed in those modules, not here.
 */
#include "main/ComponentRegistration.h"

#include "backend/BackendComponents.h"
#include "challenge/ChallengeComponents.h"
#include "challenge/negotiation/NegotiationRegistration.h"
#include "challenge/staging/StagingRegistration.h"
#include "characters/CharacterRegistration.h"
#include "challenge/tutorial/TutorialRegistration.h"
#include "challenge/questions/QuestionsRegistration.h"
#include "challenge/staging/StagingRegistration.h"
#include "challenge/vocabconversation/VocabConversationRegistration.h"
#include "challenge/vocabtest/VocabTestRegistration.h"
#include "challenge/voicemail/VoiceMailRegistration.h"
#include "effects/EffectsRegistration.h"
#include "engine/anim/AnimRegistration.h"
#include "engine/ui/UiRegistration.h"
#include "engine/ui/text/TextRegistration.h"
#include "menus/MenuRegistration.h"
#include "navigation/NavigationComponents.h"
#include "review/ReviewRegistration.h"
#include "services/audio/AudioComponents.h"
#include "services/speech/SpeechComponents.h"

namespace Vell::Program {

// A new module needs its own call here beside its header's include; unless something else
// registers them, its types stay unknown to the registry and a scene cannot name them.
void RegisterAllComponents() {
    Engine::RegisterUiComponents();
    Engine::RegisterTextComponents();
    Engine::RegisterAnimComponents();
    Controllers::RegisterAudioComponents();
    Controllers::RegisterSpeechComponents();
    GameControllers::RegisterNavigationComponents();
    Backend::RegisterBackendComponents();
    ChallengeUtility::RegisterChallengeComponents();
    ChallengeControllers::RegisterStagingComponents();
    ChallengeControllers::RegisterNegotiationComponents();
    ChallengeControllers::RegisterTutorialComponents();
    ChallengeUtility::RegisterQuestionComponents();
    ChallengeUtility::RegisterVoiceMailComponents();
    ChallengeUtility::RegisterVocabTestComponents();
    ChallengeUtility::RegisterVocabConversationComponents();
    UI::RegisterEffectsComponents();
    UI::RegisterReviewComponents();
    UI::RegisterCharacterComponents();
    UI::RegisterMenuComponents();
}

}  // namespace Vell::Program
