#pragma once
// A private D-Bus session bus (a dbus-daemon of the test's own) and a small
// stand-in for the desktop portal's file chooser on it.
//
// PrivateBus starts `dbus-daemon --session --nofork --print-address` with its
// socket in a temporary folder and stops it when it goes.
//
// PortalStandIn owns org.freedesktop.portal.Desktop on that bus while it
// lives and answers each FileChooser.OpenFile as its Behaviour says, on a
// thread of its own. It records each call and each Request.Close it gets.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include "support/TempFolder.h"

namespace Vell::Testing {

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    // Empty when the daemon could not start (the reason is in Error()).
    const std::string& Address() const { return _address; }
    const std::string& Error() const { return _error; }

private:
    TempFolder _folder{"vell-bus"};
    pid_t _daemon = -1;
    std::string _address;
    std::string _error;
};

struct OpenFileCall {
    std::string sender;  // the caller's unique name
    std::string parentWindow;
    std::string title;
    std::string handleToken;
    bool modal = false;
    bool multiple = true;
    std::string filters;        // "NAME:KIND=PATTERN,..." per filter, ';' between filters
    std::string currentFilter;  // the same form
    std::string optionsSignature;
};

class PortalStandIn {
public:
    enum class Reply {
        Handle,          // the request path the caller expects
        OtherHandle,     // a request path of the portal's own choosing
        Error,           // an error reply
        NotAPath,        // a reply of the wrong type (a string)
    };
    enum class Signal {
        Response,        // Response(code, {"uris": uris})
        ResponseFirst,   // the same Response, sent before the reply
        Malformed,       // a Response whose arguments are a single string
        None,            // the dialog stays open
    };
    struct Behaviour {
        Reply reply = Reply::Handle;
        Signal signal = Signal::Response;
        uint32_t code = 0;
        std::vector<std::string> uris;
    };

    PortalStandIn(const std::string& address, Behaviour behaviour);
    ~PortalStandIn();
    PortalStandIn(const PortalStandIn&) = delete;
    PortalStandIn& operator=(const PortalStandIn&) = delete;

    // Whether it owns the portal's name (false: Error() says why).
    bool Ready() const { return _ready; }
    const std::string& Error() const { return _error; }
    std::vector<OpenFileCall> Calls() const;
    // Request paths it was asked to Close, in order.
    std::vector<std::string> Closed() const;
    // Block until an OpenFile call / a Close has come (false after ten seconds).
    bool WaitForCall();
    bool WaitForClose();
    // What the caller's request path is, computed from its unique name and token.
    static std::string ExpectedPath(const std::string& sender, const std::string& token);

private:
    void Serve();

    Behaviour _behaviour;
    void* _connection = nullptr;  // DBusConnection
    bool _ready = false;
    std::string _error;
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<OpenFileCall> _calls;
    std::vector<std::string> _closed;
    bool _stop = false;
    std::thread _thread;
};

}  // namespace Vell::Testing
