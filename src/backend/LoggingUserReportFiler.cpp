/*
 * Joins a report's summary and description with a dash and writes them to the info log.
 */
#include "backend/IUserReportFiler.h"

#include "engine/log/Log.h"

namespace Vell::Backend {

void LoggingUserReportFiler::CreateUserReport(const std::string& summary, const std::string& description) {
    Engine::Log::Info("User report (not sent, no report service yet): " + summary + " - " + description);
}

}  // namespace Vell::Backend
