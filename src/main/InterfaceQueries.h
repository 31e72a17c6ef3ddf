#pragma once
// What the script driver's "query" reports about an object beyond its
// active flag: whether it is interactable, the text its label shows, and for
// a rich-text label its words with their colours; for a game data manager the
// lines played with their right and wrong word indexes ("gameData").
#include <optional>
#include <string>

#include "engine/json/Json.h"

namespace Vell::Engine {
class World;
}

namespace Vell::Program {

std::optional<Engine::Json> QueryObject(const Engine::World& world, const std::string& objectName);

}  // namespace Vell::Program
