/*
 * Converts questions, their options and the nested choices inside options to and from JSON. A
 * TOEICQuestion wraps a Question, a Question holds Options, and an Option holds BranchingOptions,
 * so each level calls the one below it. The nesting stops there, because a BranchingOption carries
 * only dialogue lines and no further choices.
 */
#include "content/Question.h"

namespace Vell::DataContainers {

using Engine::Json;
using Engine::JsonObjectReader;

Json ToJson(const BranchingOption& value) {
    Json out = Json::object();
    out["_optionDescription"] = value.OptionDescription;
    out["_optionConversation"] = ToJsonArray(value.OptionConversation);
    // The key is written only for a nonzero change: -2 appears in the JSON, while 0 leaves the key
    // out.
    if (value.MoodPoints != 0) out["_moodPoints"] = value.MoodPoints;
    return out;
}

Json ToJson(const Option& value) {
    Json out = Json::object();
    out["_optionDescription"] = value.OptionDescription;
    out["_optionConversation"] = ToJsonArray(value.OptionConversation);
    out["_branchOptions"] = ToJsonArray(value.BranchingOptions);
    // The key is shorter than the member name BothBranchCommonConversation, and Read uses this
    // same spelling.
    out["_bothBranchConversation"] = ToJsonArray(value.BothBranchCommonConversation);
    if (value.MoodPoints != 0) out["_moodPoints"] = value.MoodPoints;
    return out;
}

Json ToJson(const Question& value) {
    Json out = Json::object();
    out["_readingText"] = value.ReadingText;
    out["_correctOption"] = value.CorrectOption;
    out["_correctAnswerText"] = value.CorrectAnswerText;
    out["_wrongAnswerText"] = value.WrongAnswerText;
    // The question's text is a full dialogue line, so it is stored as an object with speaker,
    // audio and images, not as a string.
    out["_question"] = ToJson(value.QuestionDescription);
    out["_options"] = ToJsonArray(value.Options);
    return out;
}

Json ToJson(const TOEICQuestion& value) {
    Json out = Json::object();
    // The wrapped question sits under its own _question key, and inside it another _question holds
    // the dialogue line.
    out["_question"] = ToJson(value.Question);
    out["_imagePathEN"] = value.ImagePathEN;
    out["_imagePathJP"] = value.ImagePathJP;
    return out;
}

void Read(const JsonObjectReader& in, BranchingOption& out) {
    out.OptionDescription = in.String("_optionDescription");
    out.OptionConversation = ReadArray<DialogueData>(in, "_optionConversation");
    out.MoodPoints = in.Int("_moodPoints");
}

void Read(const JsonObjectReader& in, Option& out) {
    out.OptionDescription = in.String("_optionDescription");
    out.OptionConversation = ReadArray<DialogueData>(in, "_optionConversation");
    out.BranchingOptions = ReadArray<BranchingOption>(in, "_branchOptions");
    out.BothBranchCommonConversation = ReadArray<DialogueData>(in, "_bothBranchConversation");
    out.MoodPoints = in.Int("_moodPoints");
}

void Read(const JsonObjectReader& in, Question& out) {
    out.ReadingText = in.String("_readingText");
    // The index is taken as stored and is not compared with the number of options here.
    out.CorrectOption = in.Int("_correctOption");
    out.CorrectAnswerText = in.String("_correctAnswerText");
    out.WrongAnswerText = in.String("_wrongAnswerText");
    out.QuestionDescription = ReadObject<DialogueData>(in, "_question");
    out.Options = ReadArray<Option>(in, "_options");
}

void Read(const JsonObjectReader& in, TOEICQuestion& out) {
    out.Question = ReadObject<Question>(in, "_question");
    out.ImagePathEN = in.String("_imagePathEN");
    out.ImagePathJP = in.String("_imagePathJP");
}

}  // namespace Vell::DataContainers
