#pragma once
// Old path of the presentation interfaces, kept for the challenge layer's own
// users; pieces outside the challenge layer include the new path.
#include "challenge/presentation/PresentationInterfaces.h"
