#pragma once
// Where the app's automatic feedback reports go. Until the report manager
// exists, LoggingUserReportFiler (bound in the run's container) logs each
// report's summary and description as one line. A description never holds a
// password.
#include <string>

namespace Vell::Backend {

class IUserReportFiler {
public:
    virtual ~IUserReportFiler() = default;
    virtual void CreateUserReport(const std::string& summary, const std::string& description) = 0;
};

class LoggingUserReportFiler final : public IUserReportFiler {
public:
    void CreateUserReport(const std::string& summary, const std::string& description) override;
};

}  // namespace Vell::Backend
