#pragma once
// The content of one speaking challenge.
#include <string>
#include <vector>

#include "content/DialogueData.h"
#include "content/Question.h"

namespace Vell::DataContainers {

class Conversation {
public:
    // One blank-word list of one difficulty level (serialised as {"_words": [...]}).
    struct StringArray {
        std::vector<std::string> _words;
        friend bool operator==(const StringArray&, const StringArray&) = default;
    };

    std::vector<DialogueData> Dialogue;                 // _dialouges: lines in playing order
    std::vector<Question> VocabTestQuestions;           // _vocabTestQuestions
    std::vector<TOEICQuestion> ToeicLRQuestions;        // _toeicLRQuestions
    std::vector<DialogueData> VocabLearned;             // _vocabLearned
    std::vector<std::string> BlankWords;                // _blankWords: used when no per-level list
    std::vector<StringArray> BlankWordsByDifficultyLevel;  // _blankWordsByDifficultyLevel, level 0 first
    std::vector<std::string> SkillLearned;              // _skillLearned
    std::vector<ImageReference> ImageReferenceList;     // _imageReferences

    // The number of per-level blank-word lists, or 1 when there are none.
    int NumberOfDifficultyLevels() const;

    friend bool operator==(const Conversation&, const Conversation&) = default;
};

Engine::Json ToJson(const Conversation::StringArray& value);
Engine::Json ToJson(const Conversation& value);
void Read(const Engine::JsonObjectReader& in, Conversation::StringArray& out);
void Read(const Engine::JsonObjectReader& in, Conversation& out);

}  // namespace Vell::DataContainers
