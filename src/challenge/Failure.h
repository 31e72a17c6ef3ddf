#pragma once
// Configuration errors of the challenge scenes (a required reference missing,
// an empty conversation, a reader advanced past its end). They are logged as
// errors with their fixed message and the operation stops there; the frame
// loop goes on, since nothing above a component catches an exception.
#include <string_view>

#include "engine/log/Log.h"

namespace Vell::ChallengeUtility {

inline void ReportFailure(std::string_view message) { Engine::Log::Error(message); }

}  // namespace Vell::ChallengeUtility
