#pragma once
// Plain actions handled by ChallengeReducers.
#include <string>
#include <utility>
#include "store/Challenge.h"
#include "store/State.h"

#include "store/Redux.h"

namespace Vell::Actions {

// One dialogue audio file of a content update is on disk.
class AudioFileDownloadedAction : public Redux::IAction {
public:
    explicit AudioFileDownloadedAction(int totalNumFilesToDownload) : _totalNumFilesToDownload(totalNumFilesToDownload) {}
    int TotalNumFilesToDownload() const { return _totalNumFilesToDownload; }

private:
    int _totalNumFilesToDownload;
};

// The conversation of the challenge being played, adapted to its difficulty.
class BeginConversationAction : public Redux::IAction {
public:
    explicit BeginConversationAction(DataContainers::RuntimeConversation conversation) : _conversation(std::move(conversation)) {}
    const DataContainers::RuntimeConversation& Conversation() const { return _conversation; }

private:
    DataContainers::RuntimeConversation _conversation;
};

// One downloaded challenge package is on disk.
class ChallengeDownloadedAction : public Redux::IAction {
public:
    ChallengeDownloadedAction(DataContainers::Challenge challenge, int totalNumFilesToDownload) : _challenge(std::move(challenge)), _totalNumFilesToDownload(totalNumFilesToDownload) {}
    const DataContainers::Challenge& Challenge() const { return _challenge; }
    int TotalNumFilesToDownload() const { return _totalNumFilesToDownload; }

private:
    DataContainers::Challenge _challenge;
    int _totalNumFilesToDownload;
};

// The challenge list has shown its unlock animation.
class ResetChallengeViewAnimationStatesAction : public Redux::IAction {};

// The challenge chosen to play and its difficulty index.
class SetCurrentChallengeAction : public Redux::IAction {
public:
    SetCurrentChallengeAction(int challengeId, int difficultyLevel) : _challengeId(challengeId), _difficultyLevel(difficultyLevel) {}
    int ChallengeId() const { return _challengeId; }
    int DifficultyLevel() const { return _difficultyLevel; }

private:
    int _challengeId;
    int _difficultyLevel;
};

// A completion unlocked this challenge.
class UnlockNextChallengeAction : public Redux::IAction {
public:
    explicit UnlockNextChallengeAction(int challengeId) : _challengeId(challengeId) {}
    int ChallengeId() const { return _challengeId; }

private:
    int _challengeId;
};

}  // namespace Vell::Actions
