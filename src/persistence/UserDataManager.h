#pragma once
// Keeps "userData.json" in step with the store's user data and serves the
// rest of the app through IUserDataManager.
//
// Saving: Initialize subscribes to the store. The first state is always
// saved (so a first start writes the built-in default at once); after that a
// state is saved when its user data differs in value from the last copy that
// was saved. A dispatch that changes nothing in the user data writes
// nothing. The password goes into the credential store on the main thread,
// never into the file.
//
// Writing happens off the frame: the dispatching frame only compares and
// takes an immutable copy; a background writer (Engine::BackgroundFileWriter)
// turns the copy into text and replaces the file atomically (temporary file,
// flush, fsync, rename), in order, a burst of changes coalesced into the
// latest. Flush points, where the caller waits until the pending write is on
// disk: Flush(), SaveUserData, a scene change in the world (its scene-loaded
// notice) and the manager's destruction (the app quitting).
//
// A failed write is reported back on the main thread (through the world's
// message queue, or at the next notification or Flush): it is logged, the
// progress stays in memory, and the next notification tries again until a
// save succeeds.
//
// Setters change the shared user data in place without dispatching; the
// change reaches the file with the next dispatch of any action. Every
// operation needs the store: before App::Initialize they throw
// std::logic_error ("The app cannot be null", "The app store cannot be null").
// Main thread only. The world, when given, must outlive the manager.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "persistence/IUserDataManager.h"
#include "engine/di/Interfaces.h"
#include "engine/rx/Subscription.h"
#include "engine/storage/BackgroundFileWriter.h"
#include "store/App.h"
#include "store/IAssetBundleDownloadManager.h"
#include "store/UserData.h"

namespace Vell::Engine {
class World;
}

namespace Vell::GameControllers {

class UserDataManager : public IUserDataManager, public Engine::Di::IInitializable {
public:
    // The download manager may be null until the content download exists.
    // The world (may be null: no scene-change flush, reports delivered at the
    // next notification or Flush) carries the failure reports and the
    // scene-change flush.
    UserDataManager(Store::App* app, Store::IAssetBundleDownloadManager* assetBundleDownloadManager,
                    Engine::World* world = nullptr);
    // Flushes: the last change is on disk before the manager goes.
    ~UserDataManager() override;
    UserDataManager(const UserDataManager&) = delete;
    UserDataManager& operator=(const UserDataManager&) = delete;

    void Initialize() override;

    DataContainers::UserData& GetUserData();
    // Writes the file now (after any save still pending) and waits for it;
    // false (logged) when it could not.
    bool SaveUserData(const DataContainers::UserData& userData);
    // Waits until every save queued so far is on disk (or has failed), then
    // handles the failure reports. Does nothing before Initialize.
    void Flush();
    // The persistent data folder joined with "userData.json".
    static std::filesystem::path GetSaveDataPath();
    // The file this manager writes (the app's data folder).
    std::filesystem::path SaveDataPath() const;

    // Files written since Initialize (by the writer, so only certain after
    // Flush), and failed saves whose reports have been handled.
    int SavesWritten() const { return _writer ? _writer->FilesWritten() : 0; }
    int SavesFailed() const { return _savesFailed; }

    std::optional<std::string> MostRecentlyCompletedChallenge() const override;
    void SetMostRecentlyCompletedChallenge(std::optional<std::string> levelId) override;
    std::vector<DataContainers::SkillData>& SkillList() override;
    void SetSkillList(std::vector<DataContainers::SkillData> skills) override;
    std::vector<DataContainers::VocabData>& VocabList() override;
    void SetVocabList(std::vector<DataContainers::VocabData> vocabulary) override;
    DataContainers::MeetingStatus EP_ChallengeStatus() const override;
    void SetEP_ChallengeStatus(DataContainers::MeetingStatus status) override;
    bool HasViewedTutorial() const override;
    void SetHasViewedTutorial(bool viewed) override;
    DataContainers::TargetTOEICLevel targetTOEICLevel() const override;
    void SettargetTOEICLevel(DataContainers::TargetTOEICLevel level) override;

    void addDataToVocabLearnedList(const std::vector<DataContainers::DialogueData>& newVocabLearnedList) override;
    void AddNewSkills(const std::vector<std::string>& skillLearned) override;
    void SetChallengeRewardViewedForChallenge(int levelId, int difficultyLevel) override;
    bool HasSeenLevelUnlockedAnimation(int levelId, int difficultyLevel) override;

private:
    using Snapshot = std::shared_ptr<const DataContainers::UserData>;
    // Failure reports from the writer thread, taken on the main thread.
    struct Reports {
        std::mutex mutex;
        std::vector<Engine::BackgroundFileWriter::Outcome> failed;
        UserDataManager* owner = nullptr;
    };

    void EnsureValidStore() const;
    DataContainers::UserData& Live() const;
    void OnState(const Store::State& state);
    std::uint64_t Queue(Snapshot snapshot);
    void HandleReports();
    void HookSceneChanges();
    void UnhookSceneChanges();

    Store::App* _app;
    Store::IAssetBundleDownloadManager* _assetBundleDownloadManager;
    Engine::World* _world;
    Snapshot _lastQueued;  // the user data of the last save queued; null: save the next state
    std::uint64_t _lastTicket = 0;
    std::shared_ptr<Reports> _reports = std::make_shared<Reports>();
    int _sceneListener = 0;
    int _savesFailed = 0;
    std::unique_ptr<Engine::BackgroundFileWriter> _writer;  // after _reports: its thread reports into them
    Engine::Rx::Subscription _subscription;
};

}  // namespace Vell::GameControllers
