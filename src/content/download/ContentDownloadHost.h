#pragma once
// What the program lends the content download manager through the world's
// services (both optional): keeping the screen awake while an update runs
// (the desktop's screensaver), and, for headless runs whose game clock runs
// far ahead of the wall clock, how long a frame may wait for a transfer in
// flight to finish; the listing address given on the command line. Tests give
// their own package cache.
#include <functional>
#include <string>

namespace Vell::Engine {
class PackageCache;
}

namespace Vell::GameControllers {

struct ContentDownloadHost {
    std::function<void(bool keepAwake)> KeepScreenAwake;
    int HeadlessTransferWaitMs = 0;  // 0: never wait
    Engine::PackageCache* Cache = nullptr;  // null: the user's cache folder
    std::string ListingUrl;                 // --content-url; empty: the settings' address
};

}  // namespace Vell::GameControllers
