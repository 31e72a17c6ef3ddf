#pragma once
// The content of a branching negotiation: stages of lines and choices.
#include <string>
#include <vector>

#include "content/DialogueData.h"
#include "content/Question.h"

namespace Vell::DataContainers {

struct BranchElement {
    std::vector<DialogueData> InitialConversation;  // _initialConversation: before the choice
    std::vector<Option> Options;                    // _options
    friend bool operator==(const BranchElement&, const BranchElement&) = default;
};

class BranchingConversation {
public:
    std::vector<BranchElement> Branches;             // _branch: played in order
    std::vector<DialogueData> VocabLearned;          // _vocabLearned
    std::vector<std::string> SkillLearned;           // _skillLearned
    std::vector<std::string> BlankWords;             // _blankWords
    std::vector<ImageReference> ImageReferenceList;  // _imageReferences
    friend bool operator==(const BranchingConversation&, const BranchingConversation&) = default;
};

Engine::Json ToJson(const BranchElement& value);
Engine::Json ToJson(const BranchingConversation& value);
void Read(const Engine::JsonObjectReader& in, BranchElement& out);
void Read(const Engine::JsonObjectReader& in, BranchingConversation& out);

// The copy played at a difficulty level (from 0): every line's non-empty
// audio clip name becomes "{name}_{level}", the name the built audio has.
BranchingConversation LevelVariant(const BranchingConversation& conversation, int level);

}  // namespace Vell::DataContainers
