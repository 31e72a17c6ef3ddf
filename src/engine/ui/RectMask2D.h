#pragma once
// Clips the children of its object to the object's rectangle (axis-aligned
// bounds in canvas units), for drawing and for pointer hits alike.
#include "engine/core/Component.h"

namespace Vell::Engine {

class RectMask2D : public Component {};

}  // namespace Vell::Engine
