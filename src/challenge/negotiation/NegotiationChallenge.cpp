/*
 * Runs a turn-based negotiation driven by the continue button and by responses that arrive over
 * the event bus. Start loads the content and only then marks the screen as loaded; input before
 * that is ignored. Continuing offers the part's responses, then applies the chosen one's points
 * and shows a closing phrase, then opens the next part or ends the screen. Points move a mood
 * target that the slider glides towards, and the final verdict reads that target. Response buttons
 * reach the challenge only through the index they publish.
 */
#include "challenge/negotiation/NegotiationChallenge.h"

#include <algorithm>
#include <cmath>

#include "challenge/ContentAssetLoader.h"
#include "challenge/Failure.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/log/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/text/RichTextLabel.h"
#include "services/events/Events.h"
#include "store/App.h"
#include "store/actions/NavigationActions.h"
#include "store/thunks/UserDataActionCreators.h"

namespace Vell::ChallengeControllers {

using ChallengeUtility::ReportFailure;

namespace {

Events::EventController* BusOf(Engine::World& world) {
    auto* bus = Events::EventController::Instance(world);
    if (!bus) Engine::Log::Error("NegotiationChallenge: no event bus");
    return bus;
}

}  // namespace

void NegotiationChallenge::Start() {
    // Services handed over beforehand win, even when null: the container is asked only if
    // SetServices was not called.
    if (!_servicesGiven) {
        if (auto* container = GetWorld().Services().TryGet<Engine::Di::Container>()) {
            _app = container->TryResolve<Store::App>();
            _backend = container->TryResolve<Backend::IBackendClient>();
        }
    }
    auto content = ChallengeUtility::LoadContentAsset<DataContainers::Negotiation>(_negotiationStructure);
    if (!content || content->NegotiationParts.empty()) {
        ReportFailure("NegotiationChallenge: no negotiation has been specified or it has no parts");
        return;
    }
    if (!dialogueText || !continueBtn || !responceOptionsContainer || responceOptionTemplate.Empty()) {
        ReportFailure("NegotiationChallenge: dialogueText, continueBtn, responceOptionsContainer and responceOptionTemplate must be set");
        return;
    }
    // From here on there is at least one part and the four required references are set; later code
    // relies on this when it indexes the parts or uses dialogueText without a check.
    _content = std::move(*content);
    _loaded = true;
    if (auto* bus = BusOf(GetWorld())) {
        bus->SubscribeScoped(Events::EventDelegate<Events::ChooseResponceOption>(this, &NegotiationChallenge::SelectResponce))
            .AddTo(Disposables());
    }
    SetLabel(titleText, _content.TitleText);
    SetLabel(dialogueText, _content.NegotiationParts.front().OpeningPhrase);
    SetLabel(continueBtnText, _content.ContinueBtnText);
    currentConversationState = ConvesationState::OPENING;
    MakeResponceOptionsVisable(false);
}

// Shows either the phrase with its continue button or the response buttons. Hiding the button
// while responses are offered is what makes the learner choose before going on.
void NegotiationChallenge::MakeResponceOptionsVisable(bool visible) {
    if (dialogueText) dialogueText->SetActive(!visible);
    if (continueBtn) continueBtn->SetActive(!visible);
    if (responceOptionsContainer) responceOptionsContainer->SetActive(visible);
}

void NegotiationChallenge::ContinueConversation() {
    // After a pass further presses do nothing; after a failure each press raises the retry event
    // and the state machine below stays where it ended.
    if (!_loaded || _passed) return;
    if (_failed) {
        _onRetry.Invoke();
        return;
    }
    switch (currentConversationState) {
        case ConvesationState::OPENING:
            ShowResponses();
            currentConversationState = ConvesationState::RESPONCE;
            return;
        case ConvesationState::RESPONCE:
            if (currentChosenResponce < 0) return;  // the continue button is hidden until a response is chosen
            if (heardResponce) {
                heardResponce = false;
            } else {
                // Points count on continuing, not on choosing, so only the response confirmed here
                // moves the mood.
                const auto& responses = _content.NegotiationParts[static_cast<size_t>(currentConversationBlock)].Responses;
                ApplyMoodPoints(responses[static_cast<size_t>(currentChosenResponce)].MoodPoints);
            }
            Close();
            currentConversationState = ConvesationState::CLOSING;
            return;
        case ConvesationState::CLOSING:
            if (currentConversationBlock + 1 < static_cast<int>(_content.NegotiationParts.size())) {
                ++currentConversationBlock;
                // Back to -1, so that the next part's RESPONCE step waits for a choice again
                // instead of reusing this part's index.
                currentChosenResponce = -1;
                MakeResponceOptionsVisable(false);
                SetLabel(dialogueText, _content.NegotiationParts[static_cast<size_t>(currentConversationBlock)].OpeningPhrase);
                ShowFace(0);
                currentConversationState = ConvesationState::OPENING;
                return;
            }
            EndScreen();
            return;
    }
}

void NegotiationChallenge::ShowResponses() {
    MakeResponceOptionsVisable(true);
    for (const auto& child : responceOptionsContainer->Children()) GetWorld().Destroy(child.get());
    const auto& responses = _content.NegotiationParts[static_cast<size_t>(currentConversationBlock)].Responses;
    for (size_t i = 0; i < responses.size(); ++i) {
        Engine::GameObject* copy = GetWorld().Instantiate(responceOptionTemplate.path, responceOptionsContainer);
        if (!copy) return;  // logged by Instantiate
        // Names count from 1 but the index passed on counts from 0: the first response is
        // ResponseButton1 with index 0.
        copy->SetName(std::string(ResponseButtonPrefix) + std::to_string(i + 1));
        copy->SetAsLastSibling();
        copy->SetActive(true);
        auto* option = copy->GetComponent<NegotiationResponceOption>();
        if (!option) {
            ReportFailure("NegotiationChallenge: the response template " + responceOptionTemplate.path +
                          " has no NegotiationResponceOption");
            return;
        }
        option->SetResponse(responses[i].ShortResponse, static_cast<int>(i));
    }
}

void NegotiationChallenge::SelectResponce(Events::ChooseResponceOption& e) {
    if (!_loaded || currentConversationState != ConvesationState::RESPONCE) return;
    const auto& responses = _content.NegotiationParts[static_cast<size_t>(currentConversationBlock)].Responses;
    // The index comes in over the bus, so it is checked against the current part: with three
    // responses, 0 to 2 pass.
    const int chosen = e.chosenResponceID();
    if (chosen < 0 || chosen >= static_cast<int>(responses.size())) {
        Engine::Log::Error("NegotiationChallenge: no response " + std::to_string(chosen));
        return;
    }
    currentChosenResponce = chosen;
    SetLabel(dialogueText, responses[static_cast<size_t>(chosen)].LongResponse);
    // The answer borrows the phrase's label, in its own colour until Close sets it back to black.
    if (auto* label = dialogueText->GetComponent<Engine::RichTextLabel>()) label->SetColor(_responseColor);
    ShowFace(static_cast<int>(responses[static_cast<size_t>(chosen)].Emotion));
    MakeResponceOptionsVisable(false);
}

void NegotiationChallenge::Close() {
    if (auto* label = dialogueText->GetComponent<Engine::RichTextLabel>()) label->SetColor(Engine::Color::Black());
    MakeResponceOptionsVisable(false);
    const auto& part = _content.NegotiationParts[static_cast<size_t>(currentConversationBlock)];
    std::string closing;
    // With fewer than two phrases the mood is not consulted: the single one is shown, or an empty
    // text if there is none. Otherwise the first serves a value of 0 or above, the second a
    // negative one.
    if (part.ClosingPhrases.size() < 2) {
        closing = part.ClosingPhrases.empty() ? std::string() : part.ClosingPhrases.front();
    } else {
        const Engine::Slider* slider = MoodSlider();
        const float value = slider ? slider->Value() : 0.0f;
        closing = value >= 0 ? part.ClosingPhrases[0] : part.ClosingPhrases[1];
    }
    SetLabel(dialogueText, closing);
    if (auto* bus = BusOf(GetWorld())) bus->Publish(Events::StopListeningEvent());
}

// During a glide the mood is where the slider is heading, not where it stands; otherwise it is the
// slider's value, or 0 without a slider.
float NegotiationChallenge::MoodTarget() const {
    if (_glideTarget) return *_glideTarget;
    const Engine::Slider* slider = MoodSlider();
    return slider ? slider->Value() : 0.0f;
}

void NegotiationChallenge::ApplyMoodPoints(int points) {
    if (points == 0) return;
    Engine::Slider* slider = MoodSlider();
    if (!slider) {
        Engine::Log::Error("NegotiationChallenge: no mood slider; the mood does not change");
        return;
    }
    // Points add to the pending target: if a glide towards 2 has reached 0.5, one more point aims
    // at 3, not 1.5, range permitting.
    const float target = std::clamp(MoodTarget() + static_cast<float>(points), slider->MinValue(), slider->MaxValue());
    // The old glide must stop first, or two tasks would pull the slider to different targets. The
    // new target is stored before the start because the glide clears it on arrival.
    if (_glideTask.IsRunning()) _glideTask.Stop();
    _glideTarget = target;
    _glideTask = StartTask(Glide(target), "MoodGlide");
}

Engine::Task NegotiationChallenge::Glide(float target) {
    Engine::Slider* slider = MoodSlider();
    for (;;) {
        const float value = slider->Value();
        // Each step covers a fixed share of what is left, so without this snap the slider would
        // only creep closer. From 0 to 1 the steps reach 0.028, then about 0.055, and the
        // remainder falls below 0.05 after 106 steps, if the slider keeps fractions.
        if (std::fabs(value - target) <= SnapDistance) {
            slider->SetValue(target);
            _glideTarget.reset();
            co_return;
        }
        slider->SetValue(value + (target - value) * GlideFactor);
        co_await Engine::WaitForSeconds{0.001};
    }
}

void NegotiationChallenge::EndScreen() {
    const float mood = MoodTarget();
    if (mood < 0) {
        _failed = true;
        Engine::Log::Info("Negotiation failed, mood " + std::to_string(mood));
        SetLabel(titleText, _content.FailureTitleText);
        SetLabel(dialogueText, _content.FailureConversationTerminator);
        SetLabel(continueBtnText, _content.FailureContinueBtnText);
        return;
    }
    // Set before anything is dispatched, so that further presses are ignored and the result is
    // sent at most once.
    _passed = true;
    if (!_app || !_app->Store()) {
        ReportFailure("NegotiationChallenge: no App; the result was not recorded");
        return;
    }
    const auto& state = _app->Store()->GetState();
    Engine::Log::Info("Challenge completed, CurrentLevelID: " + GetWorld().ActiveScene().Name());
    _app->Dispatch(Actions::UserDataActionCreators::CreateCompleteChallengeAction(state.SelectedChallenge, 1, _backend));
    _app->Dispatch(Actions::ChangeSceneAction(ResultsScene, std::nullopt));
}

// Silently skips an unset object or one without a label, so optional texts such as the title may
// be left out of the scene.
void NegotiationChallenge::SetLabel(Engine::GameObject* object, const std::string& text) {
    if (!object) return;
    if (auto* label = object->GetComponent<Engine::RichTextLabel>()) label->SetText(text);
}

void NegotiationChallenge::ShowFace(int emotion) {
    if (!characterImage || emotion < 0 || emotion >= static_cast<int>(characterSprites.size())) return;
    const Engine::ResourcePath& sprite = characterSprites[static_cast<size_t>(emotion)];
    if (sprite.Empty()) return;
    if (auto* image = characterImage->GetComponent<Engine::Image>()) image->SetSprite(sprite);
}

Engine::Slider* NegotiationChallenge::MoodSlider() const { return moodSlider ? moodSlider->GetComponent<Engine::Slider>() : nullptr; }

void NegotiationResponceOption::SelectOption() {
    if (auto* bus = BusOf(GetWorld())) bus->Publish(Events::ChooseResponceOption(indexID));
}

// The index is stored before the label is looked up, so an option without one still reports the
// right choice.
void NegotiationResponceOption::SetResponse(const std::string& text, int index) {
    indexID = index;
    if (!responceText) return;
    if (auto* label = responceText->GetComponent<Engine::RichTextLabel>()) label->SetText(text);
}

}  // namespace Vell::ChallengeControllers
