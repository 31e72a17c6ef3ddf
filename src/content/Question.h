#pragma once
// Choices and multiple-choice questions.
#include <string>
#include <vector>

#include "content/DialogueData.h"

namespace Vell::DataContainers {

// A nested choice inside an Option.
struct BranchingOption {
    std::string OptionDescription;                 // _optionDescription
    std::vector<DialogueData> OptionConversation;  // _optionConversation
    int MoodPoints = 0;                            // _moodPoints: mood steps when chosen (optional)
    friend bool operator==(const BranchingOption&, const BranchingOption&) = default;
};

// One choice of a negotiation stage; as an answer of a Question only
// OptionDescription is read.
struct Option {
    std::string OptionDescription;                           // _optionDescription
    std::vector<DialogueData> OptionConversation;            // _optionConversation
    std::vector<BranchingOption> BranchingOptions;           // _branchOptions
    std::vector<DialogueData> BothBranchCommonConversation;  // _bothBranchConversation
    int MoodPoints = 0;  // _moodPoints: mood steps when chosen in a negotiation (optional)
    friend bool operator==(const Option&, const Option&) = default;
};

struct Question {
    std::string ReadingText;           // _readingText
    int CorrectOption = 0;             // _correctOption: index into Options, from 0
    std::string CorrectAnswerText;     // _correctAnswerText
    std::string WrongAnswerText;       // _wrongAnswerText
    DialogueData QuestionDescription;  // _question
    std::vector<Option> Options;       // _options
    friend bool operator==(const Question&, const Question&) = default;
};

struct TOEICQuestion {
    DataContainers::Question Question;  // _question
    std::string ImagePathEN;            // _imagePathEN
    std::string ImagePathJP;            // _imagePathJP
    friend bool operator==(const TOEICQuestion&, const TOEICQuestion&) = default;
};

Engine::Json ToJson(const BranchingOption& value);
Engine::Json ToJson(const Option& value);
Engine::Json ToJson(const Question& value);
Engine::Json ToJson(const TOEICQuestion& value);
void Read(const Engine::JsonObjectReader& in, BranchingOption& out);
void Read(const Engine::JsonObjectReader& in, Option& out);
void Read(const Engine::JsonObjectReader& in, Question& out);
void Read(const Engine::JsonObjectReader& in, TOEICQuestion& out);

}  // namespace Vell::DataContainers
