#pragma once
// The desktop's file chooser through xdg-desktop-portal on the D-Bus session
// bus (org.freedesktop.portal.FileChooser.OpenFile), as a picker way.
//
// Start returns at once; a thread of the chooser's own connects to the bus,
// checks that org.freedesktop.portal.Desktop has an owner, subscribes to
// org.freedesktop.portal.Request.Response, then calls OpenFile (one PNG file,
// modal) and waits for the Response on the request path it expects or on the
// one the portal returns. It answers (PickerWay.h) Chosen with the local
// path of uris[0], Cancelled for response 1 or a chosen item that is not a
// local file, and Unavailable when the bus cannot be reached, no portal runs,
// the portal answers with an error or malformed data, or ends the request
// some other way (response 2). Destruction closes an open dialog
// (Request.Close) and joins the thread (within about a tenth of a second).
#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/ui/PickerWay.h"

namespace Vell::Engine {

class PortalFileChooser : public IPickerWay {
public:
    // busAddress: a D-Bus address to use; empty: the session bus of the environment
    // ($DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus; a bus is never started).
    explicit PortalFileChooser(std::string busAddress = {});
    ~PortalFileChooser() override;
    PortalFileChooser(const PortalFileChooser&) = delete;
    PortalFileChooser& operator=(const PortalFileChooser&) = delete;

    void Start(const PictureRequest& request, Reply reply) override;

    // "file:///home/a/b%20c.png" -> "/home/a/b c.png". Nullopt for any other
    // scheme, a remote host, a query or fragment, a bad or NUL escape, or a
    // path that is not absolute or has "." or ".." parts.
    static std::optional<std::string> LocalPathOfUri(std::string_view uri);
    // "/org/freedesktop/portal/desktop/request/SENDER/TOKEN", SENDER being the
    // unique name without its ':' and with '.' as '_'.
    static std::string RequestPath(std::string_view uniqueName, std::string_view token);

private:
    PickAnswer Run(const PictureRequest& request);

    std::string _address;
    std::atomic<bool> _stop{false};
    std::thread _worker;
};

}  // namespace Vell::Engine
