/*
 * Draws the challenges of the selected episode and plays a sequence of animations over them. A
 * store subscription made in Awake calls Redraw, which empties the list, builds one entry per
 * challenge and collects steps in _actionQueue. RunQueue then awaits those steps one after
 * another, either at once or from OnEnable if the view was inactive while drawing. Taps and the
 * end of the sequence go back to the store as dispatched actions. Since entries can be destroyed
 * while a sequence is under way, Redraw stops the old task before it clears the list.
 */
#include "menus/ChallengeSelectionView.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "content/utilities/ScrollRectExtensions.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/log/Log.h"
#include "engine/tween/Tween.h"
#include "menus/LandingMenuController.h"
#include "navigation/ChallengeButtonFactory.h"
#include "store/actions/ChallengeActions.h"
#include "store/thunks/ChallengeActionCreators.h"

namespace Vell::UI {

using DataContainers::Challenge;

namespace {

bool Approximately(float a, float b) {
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                                     8 * std::numeric_limits<float>::denorm_min());
    return std::fabs(a - b) < tolerance;
}

}  // namespace

void ChallengeSelectionView::Awake() {
    if (auto* container = GetWorld().Services().TryGet<Engine::Di::Container>()) {
        if (!_app) _app = container->TryResolve<Store::App>();
        if (!_challengeButtonFactory) {
            // The factory is set even when no template source was resolved; its Create then logs
            // the error and returns null.
            _challengeButtonFactory.emplace(container->TryResolve<GameControllers::ChallengeButtonFactory>());
        }
    }
    if (!_app || !_app->Store()) {
        Engine::Log::Error("ChallengeSelectionView: the app store is not available");
        return;
    }
    // No selection is mapped to an empty name, and repeats are dropped before empty names are.
    // Selecting A, then nothing, then A again therefore draws twice; with the two filters swapped,
    // the second A would be lost as a repeat.
    _app->Store()
        ->AsObservable()
        .Select([](const Store::State& state) { return state.SelectedEpisode.value_or(std::string()); })
        .DistinctUntilChanged()
        .Where([](const std::string& episode) { return !episode.empty(); })
        .Subscribe([this](const std::string&) { Redraw(_app->Store()->GetState()); })
        .AddTo(Disposables());
}

void ChallengeSelectionView::SetHeaderText(const std::string& episodeName) {
    if (!_headerText) {
        Engine::Log::Warning("_headerText has not been assigned");
        return;
    }
    std::string upper = episodeName;
    // Only the ASCII letters a to z are raised; other bytes, such as those of accented UTF-8
    // letters, pass unchanged.
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    _headerText->SetText(upper);
    _headerText->Owner().SetActive(true);
}

Engine::ScrollRect* ChallengeSelectionView::ScrollView() const {
    return _scrollViewContent ? _scrollViewContent->GetComponentInParent<Engine::ScrollRect>() : nullptr;
}

void ChallengeSelectionView::ClearScrollView() {
    if (!_scrollViewContent) return;
    for (const auto& child : _scrollViewContent->Children()) GetWorld().Destroy(child.get());
}

void ChallengeSelectionView::PrepareScrollView() {
    ClearScrollView();
    if (!_scrollViewContent) return;
    // The height starts at zero because CreateChallengeButton adds each entry's height and the
    // spacing: two buttons of 100 with a spacing of 24 end at 248.
    _scrollViewContent->Rect().sizeDelta = {ContentWidth, 0};
    if (Engine::ScrollRect* scroll = ScrollView()) scroll->SetNormalizedPosition({0, 1});
}

std::vector<const Challenge*> ChallengeSelectionView::GetChallengesForEpisode(const Store::ChallengeTable& challenges,
                                                                              const std::string& episode) {
    // The pointers lead into the given table and are valid only while it lives unchanged. Its
    // iteration order becomes the list order, which also decides which challenge counts as the
    // previous one in Redraw.
    std::vector<const Challenge*> found;
    for (const auto& [id, challenge] : challenges) {
        if (challenge.EpisodeName() == episode) found.push_back(&challenge);
    }
    return found;
}

bool ChallengeSelectionView::IsChallengeComplete(const Store::State& state, const Challenge& challenge) {
    return Approximately(state.UserData.GetLevelProgress(challenge.Id()), 1.0f);
}

std::vector<ChallengeButtonItem*> ChallengeSelectionView::Entries() const {
    std::vector<ChallengeButtonItem*> entries;
    if (!_scrollViewContent) return entries;
    for (const auto& container : _scrollViewContent->Children()) {
        // Children from an earlier drawing can still hang under the content after ClearScrollView
        // has asked for their destruction.
        if (container->IsDestroyRequested()) continue;
        if (auto* item = container->GetComponentInChildren<ChallengeButtonItem>(true)) entries.push_back(item);
    }
    return entries;
}

Engine::GameObject* ChallengeSelectionView::CreateChallengeButton(const Challenge& challenge) {
    if (!_scrollViewContent || !_challengeButtonFactory) return nullptr;
    Engine::GameObject& container = GetWorld().CreateObject("AnimationContainer", _scrollViewContent);
    // Point anchors: the list's layout places the container and keeps its size.
    container.Rect().anchorMin = {0, 0};
    container.Rect().anchorMax = {0, 0};
    ChallengeButtonItem* item = _challengeButtonFactory->Create();
    // The container stays in the list without a button; Redraw finds no item in it and goes on to
    // the next challenge.
    if (!item) return &container;
    item->SetChallengeDetails(challenge);
    Engine::GameObject& button = item->Owner();
    button.SetName(challenge.ChallengeName());  // found by outside programs under the challenge's name
    button.SetParent(&container);
    button.SetActive(true);
    const float height = button.Rect().sizeDelta.y;
    container.Rect().sizeDelta = {ContentWidth, height};
    _scrollViewContent->Rect().sizeDelta.y += height + _spacing;
    if (Engine::Button* tap = item->GetButton()) {
        tap->SetInteractable(true);
        if (auto* menu = LandingMenuController::Find(GetWorld())) menu->HookPressFeedback(*tap);
        // Copied because the listener can outlive the state that the reference points into.
        const Challenge picked = challenge;
        tap->OnClick()
            .AddListener([this, picked] {
                if (_app) _app->Dispatch(Actions::ChallengeActionCreators::CreateLoadChallengeAction(picked));
            })
            .AddTo(item->Disposables());
    }
    return &container;
}

void ChallengeSelectionView::Redraw(const Store::State& s) {
    _actionQueue.clear();
    // Stopped before PrepareScrollView destroys the old entries, since queued steps hold plain
    // pointers to them.
    _queueTask.Stop();
    _queuePending = false;
    const std::string episode = s.SelectedEpisode.value_or(std::string());
    SetHeaderText(episode);
    PrepareScrollView();
    // This step must come first: the scroll step below is inserted at begin() + 1, which needs one
    // element to be there.
    _actionQueue.push_back([this] { return Wait(1.0); });

    const auto challenges = GetChallengesForEpisode(s.Challenges, episode);
    for (size_t i = 0; i < challenges.size(); ++i) {
        const Challenge& challenge = *challenges[i];
        // With the first challenge complete and the second at 0.5, the first two are open and the
        // third is locked.
        const bool open = i == 0 || IsChallengeComplete(s, *challenges[i - 1]);
        Engine::GameObject* container = CreateChallengeButton(challenge);
        ChallengeButtonItem* item = container ? container->GetComponentInChildren<ChallengeButtonItem>(true) : nullptr;
        if (!item) continue;
        if (!open) {
            // Not open yet: shown greyed and locked, after the open ones.
            item->SetProgress(0);
            item->SetLocked(true);
            continue;
        }
        const float progress = s.UserData.GetLevelProgress(challenge.Id());
        // One level's share of the bar, 0.25 for four levels. The lower limit of 1 keeps a
        // challenge without levels from dividing by zero.
        const float increment = 1.0f / static_cast<float>(std::max(1, challenge.DifficultyLevels()));
        item->SetProgress(progress);
        if (challenge.Id() == s.SelectedChallenge && s.LastChallengeCompletedSuccesfully) {
            // Set back by one level now, so that the bar does not show the new value during the
            // steps that run before its animation.
            item->SetProgress(progress - increment);
            // The entry may be gone when its step comes up. The step then returns an empty task,
            // so RunQueue still has something to await.
            Engine::Weak<ChallengeButtonItem> weak(item);
            _actionQueue.push_back([weak, progress, increment]() -> Engine::Task {
                if (ChallengeButtonItem* live = weak.Get()) return live->AnimateProgressBar(progress, increment);
                return [] () -> Engine::Task { co_return; }();
            });
        }
        if (IsChallengeComplete(s, challenge)) item->StrikeThrough();
        if (i > 0 && challenge.Id() == s.ChallengeIdJustUnlocked) {
            Engine::GameObject* button = &item->Owner();
            const float containerWidth = container->Rect().sizeDelta.x;
            // A container 750 wide and a button 500 wide give -625. If both are centred, the
            // button's right edge then touches the container's left edge, and SlideIn brings it
            // back to 0.
            button->Rect().anchoredPosition.x = -(containerWidth + button->Rect().sizeDelta.x) / 2;
            _actionQueue.push_back([this, button] { return SlideIn(button); });
        }
        if (challenge.Id() == s.SelectedChallenge) {
            // Placed straight after the wait, ahead of a bar or slide step queued above, so that
            // the entry is scrolled to before it animates.
            _actionQueue.insert(_actionQueue.begin() + 1, [this, container] { return ScrollToChallenge(container); });
        }
    }
    // Dispatched last, after the flags read above have been played. A sequence stopped by a new
    // Redraw does not get this far and dispatches no reset.
    _actionQueue.push_back([this]() -> Engine::Task {
        if (_app) _app->Dispatch(Actions::ResetChallengeViewAnimationStatesAction());
        co_return;
    });
    // A list drawn while its panel is off (inactive) plays its sequence when the panel comes on.
    _queuePending = !Owner().ActiveInHierarchy();
    if (!_queuePending) _queueTask = StartTask(RunQueue(_actionQueue), "ChallengeViewSequence");
}

void ChallengeSelectionView::OnEnable() {
    if (!_queuePending) return;
    // Cleared so that switching the panel off and on again does not replay the sequence.
    _queuePending = false;
    _queueTask = StartTask(RunQueue(_actionQueue), "ChallengeViewSequence");
}

// The steps are taken by value so that the coroutine owns them. Redraw may clear _actionQueue
// during a run, and a step written as a coroutine lambda reads its captures from the closure,
// which must outlive the awaited task.
Engine::Task ChallengeSelectionView::RunQueue(std::vector<Step> steps) {
    for (Step& step : steps) co_await step();
}

Engine::Task ChallengeSelectionView::Wait(double seconds) { co_await Engine::WaitForSeconds{seconds}; }

Engine::Task ChallengeSelectionView::ScrollToChallenge(Engine::GameObject* entry) {
    Engine::ScrollRect* scroll = ScrollView();
    // Without a scroll view this step ends at once and the sequence goes on.
    if (!scroll || !entry) co_return;
    Engine::TaskHandle scrolling = ScrollRectExtensions::ScrollToItem(*scroll, *entry, 1.0f);
    co_await scrolling;
}

Engine::Task ChallengeSelectionView::SlideIn(Engine::GameObject* button) {
    // The button can be destroyed between frames, so it is looked up again after each wait, before
    // its position is written.
    Engine::Weak<Engine::GameObject> target(button);
    const float from = button->Rect().anchoredPosition.x;
    Engine::Tween ease(from, 0, 1.0f, Engine::EaseType::CubicOut);
    while (ease.IsRunning()) {
        co_await Engine::NextFrame{};
        const float x = ease.Advance(GetWorld().Clock().DeltaTime());
        Engine::GameObject* live = target.Get();
        if (!live) co_return;
        live->Rect().anchoredPosition = {x, 0};
    }
}

}  // namespace Vell::UI
