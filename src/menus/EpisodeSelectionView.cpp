/*
 * Turns the store's state into a column of episode buttons and turns a tap on one back into a
 * store action. Awake subscribes to two parts of the state; a change in either clears the list and
 * rebuilds it from EpisodesOf, which works out order and openness without touching the scene. Taps
 * go to the store first and then to the landing menu, which does the sliding.
 */
#include "menus/EpisodeSelectionView.h"

#include <algorithm>
#include <map>

#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/text/RichTextLabel.h"
#include "menus/LandingMenuController.h"
#include "services/events/AudioEvents.h"
#include "services/events/EventController.h"
#include "store/actions/EpisodeActions.h"

namespace Vell::UI {

namespace {

// Maps only A to Z, so 'Q' becomes 'q' while digits, punctuation and bytes outside ASCII pass
// through unchanged, whatever the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool EpisodeSelectionView::EpisodeOrder(const std::string& a, const std::string& b) {
    const bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                   [](char x, char y) { return Lower(x) < Lower(y); });
    const bool greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                      [](char x, char y) { return Lower(x) < Lower(y); });
    // Names that differ only in case are neither less nor greater above, so plain comparison
    // settles them: "Intro" comes before "intro" because 'I' is 73 and 'i' is 105. Without this
    // the two would count as equal.
    return less || (!greater && a < b);
}

void EpisodeSelectionView::Awake() {
    if (auto* container = GetWorld().Services().TryGet<Engine::Di::Container>()) {
        if (!_app) _app = container->TryResolve<Store::App>();
    }
    if (!_app || !_app->Store()) {
        Engine::Log::Error("EpisodeSelectionView: the app store is not available");
        return;
    }
    auto& store = *_app->Store();
    // The compared key is a copy of the learner's data, so a change made in place still counts.
    store.AsObservable()
        .Select([](const Store::State& state) { return state.UserData; })
        .DistinctUntilChanged()
        .Subscribe([this](const DataContainers::UserData&) { ShowUnlockedEpisodes(_app->Store()->GetState()); })
        .AddTo(Disposables());
    store.AsObservable()
        .Select([](const Store::State& state) { return state.ContentUpdateStatus.ContentUpdateCompleted; })
        .DistinctUntilChanged()
        .Subscribe([this](bool) { ShowUnlockedEpisodes(_app->Store()->GetState()); })
        .AddTo(Disposables());
    if (store.GetState().EpisodeJustUnlocked) {
        if (auto* bus = Events::EventController::Instance(GetWorld())) bus->Publish(Events::PlayAudioEvent(UnlockSound));
        _app->Dispatch(Actions::ViewedEpisodeUnlockedEventAction());
    }
}

std::vector<std::pair<std::string, bool>> EpisodeSelectionView::EpisodesOf(const Store::State& state) {
    std::vector<std::string> names;
    std::map<std::string, bool> complete;  // every challenge of the episode at exactly 1
    for (const auto& [id, challenge] : state.Challenges) {
        // emplace leaves an existing entry alone, so a false set by an earlier challenge survives,
        // and each episode name enters the list once.
        auto [it, added] = complete.emplace(challenge.EpisodeName(), true);
        if (added) names.push_back(challenge.EpisodeName());
        if (state.UserData.GetLevelProgress(id) != 1.0f) it->second = false;
    }
    std::stable_sort(names.begin(), names.end(), EpisodeOrder);
    std::vector<std::pair<std::string, bool>> episodes;
    // Only the direct predecessor counts. With A complete, B at 0.5 and C untouched, A and B are
    // open and C is closed. The key looked up is already in the map, so the brackets insert
    // nothing.
    for (size_t i = 0; i < names.size(); ++i) episodes.emplace_back(names[i], i == 0 || complete[names[i - 1]]);
    return episodes;
}

void EpisodeSelectionView::ClearScrollView() {
    if (!_scrollViewContent) return;
    for (const auto& child : _scrollViewContent->Children()) GetWorld().Destroy(child.get());
}

void EpisodeSelectionView::ShowUnlockedEpisodes(const Store::State& state) {
    // Without clearing first, each redraw would add a second set of buttons below the old one.
    ClearScrollView();
    for (const auto& [name, open] : EpisodesOf(state)) ShowEpisodeButton(name, open);
}

void EpisodeSelectionView::ShowEpisodeButton(const std::string& episodeName, bool active) {
    if (!_scrollViewContent) return;
    Engine::GameObject* copy = GetWorld().Instantiate(_episodeButtonTemplate.path, _scrollViewContent);
    if (!copy) return;
    copy->SetName(episodeName);
    auto labels = copy->GetComponentsInChildren<Engine::RichTextLabel>(true);
    if (!labels.empty()) labels.front()->SetText(episodeName);
    if (auto* button = copy->GetComponent<Engine::Button>()) {
        if (_landingMenuController) _landingMenuController->HookPressFeedback(*button);
        // The name is captured by value because the caller's string belongs to a temporary list
        // that is gone after the redraw. The listener is tied to the button it serves.
        button->OnClick().AddListener([this, episodeName] { OnEpisodeTapped(episodeName); }).AddTo(button->Disposables());
        if (!active) {
            for (auto* label : labels) label->SetColor(_inactiveButtonColour);
            button->SetInteractable(false);
        }
    }
    copy->SetActive(true);
}

void EpisodeSelectionView::OnEpisodeTapped(const std::string& episodeName) {
    // The selection is dispatched before the slide is requested, so the store already holds the
    // new episode when the challenge list is asked for.
    if (_app) _app->Dispatch(Actions::SelectEpisodeAction(episodeName));
    if (_landingMenuController) _landingMenuController->ShowChallengeView();
    else Engine::Log::Warning("EpisodeSelectionView: no landing menu to show the challenge list");
}

}  // namespace Vell::UI
