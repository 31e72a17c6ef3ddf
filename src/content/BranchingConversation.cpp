#include "content/BranchingConversation.h"

namespace Vell::DataContainers {

using Engine::Json;
using Engine::JsonObjectReader;

Json ToJson(const BranchElement& value) {
    Json out = Json::object();
    out["_initialConversation"] = ToJsonArray(value.InitialConversation);
    out["_options"] = ToJsonArray(value.Options);
    return out;
}

Json ToJson(const BranchingConversation& value) {
    Json out = Json::object();
    out["_branch"] = ToJsonArray(value.Branches);
    out["_vocabLearned"] = ToJsonArray(value.VocabLearned);
    out["_skillLearned"] = ToJson(value.SkillLearned);
    out["_blankWords"] = ToJson(value.BlankWords);
    out["_imageReferences"] = ToJson(value.ImageReferenceList);
    return out;
}

void Read(const JsonObjectReader& in, BranchElement& out) {
    out.InitialConversation = ReadArray<DialogueData>(in, "_initialConversation");
    out.Options = ReadArray<Option>(in, "_options");
}

void Read(const JsonObjectReader& in, BranchingConversation& out) {
    out.Branches = ReadArray<BranchElement>(in, "_branch");
    out.VocabLearned = ReadArray<DialogueData>(in, "_vocabLearned");
    out.SkillLearned = in.StringArray("_skillLearned");
    out.BlankWords = in.StringArray("_blankWords");
    out.ImageReferenceList = ReadImages(in, "_imageReferences");
}

}  // namespace Vell::DataContainers
