#pragma once
// The bus and every event class.
#include "services/events/AudioEvents.h"
#include "services/events/ChallengeEvents.h"
#include "services/events/EventController.h"
#include "services/events/ReviewScreenEvents.h"
#include "services/events/SceneEvents.h"
#include "services/events/SpeechEvents.h"
