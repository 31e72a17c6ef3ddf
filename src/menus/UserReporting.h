#pragma once
// What the menus need of the feedback reporter: a report with a summary and
// a description. The reporter is found in the run's container or the world's
// services; without one the menu logs the report instead.
#include <string>

#include "backend/IUserReportFiler.h"

namespace Vell::UI {

// The run's UserReportingManager is bound under this contract.
using IUserReportingManager = Backend::IUserReportFiler;

// What the settings back path needs of the content downloader, beside
// Store::IAssetBundleDownloadManager: whether a download runs.
class IContentDownloadActivity {
public:
    virtual ~IContentDownloadActivity() = default;
    virtual bool downloadIsActive() const = 0;
};

}  // namespace Vell::UI
