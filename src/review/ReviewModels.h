#pragma once
// What one card of a review screen shows, built from what the challenge left
// in the game data manager.
//
// ConversationReviewModels: one model per played line, in order; the line's
// right and wrong word indexes when the game data holds lists for it (lists
// missing for later lines leave those cards uncoloured). No word buttons.
//
// OldReviewModels: one model per line with its English cut at single spaces
// into word buttons; runs of tokens equal to a vocabulary entry's lower-cased
// parts (case-sensitive, in vocabulary order, first match wins) become one
// button, and a button whose text equals an entry's lower-cased English
// carries that entry's Japanese as its gloss (the last equal entry wins).
#include <string>
#include <vector>

#include "content/ContentTypes.h"
#include "content/DialogueData.h"

namespace Vell::UI {

struct WordModel {
    std::string engText;
    std::string jpText;  // empty: no gloss
    std::string engDescription;
    std::string jpDescription;
    float audioLength = 0.1f;
};

struct SentenceModel {
    static constexpr float DefaultFontSize = 16;
    static constexpr const char* DefaultWordButtonType = "TMWordButton";

    bool hasWords = false;  // the older review's cards only
    std::vector<WordModel> words;
    std::vector<std::string> interestingWords;  // the vocabulary, lower-cased
    std::string engText;
    std::string jpText;
    float fontSize = DefaultFontSize;
    std::string wordButtonType = DefaultWordButtonType;
    DataContainers::DialogueData _currentDiaglogueData;
    std::string speaker;
    DataContainers::CharacterEmotion emotion = DataContainers::CharacterEmotion::Neutral;
    std::vector<int> incorrectlySpokenWordIndices;
    std::vector<int> correctlySpokenWordIndices;
};

std::vector<SentenceModel> ConversationReviewModels(const std::vector<DataContainers::DialogueData>& lines,
                                                    const std::vector<std::vector<int>>& incorrect,
                                                    const std::vector<std::vector<int>>& correct,
                                                    const std::vector<DataContainers::DialogueData>& vocabulary);

std::vector<SentenceModel> OldReviewModels(const std::vector<DataContainers::DialogueData>& lines,
                                           const std::vector<DataContainers::DialogueData>& vocabulary);

// The word buttons of one English line (see OldReviewModels).
std::vector<WordModel> SplitIntoWordModels(const std::string& english,
                                           const std::vector<DataContainers::DialogueData>& vocabulary);

// Whether a line's speaker is the learner (ASCII letters compared ignoring case).
bool IsPlayerLine(const std::string& speaker, const std::string& playerName);

// Lower case of ASCII letters only; other bytes (UTF-8 included) stay.
std::string LowerAscii(std::string text);

}  // namespace Vell::UI
