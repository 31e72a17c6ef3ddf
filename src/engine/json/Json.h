#pragma once
// JSON for the whole app: nlohmann-json with ordered objects, so member order
// is kept as read and as written.
#include <nlohmann/json.hpp>

namespace Vell::Engine {

using Json = nlohmann::ordered_json;

}  // namespace Vell::Engine
