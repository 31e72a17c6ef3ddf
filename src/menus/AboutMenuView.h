#pragma once
// The about panel of the main menu ("AboutView" in the "Start" scene): the
// maker's web-site link and the button that opens the contact form.
//
// Lifecycle: Awake binds "_websiteLinkButton" to OnWebsiteLinkClicked and
// "_contactButton" to OnContactButtonClicked (until destroyed). The panel is
// switched off while it rests off the screen, so OnEnable runs each time it
// is opened; it hides the contact form then (HideContactForm), and once when
// the menu wakes.
//
// SystemBrowser (one per world, Of) opens an address in the desktop's
// browser: `xdg-open ADDRESS`, started directly (never through a shell),
// the address one argument. Only http:// and https:// addresses are opened;
// anything else is refused and logged. Every request is logged
// ("Open in the browser: ADDRESS"); with launching off (headless runs) the
// log line is all that happens.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"

namespace Vell::Engine {
class World;
}

namespace Vell::UI {

class SystemBrowser {
public:
    // Starts the program argv[0] with these arguments; false when it could not start.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    SystemBrowser();
    static SystemBrowser& Of(Engine::World& world);

    // Whether the address was handed to the browser (or, launching off, accepted).
    bool Open(const std::string& address);
    void SetLaunching(bool enabled) { _launching = enabled; }
    void SetLauncher(Launcher launcher) { _launcher = std::move(launcher); }

    static bool IsWebAddress(const std::string& address);

private:
    Launcher _launcher;
    bool _launching = true;
};

class AboutMenuView : public Engine::Component {
public:
    void OnWebsiteLinkClicked();
    void OnContactButtonClicked();
    void HideContactForm();

    Engine::Button* _websiteLinkButton = nullptr;
    Engine::Button* _contactButton = nullptr;
    Engine::GameObject* _contactForm = nullptr;
    // The maker's web site; from the settings ("makerWebsiteUrl") unless the scene sets one.
    std::string _websiteUrl;

protected:
    void Awake() override;
    void OnEnable() override { HideContactForm(); }
};

}  // namespace Vell::UI
