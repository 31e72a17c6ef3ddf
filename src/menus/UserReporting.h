#pragma once
// What the menus need of the feedback reporter: a report with a summary and
// a description. The reporter is found in the run's container or the world's
// services; without one the menu logs the report instead.
#include <string>

#include "backend/IUserReportFiler.h"

namespace Vell::UI {

// The run's UserReportingManager is bound under this contract.
using IUserReportingManager = Backend::IUserReportFiler;

}  // namespace Vell::UI
