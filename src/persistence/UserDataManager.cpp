#include "persistence/UserDataManager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/storage/Resources.h"
#include "store/UserDataFile.h"
#include "store/actions/UserDataActions.h"
#include "store/thunks/UserDataActionCreators.h"

namespace Vell::GameControllers {

using DataContainers::UserData;
using Engine::Log;

UserDataManager::UserDataManager(Store::App* app, Store::IAssetBundleDownloadManager* assetBundleDownloadManager)
    : _app(app), _assetBundleDownloadManager(assetBundleDownloadManager) {}

UserDataManager::~UserDataManager() = default;

void UserDataManager::EnsureValidStore() const {
    if (!_app) throw std::logic_error("The app cannot be null");
    if (!_app->Store()) throw std::logic_error("The app store cannot be null");
}

UserData& UserDataManager::Live() const {
    EnsureValidStore();
    // The user data setters write outside a dispatch; saved with the next one.
    return _app->Store()->MutableStateForDirectWrite().UserData;
}

void UserDataManager::Initialize() {
    EnsureValidStore();
    if (!_subscription.IsDisposed()) return;
    _subscription = _app->Store()->Subscribe([this](const Store::State& state) { OnState(state); });
}

void UserDataManager::OnState(const Store::State& state) {
    // Compared before copying: a dispatch that changes nothing costs one comparison.
    if (_lastSaved && *_lastSaved == state.UserData) return;
    UserData snapshot = state.UserData;  // a deep copy: every member is a value
    if (SaveUserData(state.UserData)) {
        _lastSaved = std::move(snapshot);
    } else {
        Log::Warning("User data kept in memory; the next change tries to save it again");
    }
}

UserData& UserDataManager::GetUserData() { return Live(); }

std::filesystem::path UserDataManager::GetSaveDataPath() { return Store::UserDataPath(Engine::DataFolder::Path()); }

std::filesystem::path UserDataManager::SaveDataPath() const {
    EnsureValidStore();
    return _app->UserDataPath();
}

bool UserDataManager::SaveUserData(const UserData& userData) {
    EnsureValidStore();
    if (Store::SaveUserDataFile(_app->UserDataPath(), userData, _app->Credentials())) {
        ++_savesWritten;
        return true;
    }
    ++_savesFailed;
    return false;
}

std::optional<std::string> UserDataManager::MostRecentlyCompletedChallenge() const {
    return Live().MostRecentlyCompletedChallenge;
}
void UserDataManager::SetMostRecentlyCompletedChallenge(std::optional<std::string> levelId) {
    Live().MostRecentlyCompletedChallenge = std::move(levelId);
}
std::vector<DataContainers::SkillData>& UserDataManager::SkillList() { return Live().SkillData; }
void UserDataManager::SetSkillList(std::vector<DataContainers::SkillData> skills) { Live().SkillData = std::move(skills); }
std::vector<DataContainers::VocabData>& UserDataManager::VocabList() { return Live().VocabData; }
void UserDataManager::SetVocabList(std::vector<DataContainers::VocabData> vocabulary) {
    Live().VocabData = std::move(vocabulary);
}
DataContainers::MeetingStatus UserDataManager::EP_ChallengeStatus() const { return Live().MeetingStatus; }
void UserDataManager::SetEP_ChallengeStatus(DataContainers::MeetingStatus status) { Live().MeetingStatus = status; }
bool UserDataManager::HasViewedTutorial() const { return Live().HasViewedTutorial; }
void UserDataManager::SetHasViewedTutorial(bool viewed) { Live().HasViewedTutorial = viewed; }
DataContainers::TargetTOEICLevel UserDataManager::targetTOEICLevel() const { return Live().TargetTOEICLevel; }
void UserDataManager::SettargetTOEICLevel(DataContainers::TargetTOEICLevel level) { Live().TargetTOEICLevel = level; }

void UserDataManager::addDataToVocabLearnedList(const std::vector<DataContainers::DialogueData>& newVocabLearnedList) {
    EnsureValidStore();
    for (const auto& line : newVocabLearnedList) _app->Dispatch(Actions::AddVocabLearned(line));
}

void UserDataManager::AddNewSkills(const std::vector<std::string>& skillLearned) {
    EnsureValidStore();
    for (const auto& skill : skillLearned) _app->Dispatch(Actions::UserDataActionCreators::CreateAddSkillAction(skill));
}

void UserDataManager::SetChallengeRewardViewedForChallenge(int levelId, int difficultyLevel) {
    EnsureValidStore();
    _app->Dispatch(Actions::SetChallengeRewardViewedForChallenge(levelId, difficultyLevel));
}

bool UserDataManager::HasSeenLevelUnlockedAnimation(int levelId, int difficultyLevel) {
    const auto index = static_cast<std::size_t>(std::clamp(difficultyLevel, 0, 1));
    const std::vector<bool>* flags = Live().ChallengeRewardsViewed.Find(levelId);
    return flags && flags->size() > index && (*flags)[index];
}

}  // namespace Vell::GameControllers
