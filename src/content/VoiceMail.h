#pragma once
// The content of a voice-mail challenge.
#include <string>
#include <vector>

#include "content/DialogueData.h"
#include "content/Question.h"

namespace Vell::DataContainers {

class VoiceMail {
public:
    DialogueData OpeningDialogue;              // _openingDialogue: the message played
    std::vector<Question> Questions;           // _questions
    std::vector<DialogueData> VocabLearned;    // _vocabLearned
    std::vector<std::string> SkillLearned;     // _skillLearned
    std::vector<Question> VocabTestQuestions;  // _vocabTestQuestions
    friend bool operator==(const VoiceMail&, const VoiceMail&) = default;
};

Engine::Json ToJson(const VoiceMail& value);
void Read(const Engine::JsonObjectReader& in, VoiceMail& out);

}  // namespace Vell::DataContainers
