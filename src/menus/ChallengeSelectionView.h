#pragma once
// The challenge list of the selected episode.
//
// Redrawn when State.SelectedEpisode changes to a new non-empty name, and
// once when it wakes if one is selected already (the store replays its
// state): the open challenges in catalogue order, each with its progress
// (complete ones greyed and still tappable), then the challenges not open
// yet, greyed and not tappable. A challenge is open when it is the first of
// its episode or the one before it is complete. A tap dispatches the
// load-challenge thunk.
//
// Coming back after a challenge, a queue of steps plays once, in order:
// wait one second; scroll to the selected challenge; animate its bar by the
// level just passed (when LastChallengeCompletedSuccesfully); slide in the
// challenge just unlocked (ChallengeIdJustUnlocked) from the left; dispatch
// ResetChallengeViewAnimationStatesAction. A redraw abandons the rest of a
// running queue; a list drawn while inactive starts its queue when enabled.
//
// Scene fields: "_scrollViewContent" (the list's "Viewport/Content", under a
// ScrollRect, with a VerticalLayoutGroup), "_headerText" (a Text), "_spacing" (the content layout's spacing).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/text/RichTextLabel.h"
#include "menus/ChallengeButtonItem.h"
#include "store/App.h"

namespace Vell::Store {
class App;
}

namespace Vell::UI {

class ChallengeSelectionView : public Engine::Component {
public:
    static constexpr float ContentWidth = 750;

    void SetHeaderText(const std::string& episodeName);
    void PrepareScrollView();
    void ClearScrollView();
    // An "AnimationContainer" under the content holding a new button for the challenge.
    Engine::GameObject* CreateChallengeButton(const DataContainers::Challenge& challenge);
    static std::vector<const DataContainers::Challenge*> GetChallengesForEpisode(const Store::ChallengeTable& challenges,
                                                                                  const std::string& episode);
    static bool IsChallengeComplete(const Store::State& state, const DataContainers::Challenge& challenge);

    // The entries in list order (buttons of the current drawing).
    std::vector<ChallengeButtonItem*> Entries() const;
    bool IsSequenceRunning() const { return _queueTask.IsRunning(); }

    Engine::GameObject* _scrollViewContent = nullptr;
    Engine::RichTextLabel* _headerText = nullptr;
    float _spacing = 24;  // the content layout's spacing
    Store::App* _app = nullptr;
    std::optional<ChallengeButtonItem::Factory> _challengeButtonFactory;

protected:
    void Awake() override;
    void OnEnable() override;

private:
    using Step = std::function<Engine::Task()>;
    void Redraw(const Store::State& state);
    Engine::Task RunQueue(std::vector<Step> steps);
    Engine::Task ScrollToChallenge(Engine::GameObject* entry);
    Engine::Task SlideIn(Engine::GameObject* button);
    Engine::Task Wait(double seconds);
    Engine::ScrollRect* ScrollView() const;

    std::vector<Step> _actionQueue;
    Engine::TaskHandle _queueTask;
    bool _queuePending = false;  // drawn while inactive: the queue starts when enabled
};

}  // namespace Vell::UI
