#pragma once
// The episode list: one button per episode of the catalogue, in name order.
// The first episode is open; each later one is open only when every
// challenge of the episode before it has progress exactly 1; a closed
// episode's label takes _inactiveButtonColour and its button is not
// tappable. A tap selects the episode (SelectEpisodeAction) and asks the
// landing menu to show the challenge list.
//
// Redrawn with the store's state whenever the learner's data or
// ContentUpdateStatus.ContentUpdateCompleted changes (both fire when it
// wakes). Also when it wakes, after those: if State.EpisodeJustUnlocked is
// set, the unlock sound "Audio/SFX/AudioFX_ID13" plays and
// ViewedEpisodeUnlockedEventAction clears the flag.
//
// Each button's first label shows the episode's name (the name the learner
// and outside programs find it by); a second label, if the template has one,
// shows the arrow.
//
// Scene fields: "_episodeButtonTemplate" (a template: a Button with a Text),
// "_scrollViewContent", "_inactiveButtonColour", "_landingMenuController".
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "store/App.h"

namespace Vell::UI {

class LandingMenuController;

class EpisodeSelectionView : public Engine::Component {
public:
    static constexpr const char* UnlockSound = "Audio/SFX/AudioFX_ID13";

    void ShowUnlockedEpisodes(const Store::State& state);
    void ShowEpisodeButton(const std::string& episodeName, bool active);
    void ClearScrollView();
    // Episode names in list order with whether each is open.
    static std::vector<std::pair<std::string, bool>> EpisodesOf(const Store::State& state);
    // The list's text order: letters compared without case, then as written.
    static bool EpisodeOrder(const std::string& a, const std::string& b);

    Engine::ResourcePath _episodeButtonTemplate;
    Engine::GameObject* _scrollViewContent = nullptr;
    Engine::Color _inactiveButtonColour{0.72f, 0.72f, 0.72f, 1};
    LandingMenuController* _landingMenuController = nullptr;
    Store::App* _app = nullptr;

protected:
    void Awake() override;

private:
    void OnEpisodeTapped(const std::string& episodeName);
};

}  // namespace Vell::UI
