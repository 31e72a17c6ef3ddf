#pragma once
// The state as one JSON object, for the script driver's dump_state and its
// "state" conditions (dot paths such as "UserData.TargetTOEICLevel").
//
// Members are State's fields under their own names, in field order; absent
// values are null. UserData is in its stored form without any "Password"
// member; Challenges is an array in catalogue order, each challenge in its
// stored form.
#include "engine/json/Json.h"
#include "store/State.h"

namespace Vell::Store {

Engine::Json StateDump(const State& state);

}  // namespace Vell::Store
