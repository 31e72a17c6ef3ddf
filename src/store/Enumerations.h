#pragma once
#include <cstdint>
#include <string>

namespace Vell::DataContainers {

// The branch chosen in the negotiation episode.
enum class MeetingStatus : std::int32_t { Ask_your_boss_First = 0, Decide_now = 1 };

enum class TargetTOEICLevel : std::int32_t { TOEIC_500 = 0, TOEIC_730 = 1 };

// "730" for TOEIC_730, "500" for every other value.
inline std::string ToLevelText(TargetTOEICLevel level) {
    return level == TargetTOEICLevel::TOEIC_730 ? "730" : "500";
}

}  // namespace Vell::DataContainers
