/*
 * Looks an object up by name and builds a JSON report from the components found on it. QueryObject
 * adds members only for the component kinds it recognises, so a missing member means the object
 * has no such component. GameData turns the record of the current challenge into plain arrays for
 * that report.
 */
#include "main/InterfaceQueries.h"

#include "persistence/GameDataManager.h"
#include "engine/core/World.h"
#include "engine/ui/ILabel.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/text/RichTextLabel.h"

namespace Vell::Program {

namespace {

// The lines played in the current challenge with, per line, the indexes of
// the words counted right and wrong, and the challenge's vocabulary and skills.
Engine::Json GameData(const GameControllers::GameDataManager& gameData) {
    Engine::Json lines = Engine::Json::array();
    const auto& played = gameData.OnGoingDialogueList();
    const auto& right = gameData.OnGoingCorrectWordIndex();
    const auto& wrong = gameData.OnGoingIncorrectWordIndex();
    // The word-index lists may be shorter than the list of played lines, and a line past their end
    // gets an empty array: with three lines played and two entries in right, the third reports
    // "correct": [].
    for (std::size_t i = 0; i < played.size(); ++i) {
        lines.push_back(Engine::Json{{"english", played[i].English},
                                     {"type", static_cast<int>(played[i].Type)},
                                     {"correct", i < right.size() ? Engine::Json(right[i]) : Engine::Json::array()},
                                     {"incorrect", i < wrong.size() ? Engine::Json(wrong[i]) : Engine::Json::array()}});
    }
    Engine::Json vocabulary = Engine::Json::array();
    for (const auto& item : gameData.VocabLearnedList()) vocabulary.push_back(item.English);
    return Engine::Json{{"lines", std::move(lines)},
                        {"vocabLearned", std::move(vocabulary)},
                        {"skillsLearned", gameData.SkillsLearnedList()},
                        {"levelId", gameData.CurrentLevelID() ? Engine::Json(*gameData.CurrentLevelID()) : Engine::Json()}};
}

}  // namespace

std::optional<Engine::Json> QueryObject(const Engine::World& world, const std::string& objectName) {
    // The true flag lets the search find inactive objects too. An unknown name gives nullopt,
    // which differs from the empty object returned when no component is recognised.
    Engine::GameObject* object = world.Find(objectName, true);
    if (!object) return std::nullopt;
    Engine::Json info = Engine::Json::object();
    if (auto* selectable = object->GetComponent<Engine::Selectable>()) {
        info["interactable"] = selectable->IsInteractable();
    }
    // Labels are matched by interface rather than by one class, so this walks the components and
    // the first label in their order supplies the text.
    for (auto& component : object->Components()) {
        if (auto* label = dynamic_cast<const Engine::ILabel*>(component.get())) {
            info["text"] = label->VisibleText();
            break;
        }
    }
    if (auto* richText = object->GetComponent<Engine::RichTextLabel>()) {
        Engine::Json words = Engine::Json::array();
        for (const auto& word : richText->WordsWithColors()) {
            words.push_back(Engine::Json{{"word", word.text}, {"color", word.color.ToHex()}});
        }
        info["words"] = std::move(words);
    }
    if (auto* gameData = object->GetComponent<GameControllers::GameDataManager>()) info["gameData"] = GameData(*gameData);
    return info;
}

}  // namespace Vell::Program
