#pragma once
// The reactive subset used across the app: observables, subjects, operators,
// subscriptions and dispose bags.
#include "engine/rx/Observable.h"
#include "engine/rx/Subject.h"
#include "engine/rx/Subscription.h"
