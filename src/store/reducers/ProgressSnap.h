#pragma once
// Progress is a sum of 1 / levels steps in 32-bit floats, so it drifts below
// the exact multiple (12 twelfths add up to 0.99999988, 8 of them to
// 0.666666627). A value within this fraction of a level below a whole number
// of levels counts as that number, both when the completion reducer snaps the
// last step to 1 and when the load action picks the level to play.
namespace Vell::Reducers {

inline constexpr float ProgressSnapLevels = 0.25f;

}  // namespace Vell::Reducers
