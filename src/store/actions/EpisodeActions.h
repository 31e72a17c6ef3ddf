#pragma once
// Plain actions handled by EpisodeReducers.
#include <string>
#include <utility>

#include "store/Redux.h"

namespace Vell::Actions {

// An episode was chosen in episode selection.
class SelectEpisodeAction : public Redux::IAction {
public:
    explicit SelectEpisodeAction(std::string episodeName) : _episodeName(std::move(episodeName)) {}
    const std::string& EpisodeName() const { return _episodeName; }

private:
    std::string _episodeName;
};

// The last challenge of an episode was completed.
class UnlockNextEpisodeAction : public Redux::IAction {};

// Episode selection has shown the unlock.
class ViewedEpisodeUnlockedEventAction : public Redux::IAction {};

}  // namespace Vell::Actions
