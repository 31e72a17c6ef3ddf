#pragma once
// The seven area reducers. Each Reduce tests the action's class, changes the
// given state in place for the classes it handles and returns the same
// object; a null action or one of another class leaves the state untouched.
// All run on the main thread.
#include <cstdint>
#include <memory>

#include "backend/IBackendClient.h"
#include "store/IAssetBundleDownloadManager.h"
#include "store/Redux.h"
#include "store/State.h"

namespace Vell::Reducers {

using Store::State;

class LoginReducers {
public:
    State& Reduce(State& state, const Redux::IAction* action);
};

// Holds the backend client (for the progress query) and the download manager
// (for the three content actions); both may be missing, and the actions that
// need them then log a warning and change nothing.
class SettingsReducers {
public:
    explicit SettingsReducers(Backend::IBackendClient* backend = nullptr,
                              Store::IAssetBundleDownloadManager* downloadManager = nullptr)
        : _backend(backend), _downloadManager(downloadManager) {}
    ~SettingsReducers() { CancelPendingReplies(); }
    SettingsReducers(const SettingsReducers&) = delete;
    SettingsReducers& operator=(const SettingsReducers&) = delete;

    State& Reduce(State& state, const Redux::IAction* action);

    void SetBackend(Backend::IBackendClient* backend) { _backend = backend; }
    void SetDownloadManager(Store::IAssetBundleDownloadManager* manager) { _downloadManager = manager; }
    Store::IAssetBundleDownloadManager* DownloadManager() const { return _downloadManager; }

    // The key found by the last progress query (0 until one answered).
    std::int32_t LastCompletedChallengeKey() const { return lastCompletedChallengeKey; }

    // Replies to progress queries sent so far will change nothing: for the
    // owner of the state to call before the state goes away.
    void CancelPendingReplies() { _replyToken = std::make_shared<char>(); }
    // Where a progress reply writes, outside any dispatch: the store's
    // MutableStateForDirectWrite (set by App). Unset, the reply writes into
    // the state object the query was reduced in (reducers used without a store).
    void SetDirectWriteRoute(std::function<State&()> route) { _directWrite = std::move(route); }

private:
    void SendProgressQuery(State& state);
    void OnProgressQueryReply(State& state, const Backend::LogEventReply& reply);
    State& RestoreProgressToLastCompletedChallenge(State& state, std::int32_t lastCompletedChallengeKey);

    Backend::IBackendClient* _backend;
    Store::IAssetBundleDownloadManager* _downloadManager;
    std::int32_t lastCompletedChallengeKey = 0;
    std::shared_ptr<char> _replyToken = std::make_shared<char>();
    std::function<State&()> _directWrite;
};

class UserDataReducers {
public:
    State& Reduce(State& state, const Redux::IAction* action);
};

class ChallengeReducers {
public:
    State& Reduce(State& state, const Redux::IAction* action);

private:
    State& UpdatePercentComplete(State& state, int totalNumFilesToDownload);
};

class EpisodeReducers {
public:
    State& Reduce(State& state, const Redux::IAction* action);
};

class AnalyticsReducers {
public:
    State& Reduce(State& state, const Redux::IAction* action);
};

class NavigationReducers {
public:
    State& Reduce(State& state, const Redux::IAction* action);
};

}  // namespace Vell::Reducers
