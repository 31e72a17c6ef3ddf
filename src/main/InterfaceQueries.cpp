#include "main/InterfaceQueries.h"

#include "engine/core/World.h"
#include "engine/ui/ILabel.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/text/RichTextLabel.h"

namespace Vell::Program {

std::optional<Engine::Json> QueryObject(const Engine::World& world, const std::string& objectName) {
    Engine::GameObject* object = world.Find(objectName, true);
    if (!object) return std::nullopt;
    Engine::Json info = Engine::Json::object();
    if (auto* selectable = object->GetComponent<Engine::Selectable>()) {
        info["interactable"] = selectable->IsInteractable();
    }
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
    return info;
}

}  // namespace Vell::Program
