/*
 * Converts a conversation to and from its JSON object. Writing and reading are mirror images over
 * the same keys, so a key changed on one side must be changed on the other. Nested records go
 * through the shared array helpers, which keep element order.
 */
#include "content/Conversation.h"

namespace Vell::DataContainers {

using Engine::Json;
using Engine::JsonObjectReader;

// Three lists give 3. With none the result is 1, so callers have a level to play even when only
// the plain BlankWords list exists.
int Conversation::NumberOfDifficultyLevels() const {
    return BlankWordsByDifficultyLevel.empty() ? 1 : static_cast<int>(BlankWordsByDifficultyLevel.size());
}

Json ToJson(const Conversation::StringArray& value) {
    Json out = Json::object();
    out["_words"] = ToJson(value._words);
    return out;
}

void Read(const JsonObjectReader& in, Conversation::StringArray& out) { out._words = in.StringArray("_words"); }

Json ToJson(const Conversation& value) {
    Json out = Json::object();
    // This key's spelling is part of the stored format, and Read looks for the same letters.
    out["_dialouges"] = ToJsonArray(value.Dialogue);
    out["_vocabTestQuestions"] = ToJsonArray(value.VocabTestQuestions);
    out["_toeicLRQuestions"] = ToJsonArray(value.ToeicLRQuestions);
    out["_vocabLearned"] = ToJsonArray(value.VocabLearned);
    out["_blankWords"] = ToJson(value.BlankWords);
    out["_blankWordsByDifficultyLevel"] = ToJsonArray(value.BlankWordsByDifficultyLevel);
    out["_skillLearned"] = ToJson(value.SkillLearned);
    out["_imageReferences"] = ToJson(value.ImageReferenceList);
    return out;
}

void Read(const JsonObjectReader& in, Conversation& out) {
    out.Dialogue = ReadArray<DialogueData>(in, "_dialouges");
    out.VocabTestQuestions = ReadArray<Question>(in, "_vocabTestQuestions");
    out.ToeicLRQuestions = ReadArray<TOEICQuestion>(in, "_toeicLRQuestions");
    out.VocabLearned = ReadArray<DialogueData>(in, "_vocabLearned");
    out.BlankWords = in.StringArray("_blankWords");
    // Position is the level number, so element 0 belongs to level 0.
    out.BlankWordsByDifficultyLevel = ReadArray<Conversation::StringArray>(in, "_blankWordsByDifficultyLevel");
    out.SkillLearned = in.StringArray("_skillLearned");
    out.ImageReferenceList = ReadImages(in, "_imageReferences");
}

}  // namespace Vell::DataContainers
