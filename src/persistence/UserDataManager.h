#pragma once
// Keeps "userData.json" in step with the store's user data and serves the
// rest of the app through IUserDataManager.
//
// Saving: Initialize subscribes to the store. The first state is always
// saved (so a first start writes the built-in default at once); after that a
// state is saved when its user data differs in value from the last copy that
// was saved. A dispatch that changes nothing in the user data writes
// nothing. Saves are atomic (temporary file, flush, rename) and put the
// password into the credential store, never into the file. A failed save
// is logged, the progress stays in memory, and every later notification
// tries again until a save succeeds.
//
// Setters change the shared user data in place without dispatching; the
// change reaches the file with the next dispatch of any action. Every
// operation needs the store: before App::Initialize they throw
// std::logic_error ("The app cannot be null", "The app store cannot be null").
// Main thread only.
#include <filesystem>
#include <optional>

#include "persistence/IUserDataManager.h"
#include "engine/di/Interfaces.h"
#include "engine/rx/Subscription.h"
#include "store/App.h"
#include "store/IAssetBundleDownloadManager.h"
#include "store/UserData.h"

namespace Vell::GameControllers {

class UserDataManager : public IUserDataManager, public Engine::Di::IInitializable {
public:
    // The download manager may be null until the content download exists.
    UserDataManager(Store::App* app, Store::IAssetBundleDownloadManager* assetBundleDownloadManager);
    ~UserDataManager() override;

    void Initialize() override;

    DataContainers::UserData& GetUserData();
    // Writes the file now; false (logged) when it could not.
    bool SaveUserData(const DataContainers::UserData& userData);
    // The persistent data folder joined with "userData.json".
    static std::filesystem::path GetSaveDataPath();
    // The file this manager writes (the app's data folder).
    std::filesystem::path SaveDataPath() const;

    // Files written, and saves that failed, since Initialize.
    int SavesWritten() const { return _savesWritten; }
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
    void EnsureValidStore() const;
    DataContainers::UserData& Live() const;
    void OnState(const Store::State& state);

    Store::App* _app;
    Store::IAssetBundleDownloadManager* _assetBundleDownloadManager;
    std::optional<DataContainers::UserData> _lastSaved;  // the user data of the last successful save
    Engine::Rx::Subscription _subscription;
    int _savesWritten = 0;
    int _savesFailed = 0;
};

}  // namespace Vell::GameControllers
