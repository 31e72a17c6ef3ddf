/*
 * Converts a voice-mail challenge to and from JSON, leaving the nested dialogue lines and
 * questions to their own ToJson and Read overloads.
 */
#include "content/VoiceMail.h"

namespace Vell::DataContainers {

Engine::Json ToJson(const VoiceMail& value) {
    Engine::Json out = Engine::Json::object();
    // The opening is a single object, not an array, so Read fetches it with ReadObject.
    out["_openingDialogue"] = ToJson(value.OpeningDialogue);
    out["_questions"] = ToJsonArray(value.Questions);
    out["_vocabLearned"] = ToJsonArray(value.VocabLearned);
    out["_skillLearned"] = ToJson(value.SkillLearned);
    out["_vocabTestQuestions"] = ToJsonArray(value.VocabTestQuestions);
    return out;
}

void Read(const Engine::JsonObjectReader& in, VoiceMail& out) {
    out.OpeningDialogue = ReadObject<DialogueData>(in, "_openingDialogue");
    // Questions and VocabTestQuestions share one record type and differ only by key.
    out.Questions = ReadArray<Question>(in, "_questions");
    out.VocabLearned = ReadArray<DialogueData>(in, "_vocabLearned");
    out.SkillLearned = in.StringArray("_skillLearned");
    out.VocabTestQuestions = ReadArray<Question>(in, "_vocabTestQuestions");
}

}  // namespace Vell::DataContainers
