/*
 * Opens web addresses by spawning xdg-open, and answers the two buttons of the about panel. A
 * click on the link takes the address stored by Awake to the world's shared SystemBrowser, which
 * checks it, logs it and then calls its launcher. The launcher is a replaceable function, with
 * SpawnDetached as the default.
 */
#include "menus/AboutMenuView.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/log/Log.h"
#include "persistence/AppSettings.h"

extern char** environ;

namespace Vell::UI {

using Engine::Log;

namespace {

bool SpawnDetached(const std::vector<std::string>& args) {
    // posix_spawnp wants writable char pointers, so argv points into these copies, which must live
    // until the call returns.
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (auto& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    // xdg-open hands the address on and ends; its status is not ours to act on.
    std::thread([child] {
        // Collects the exit status so that the finished child does not stay a zombie; the detached
        // thread spares the caller the wait.
        int status = 0;
        ::waitpid(child, &status, 0);
    }).detach();
    return true;
}

}  // namespace

SystemBrowser::SystemBrowser() : _launcher(SpawnDetached) {}

SystemBrowser& SystemBrowser::Of(Engine::World& world) {
    if (auto* browser = world.Services().TryGet<SystemBrowser>()) return *browser;
    return world.Services().Emplace<SystemBrowser>();
}

bool SystemBrowser::IsWebAddress(const std::string& address) {
    auto after = [&](std::string_view scheme) {
        return address.size() > scheme.size() && address.compare(0, scheme.size(), scheme) == 0;
    };
    if (!after("https://") && !after("http://")) return false;
    // Read as unsigned: with a signed char, UTF-8 bytes from 0x80 up would be negative and fail
    // the test for control characters.
    for (unsigned char c : address) {
        if (c <= 0x20 || c == 0x7F) return false;  // no spaces or control characters
    }
    return true;
}

bool SystemBrowser::Open(const std::string& address) {
    if (!IsWebAddress(address)) {
        Log::Warning("Not a web address, not opened: '" + address + "'");
        return false;
    }
    Log::Info("Open in the browser: " + address);
    if (!_launching) return true;
    if (!_launcher || !_launcher({"xdg-open", address})) {
        Log::Error("Could not start xdg-open for " + address);
        return false;
    }
    return true;
}

void AboutMenuView::Awake() {
    auto* container = GetWorld().Services().TryGet<Engine::Di::Container>();
    if (container && _websiteUrl.empty()) {
        if (auto* settings = container->TryResolve<GameControllers::AppSettings>()) _websiteUrl = settings->MakerWebsiteUrl;
    }
    if (_websiteLinkButton) {
        Disposables().Add(_websiteLinkButton->OnClick().AddListener([this] { OnWebsiteLinkClicked(); }));
    }
    if (_contactButton) {
        Disposables().Add(_contactButton->OnClick().AddListener([this] { OnContactButtonClicked(); }));
    }
}

void AboutMenuView::OnWebsiteLinkClicked() {
    if (_websiteUrl.empty()) {
        Log::Warning("AboutMenuView: no web-site address is set");
        return;
    }
    SystemBrowser::Of(GetWorld()).Open(_websiteUrl);
}

void AboutMenuView::OnContactButtonClicked() {
    if (_contactForm) _contactForm->SetActive(true);
}

void AboutMenuView::HideContactForm() {
    if (_contactForm) _contactForm->SetActive(false);
}

}  // namespace Vell::UI
