#include "persistence/TutorialUserDataManager.h"

namespace Vell::GameControllers {

// Refills the list, so edits made through the returned reference last until the next call.
std::vector<DataContainers::SkillData>& TutorialUserDataManager::SkillList() {
    _skillList = {DataContainers::SkillData("Introductions", 10)};
    return _skillList;
}

}  // namespace Vell::GameControllers
