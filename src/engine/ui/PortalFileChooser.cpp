/*
 * Asks the desktop portal over D-Bus to show its file dialog and turns the outcome into a
 * PickAnswer. Start runs the whole exchange in Run on a worker thread, over a private bus
 * connection, and calls the reply from that thread. Run subscribes to the Response signal, sends
 * OpenFile, then polls until the method reply has named the request and a Response for that
 * request has come. ReadResponse decodes the signal and LocalPathOfUri turns its URI into a path.
 * The destructor sets _stop, which the polling loop checks, and joins the worker.
 */
#include "engine/ui/PortalFileChooser.h"

#include <dbus/dbus.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <vector>

namespace Vell::Engine {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kChooserInterface = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
// Limits only the wait for the reply to OpenFile; once that has come, the user may take any time
// to choose.
constexpr auto kReplyTimeout = std::chrono::seconds(30);
// Also bounds how long the loop in Run can sleep before it checks _stop again.
constexpr int kPollMilliseconds = 100;

PickAnswer Unavailable(std::string reason) { return {PickOutcome::Unavailable, {}, std::move(reason)}; }

// libdbus needs an error initialised before use and freed after it; the constructor and destructor
// see to both on every return path of Run.
struct BusError {
    DBusError error;
    BusError() { dbus_error_init(&error); }
    ~BusError() { dbus_error_free(&error); }
    bool IsSet() const { return dbus_error_is_set(&error); }
    std::string Text() const {
        if (!IsSet()) return "unknown error";
        return std::string(error.name ? error.name : "") + ": " + (error.message ? error.message : "");
    }
};

// Only for private connections: libdbus requires those to be closed before the last reference is
// dropped, whereas a shared one must not be closed by its user.
struct Connection {
    DBusConnection* bus = nullptr;
    ~Connection() {
        if (!bus) return;
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
    }
};

// Owns one reference to the message and may hold null. Copying is deleted because a second owner
// would drop the same reference again.
struct Message {
    DBusMessage* message = nullptr;
    explicit Message(DBusMessage* m) : message(m) {}
    ~Message() {
        if (message) dbus_message_unref(message);
    }
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
};

// The value of one hex digit in either case, so 'b' and 'B' give 11; -1 for any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Appends ("PNG images", [(0, "*.png"), (1, "image/png")]) : (sa(us)).
void AppendPngFilter(DBusMessageIter* parent) {
    DBusMessageIter filter, rules, rule;
    // append_basic takes the address of the value, so for a string it needs the address of a char
    // pointer, hence the named variable.
    const char* name = "PNG images";
    dbus_message_iter_open_container(parent, DBUS_TYPE_STRUCT, nullptr, &filter);
    dbus_message_iter_append_basic(&filter, DBUS_TYPE_STRING, &name);
    dbus_message_iter_open_container(&filter, DBUS_TYPE_ARRAY, "(us)", &rules);
    const std::pair<dbus_uint32_t, const char*> entries[] = {{0, "*.png"}, {1, "image/png"}};
    for (const auto& [kind, pattern] : entries) {
        dbus_message_iter_open_container(&rules, DBUS_TYPE_STRUCT, nullptr, &rule);
        dbus_message_iter_append_basic(&rule, DBUS_TYPE_UINT32, &kind);
        dbus_message_iter_append_basic(&rule, DBUS_TYPE_STRING, &pattern);
        dbus_message_iter_close_container(&rules, &rule);
    }
    dbus_message_iter_close_container(&filter, &rules);
    dbus_message_iter_close_container(parent, &filter);
}

// Leaves entry and variant open for the caller to write the value, which must match signature.
// Each call needs its CloseOption with the same iterators before the next option is opened. The
// dict entry takes no signature of its own, but a variant must state what it holds.
void OpenOption(DBusMessageIter* dict, const char* key, const char* signature, DBusMessageIter* entry,
                DBusMessageIter* variant) {
    dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, entry);
    dbus_message_iter_append_basic(entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(entry, DBUS_TYPE_VARIANT, signature, variant);
}

void CloseOption(DBusMessageIter* dict, DBusMessageIter* entry, DBusMessageIter* variant) {
    // Inner container first: libdbus requires containers to be closed in the reverse order of
    // opening.
    dbus_message_iter_close_container(entry, variant);
    dbus_message_iter_close_container(dict, entry);
}

// T must be the very type libdbus reads for the type code, because it copies the value through an
// untyped pointer. A boolean is therefore passed as dbus_bool_t, which is 32 bits wide; a C++ bool
// would be read past its end.
template <class T>
void AppendBasicOption(DBusMessageIter* dict, const char* key, int type, const char* signature, T value) {
    DBusMessageIter entry, variant;
    OpenOption(dict, key, signature, &entry, &variant);
    dbus_message_iter_append_basic(&variant, type, &value);
    CloseOption(dict, &entry, &variant);
}

// The caller owns the returned message; null means it could not be created. The arguments go in
// the order the method expects: parent window, title, then the options as a{sv}.
DBusMessage* OpenFileCall(const PictureRequest& request, const std::string& token) {
    DBusMessage* call = dbus_message_new_method_call(kPortalName, kPortalPath, kChooserInterface, "OpenFile");
    if (!call) return nullptr;
    DBusMessageIter args, dict;
    dbus_message_iter_init_append(call, &args);
    const char* parent = "";
    const char* title = request.Title.c_str();
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &parent);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &title);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
    AppendBasicOption(&dict, "handle_token", DBUS_TYPE_STRING, "s", token.c_str());
    AppendBasicOption(&dict, "modal", DBUS_TYPE_BOOLEAN, "b", dbus_bool_t{TRUE});
    AppendBasicOption(&dict, "multiple", DBUS_TYPE_BOOLEAN, "b", dbus_bool_t{FALSE});
    DBusMessageIter entry, variant, filters;
    // Written by hand rather than through AppendBasicOption, as the value is an array of structs
    // inside the variant.
    OpenOption(&dict, "filters", "a(sa(us))", &entry, &variant);
    dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "(sa(us))", &filters);
    AppendPngFilter(&filters);
    dbus_message_iter_close_container(&variant, &filters);
    CloseOption(&dict, &entry, &variant);
    // Names the preselected filter by its full content, not by an index, so it has to equal an
    // entry of "filters"; the shared AppendPngFilter keeps the two alike.
    OpenOption(&dict, "current_filter", "(sa(us))", &entry, &variant);
    AppendPngFilter(&variant);
    CloseOption(&dict, &entry, &variant);
    dbus_message_iter_close_container(&args, &dict);
    return call;
}

// The first entry of "uris" in a Response's results (a{sv}); nullopt when absent or not "as".
std::optional<std::string> FirstUri(DBusMessageIter* results) {
    DBusMessageIter entry;
    dbus_message_iter_recurse(results, &entry);
    for (; dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&entry)) {
        DBusMessageIter pair, variant, uris;
        dbus_message_iter_recurse(&entry, &pair);
        if (dbus_message_iter_get_arg_type(&pair) != DBUS_TYPE_STRING) return std::nullopt;
        const char* key = nullptr;
        dbus_message_iter_get_basic(&pair, &key);
        // The loop moves entry on by itself; pair is a separate iterator into the current entry,
        // so other keys can be skipped before their values are looked at.
        if (std::string_view(key) != "uris") continue;
        if (!dbus_message_iter_next(&pair) || dbus_message_iter_get_arg_type(&pair) != DBUS_TYPE_VARIANT) return std::nullopt;
        dbus_message_iter_recurse(&pair, &variant);
        if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_ARRAY ||
            dbus_message_iter_get_element_type(&variant) != DBUS_TYPE_STRING) {
            return std::nullopt;
        }
        dbus_message_iter_recurse(&variant, &uris);
        // An empty array passes the element type check above but has no current element, so it
        // ends here.
        if (dbus_message_iter_get_arg_type(&uris) != DBUS_TYPE_STRING) return std::nullopt;
        const char* uri = nullptr;
        dbus_message_iter_get_basic(&uris, &uri);
        // Copied, because uri points into memory that the message owns.
        return std::string(uri);
    }
    return std::nullopt;
}

PickAnswer ReadResponse(DBusMessage* signal) {
    // With the signature settled here, the code and the results can be read below without further
    // type checks.
    if (!dbus_message_has_signature(signal, "ua{sv}")) {
        return Unavailable(std::string("the portal's Response is malformed (signature ") +
                           dbus_message_get_signature(signal) + ")");
    }
    DBusMessageIter args;
    dbus_message_iter_init(signal, &args);
    dbus_uint32_t code = 0;
    dbus_message_iter_get_basic(&args, &code);
    // Code 1 means the user closed the dialog, and 0 means a choice was made. Other codes count as
    // Unavailable.
    if (code == 1) return {PickOutcome::Cancelled, {}, {}};
    if (code != 0) return Unavailable("the portal ended the request without a choice (response " + std::to_string(code) + ")");
    dbus_message_iter_next(&args);
    const auto uri = FirstUri(&args);
    if (!uri) return Unavailable("the portal's Response holds no uris");
    auto path = PortalFileChooser::LocalPathOfUri(*uri);
    if (!path) return {PickOutcome::Cancelled, {}, "the portal chose something that is not a local file: " + *uri};
    return {PickOutcome::Chosen, *path, {}};
}

// The environment's session bus, or its usual socket; never one started on
// demand (libdbus's autolaunch would start a bus of its own).
std::string SessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
    // A relative folder is ignored. With /run/user/1000 the result is
    // "unix:path=/run/user/1000/bus", given only if a socket exists there; otherwise the empty
    // result makes Run answer Unavailable.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat info {};
        if (::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) return "unix:path=" + socket;
    }
    return {};
}

// Process id and counter make the token differ for each request: process 4242 gets vell4242_1,
// then vell4242_2. It ends up as a part of an object path, so it may hold only letters, digits and
// underscores. The counter is atomic because several choosers' workers may call this.
std::string NewToken() {
    static std::atomic<unsigned> counter{0};
    return "vell" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
}

}  // namespace

PortalFileChooser::PortalFileChooser(std::string busAddress) : _address(std::move(busAddress)) {}

// The join keeps the members that Run uses alive until the worker has left it. If the loop is
// still waiting, it then sends Close to the portal first.
PortalFileChooser::~PortalFileChooser() {
    _stop = true;
    if (_worker.joinable()) _worker.join();
}

void PortalFileChooser::Start(const PictureRequest& request, Reply reply) {
    // The request is copied, as the caller's reference may end before the worker does. Assigning
    // to a thread that is still joinable would terminate the program, so a chooser takes one
    // Start.
    _worker = std::thread([this, request, reply = std::move(reply)] {
        PickAnswer answer = Run(request);
        // An answer that comes after the stop is dropped.
        if (!_stop) reply(std::move(answer));
    });
}

PickAnswer PortalFileChooser::Run(const PictureRequest& request) {
    dbus_threads_init_default();
    // Shared by the bus calls below; libdbus expects an unset error each time, so each failure
    // returns before the next call.
    BusError error;
    Connection connection;
    const std::string address = _address.empty() ? SessionBusAddress() : _address;
    if (address.empty()) return Unavailable("no session bus is named (DBUS_SESSION_BUS_ADDRESS)");
    connection.bus = dbus_connection_open_private(address.c_str(), &error.error);
    // A private connection is not registered on opening; this gives it the unique name that
    // RequestPath needs below.
    if (connection.bus && !dbus_bus_register(connection.bus, &error.error)) {
        return Unavailable("the session bus cannot be reached: " + error.Text());
    }
    if (!connection.bus) return Unavailable("the session bus cannot be reached: " + error.Text());
    DBusConnection* bus = connection.bus;
    // With this flag on, libdbus would end the whole process when the bus goes away; here the loop
    // reports it instead.
    dbus_connection_set_exit_on_disconnect(bus, FALSE);

    const bool owned = dbus_bus_name_has_owner(bus, kPortalName, &error.error);
    if (error.IsSet()) return Unavailable("the session bus cannot be asked for the portal: " + error.Text());
    if (!owned) return Unavailable("no desktop portal runs on the session bus");

    // Subscribed before the call, so that a Response sent before the reply arrives is not lost.
    const std::string token = NewToken();
    // The path the portal should give the request, worked out beforehand from our bus name and
    // token.
    const std::string expected = RequestPath(dbus_bus_get_unique_name(bus), token);
    // The rule names no path, so a Response is also received if the portal picks another request
    // path than expected.
    const std::string rule = std::string("type='signal',interface='") + kRequestInterface + "',member='Response'";
    dbus_bus_add_match(bus, rule.c_str(), &error.error);
    if (error.IsSet()) return Unavailable("the Response signal cannot be subscribed to: " + error.Text());

    Message call(OpenFileCall(request, token));
    // Filled in by the send; the reply to OpenFile is recognised by carrying this number.
    dbus_uint32_t serial = 0;
    if (!call.message || !dbus_connection_send(bus, call.message, &serial)) return Unavailable("OpenFile cannot be sent");

    std::optional<std::string> handle;
    std::map<std::string, PickAnswer> responses;  // by request path
    const auto deadline = std::chrono::steady_clock::now() + kReplyTimeout;
    while (!_stop) {
        if (!dbus_connection_read_write(bus, kPollMilliseconds)) return Unavailable("the session bus closed the connection");
        // Empties the queue before the checks below, so a Response that came ahead of the method
        // reply is found in the same round.
        while (DBusMessage* raw = dbus_connection_pop_message(bus)) {
            Message incoming(raw);
            const int type = dbus_message_get_type(raw);
            if (!handle && dbus_message_get_reply_serial(raw) == serial) {
                if (type == DBUS_MESSAGE_TYPE_ERROR) {
                    BusError reply;
                    dbus_set_error_from_message(&reply.error, raw);
                    return Unavailable("the portal refused OpenFile: " + reply.Text());
                }
                const char* path = nullptr;
                if (type != DBUS_MESSAGE_TYPE_METHOD_RETURN || !dbus_message_has_signature(raw, "o") ||
                    !dbus_message_get_args(raw, nullptr, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID)) {
                    return Unavailable(std::string("the portal's reply to OpenFile is malformed (signature ") +
                                       dbus_message_get_signature(raw) + ")");
                }
                // Copies the text, as path points into the message that is released at the end of
                // this pass.
                handle = path;
            } else if (dbus_message_is_signal(raw, kRequestInterface, "Response") && dbus_message_get_path(raw)) {
                // Stored under its path even while the handle is unknown. emplace keeps the first
                // Response for a path and ignores later ones.
                responses.emplace(dbus_message_get_path(raw), ReadResponse(raw));
            }
        }
        if (handle) {
            // The path the portal returned is tried first, then the predicted one.
            for (const std::string& path : {*handle, expected}) {
                if (auto found = responses.find(path); found != responses.end()) return found->second;
            }
        } else if (std::chrono::steady_clock::now() > deadline) {
            return Unavailable("the portal did not answer OpenFile");
        }
    }
    // Stopped: close the dialog the portal may be showing.
    Message close(dbus_message_new_method_call(kPortalName, handle ? handle->c_str() : expected.c_str(),
                                               kRequestInterface, "Close"));
    // Without a handle yet, Close went to the expected path. No reply is asked for, since nothing
    // would read it.
    if (close.message) {
        dbus_message_set_no_reply(close.message, TRUE);
        dbus_connection_send(bus, close.message, nullptr);
        // Run's return closes the connection, so a message still queued would be lost without the
        // flush.
        dbus_connection_flush(bus);
    }
    return {PickOutcome::Cancelled, {}, {}};
}

std::optional<std::string> PortalFileChooser::LocalPathOfUri(std::string_view uri) {
    if (!StartsWithNoCase(uri, "file://")) return std::nullopt;
    std::string_view rest = uri.substr(7);
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    // The length check rejects longer names such as "localhost.example", which the prefix test
    // alone would let through.
    if (!host.empty() && !(host.size() == 9 && StartsWithNoCase(host, "localhost"))) return std::nullopt;
    const std::string_view encoded = rest.substr(slash);
    // A bare '?' or '#' would start a query or fragment; as part of a file name they arrive as %3F
    // and %23 and are decoded below.
    if (encoded.find_first_of("?#") != std::string_view::npos) return std::nullopt;
    std::string path;
    for (size_t i = 0; i < encoded.size(); ++i) {
        char c = encoded[i];
        if (c == '%') {
            // Both digits must lie inside the text: "/a%4" stops here, while "/a%41" becomes
            // "/aA".
            if (i + 2 >= encoded.size()) return std::nullopt;
            const int high = HexDigit(encoded[i + 1]);
            const int low = HexDigit(encoded[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            c = static_cast<char>(high * 16 + low);
            // A zero byte would cut the path short in every C call that takes it.
            if (c == '\0') return std::nullopt;
            i += 2;
        }
        path.push_back(c);
    }
    // Whole parts only: "." and ".." would make the path say something other than it shows.
    for (size_t start = 1; start <= path.size();) {
        // Works on the decoded path, so "%2e%2e" is caught as well as "..". "/a/../b" is refused
        // at its second part, while "/a..b" passes. Without a further slash, find returns npos and
        // min turns it into the path's end.
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = std::string_view(path).substr(start, end - start);
        if (part == "." || part == "..") return std::nullopt;
        start = end + 1;
    }
    return path;
}

// Follows the portal's naming rule: ":1.42" and "vell4242_1" give
// /org/freedesktop/portal/desktop/request/1_42/vell4242_1. The colon goes and dots become
// underscores, as an object path allows neither.
std::string PortalFileChooser::RequestPath(std::string_view uniqueName, std::string_view token) {
    std::string sender(uniqueName.substr(uniqueName.starts_with(':') ? 1 : 0));
    for (char& c : sender) {
        if (c == '.') c = '_';
    }
    return std::string(kPortalPath) + "/request/" + sender + "/" + std::string(token);
}

}  // namespace Vell::Engine
