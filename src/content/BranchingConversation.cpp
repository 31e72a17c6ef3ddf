/*
 * Converts branching conversations to and from JSON, and derives copies for a level by adding a
 * suffix to their audio locations. Each ToJson and its Read must use the same keys, or written
 * data will not read back.
 */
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

namespace {

void AddLevel(std::vector<DialogueData>& lines, const std::string& suffix) {
    for (auto& line : lines) {
        // An empty location stays empty; adding the suffix would turn a line without audio into
        // one that names a clip.
        if (!line.AudioLocation.empty()) line.AudioLocation += suffix;
    }
}

}  // namespace

BranchingConversation LevelVariant(const BranchingConversation& conversation, int level) {
    // Changes go to the copy only. Pass the base conversation: for level 2 "intro" becomes
    // "intro_2", but a second pass with level 3 would give "intro_2_3". The VocabLearned lines
    // keep their locations.
    BranchingConversation copy = conversation;
    const std::string suffix = "_" + std::to_string(level);
    for (auto& stage : copy.Branches) {
        AddLevel(stage.InitialConversation, suffix);
        for (auto& option : stage.Options) {
            AddLevel(option.OptionConversation, suffix);
            AddLevel(option.BothBranchCommonConversation, suffix);
            // Goes one level down, changing just the OptionConversation of each nested option.
            for (auto& nested : option.BranchingOptions) AddLevel(nested.OptionConversation, suffix);
        }
    }
    return copy;
}

}  // namespace Vell::DataContainers
