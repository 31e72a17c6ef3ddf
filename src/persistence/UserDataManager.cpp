/*
 * Saves copies of the store's user data through a background writer and answers progress queries
 * from the live state. A store notification runs OnState, which compares the user data with
 * _lastQueued and hands a changed copy to Queue. Failures come back from the writer thread through
 * the mutex-guarded Reports; HandleReports takes them on the main thread and clears _lastQueued to
 * cause a retry. Getters and setters work on the live data directly, while vocabulary, skills and
 * viewed rewards are recorded by dispatching actions. Automatic saving starts with Initialize.
 */
#include "persistence/UserDataManager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/storage/Resources.h"
#include "store/UserDataFile.h"
#include "store/actions/UserDataActions.h"
#include "store/thunks/UserDataActionCreators.h"

namespace Vell::GameControllers {

using DataContainers::UserData;
using Engine::Log;

UserDataManager::UserDataManager(Store::App* app, Store::IAssetBundleDownloadManager* assetBundleDownloadManager,
                                 Engine::World* world)
    : _app(app), _assetBundleDownloadManager(assetBundleDownloadManager), _world(world) {
    _reports->owner = this;
}

// The order matters. The subscription ends first, so no further state is queued; Flush then waits
// for the pending write while its reports can still be handled. The owner is cleared last, under
// the mutex that a posted message also takes to read it.
UserDataManager::~UserDataManager() {
    _subscription.Dispose();
    UnhookSceneChanges();
    Flush();
    std::lock_guard lock(_reports->mutex);
    _reports->owner = nullptr;  // a report message still queued in the world finds no one
}

// The one place that ties saving to the world's scene changes.
void UserDataManager::HookSceneChanges() {
    // A listener id of 0 stands for "not hooked", so a repeated call adds no second listener.
    if (!_world || _sceneListener != 0) return;
    _sceneListener = _world->AddSceneLoadedListener([this](const std::string&, int) { Flush(); });
}

void UserDataManager::UnhookSceneChanges() {
    if (_world && _sceneListener != 0) _world->RemoveSceneLoadedListener(_sceneListener);
    _sceneListener = 0;
}

void UserDataManager::EnsureValidStore() const {
    if (!_app) throw std::logic_error("The app cannot be null");
    if (!_app->Store()) throw std::logic_error("The app store cannot be null");
}

UserData& UserDataManager::Live() const {
    EnsureValidStore();
    return _app->Store()->GetState().UserData;
}

void UserDataManager::Initialize() {
    EnsureValidStore();
    if (!_subscription.IsDisposed()) return;
    // The writer has to exist before Subscribe below, because OnState submits to it through Queue.
    // Its callback captures the shared Reports instead of this, so the writer thread does not
    // touch the manager itself.
    if (!_writer) {
        // Runs on the writer thread: it only hands the outcome over.
        auto finished = [reports = _reports, world = _world](const Engine::BackgroundFileWriter::Outcome& outcome) {
            if (outcome.ok) return;
            {
                std::lock_guard lock(reports->mutex);
                reports->failed.push_back(outcome);
            }
            if (!world) return;
            // The message holds a weak pointer, so waiting in the world's queue does not keep the
            // reports alive after the manager and its writer are gone.
            world->Messages().Post([weak = std::weak_ptr<Reports>(reports)] {
                auto alive = weak.lock();
                if (!alive) return;
                UserDataManager* owner = nullptr;
                {
                    std::lock_guard lock(alive->mutex);
                    owner = alive->owner;
                }
                // Called after the lock above is released: HandleReports locks the same mutex, and
                // std::mutex is not recursive.
                if (owner) owner->HandleReports();
            });
        };
        _writer = std::make_unique<Engine::BackgroundFileWriter>(_app->UserDataPath(), std::move(finished),
                                                                 Store::WriteUserDataText);
    }
    HookSceneChanges();
    _subscription = _app->Store()->Subscribe([this](const Store::State& state) { OnState(state); });
}

void UserDataManager::OnState(const Store::State& state) {
    // Goes before the comparison: a failure of the latest save resets _lastQueued, so this state
    // is queued again even if its user data has not changed.
    HandleReports();
    // Compared before copying: a dispatch that changes nothing costs one comparison.
    if (_lastQueued && *_lastQueued == state.UserData) return;
    Queue(std::make_shared<const UserData>(state.UserData));  // a deep copy: every member is a value
}

std::uint64_t UserDataManager::Queue(Snapshot snapshot) {
    Store::StorePassword(*snapshot, _app->Credentials());
    _lastQueued = snapshot;
    // The lambda shares ownership of the immutable copy, so the writer can build the text later
    // while the main thread goes on changing the live data.
    _lastTicket = _writer->Submit([snapshot] { return Store::UserDataFileText(*snapshot); });
    return _lastTicket;
}

void UserDataManager::HandleReports() {
    std::vector<Engine::BackgroundFileWriter::Outcome> failed;
    {
        std::lock_guard lock(_reports->mutex);
        // Taking the whole list by swap keeps the lock short, and the writer thread need not wait
        // for the logging below.
        failed.swap(_reports->failed);
    }
    for (const auto& outcome : failed) {
        ++_savesFailed;
        Log::Error("User data not saved: " + outcome.error);
        // A newer save already queued tries again by itself.
        if (outcome.ticket == _lastTicket) {
            _lastQueued.reset();
            Log::Warning("User data kept in memory; the next change tries to save it again");
        }
    }
}

void UserDataManager::Flush() {
    if (!_writer) return;
    _writer->Flush();
    HandleReports();
}

UserData& UserDataManager::GetUserData() { return Live(); }

std::filesystem::path UserDataManager::GetSaveDataPath() { return Store::UserDataPath(Engine::DataFolder::Path()); }

std::filesystem::path UserDataManager::SaveDataPath() const {
    EnsureValidStore();
    return _app->UserDataPath();
}

bool UserDataManager::SaveUserData(const UserData& userData) {
    EnsureValidStore();
    // Before Initialize there is no writer, so the file is written directly on the calling thread.
    if (!_writer) return Store::SaveUserDataFile(_app->UserDataPath(), userData, _app->Credentials());
    // Skips OnState's comparison, so unchanged data is written as well. The copy also becomes
    // _lastQueued, the value the next notification is compared with.
    const bool saved = _writer->WaitFor(Queue(std::make_shared<const UserData>(userData)));
    HandleReports();
    return saved;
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
    // One dispatch per line, so OnState may queue a save for each line that changes the user data.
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
    // A difficulty of 5 becomes index 1 and -3 becomes 0. A level without an entry, or with too
    // few flags, counts as not seen.
    const auto index = static_cast<std::size_t>(std::clamp(difficultyLevel, 0, 1));
    const std::vector<bool>* flags = Live().ChallengeRewardsViewed.Find(levelId);
    return flags && flags->size() > index && (*flags)[index];
}

}  // namespace Vell::GameControllers
