/*
 * Starts a throwaway D-Bus daemon and plays the portal's side of an open-file dialog on it, so a
 * client can be tested against good, early, wrong and missing answers. PrivateBus supplies the
 * address; PortalStandIn connects to it, claims the portal's name and runs Serve on its own
 * thread. Serve decodes an OpenFile call with ReadCall, records it, then sends the reply and
 * signal that the Behaviour selects. The test thread and the serving thread share _calls, _closed
 * and _stop under _mutex, and _changed wakes the waiting test.
 */
#include "PortalStandIn.h"

#include <dbus/dbus.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace Vell::Testing {

namespace {

// The header keeps the connection as void* and so needs no D-Bus include; this restores the type.
DBusConnection* Bus(void* connection) { return static_cast<DBusConnection*>(connection); }

// "NAME:KIND=PATTERN,KIND=PATTERN" from a (sa(us)).
std::string RenderFilter(DBusMessageIter* filter) {
    // A "?" puts a wrongly shaped value into the recorded text, where a test can see it, instead
    // of reading the iterator as a type it does not hold.
    if (dbus_message_iter_get_arg_type(filter) != DBUS_TYPE_STRUCT) return "?";
    DBusMessageIter fields, rules;
    dbus_message_iter_recurse(filter, &fields);
    if (dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_STRING) return "?";
    const char* name = nullptr;
    dbus_message_iter_get_basic(&fields, &name);
    std::string out = std::string(name) + ":";
    // A name with no rule array after it gives "NAME:?", while an empty array gives just "NAME:".
    if (!dbus_message_iter_next(&fields) || dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_ARRAY) return out + "?";
    dbus_message_iter_recurse(&fields, &rules);
    bool first = true;
    // The type turns invalid past the last element, which ends the loop. A filter "Images" with
    // rules (0, "*.png") and (1, "image/png") becomes "Images:0=*.png,1=image/png".
    for (; dbus_message_iter_get_arg_type(&rules) == DBUS_TYPE_STRUCT; dbus_message_iter_next(&rules)) {
        DBusMessageIter rule;
        dbus_message_iter_recurse(&rules, &rule);
        dbus_uint32_t kind = 0;
        const char* pattern = nullptr;
        dbus_message_iter_get_basic(&rule, &kind);
        dbus_message_iter_next(&rule);
        dbus_message_iter_get_basic(&rule, &pattern);
        out += (first ? "" : ",") + std::to_string(kind) + "=" + pattern;
        first = false;
    }
    return out;
}

// Reads parent window, title and options in that order. The first argument of an unexpected type
// ends the reading and the remaining fields keep their defaults, so Serve still records a
// malformed call.
OpenFileCall ReadCall(DBusMessage* message) {
    OpenFileCall call;
    // libdbus gives null for a message without a sender, and a std::string cannot be built from
    // null.
    call.sender = dbus_message_get_sender(message) ? dbus_message_get_sender(message) : "";
    DBusMessageIter args, dict;
    if (!dbus_message_iter_init(message, &args)) return call;
    const char* text = nullptr;
    if (dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING) return call;
    dbus_message_iter_get_basic(&args, &text);
    call.parentWindow = text;
    dbus_message_iter_next(&args);
    if (dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING) return call;
    dbus_message_iter_get_basic(&args, &text);
    call.title = text;
    dbus_message_iter_next(&args);
    if (dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY) return call;
    // This is the signature of the options argument alone, such as "a{sv}". libdbus allocates the
    // string, so it is copied and then released with dbus_free.
    char* signature = dbus_message_iter_get_signature(&args);
    call.optionsSignature = signature;
    dbus_free(signature);
    dbus_message_iter_recurse(&args, &dict);
    for (; dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict)) {
        DBusMessageIter entry, value;
        dbus_message_iter_recurse(&dict, &entry);
        const char* key = nullptr;
        dbus_message_iter_get_basic(&entry, &key);
        dbus_message_iter_next(&entry);
        // The entry's value is a variant; one more step inwards reaches the real value, whose type
        // the branches below check.
        dbus_message_iter_recurse(&entry, &value);
        const std::string name = key;
        const int type = dbus_message_iter_get_arg_type(&value);
        // Unknown keys and values of the wrong type are passed over, leaving the defaults. The
        // exception is current_filter, where a wrong type is recorded as "?". Since multiple
        // defaults to true, a false there means the caller sent it.
        if (name == "handle_token" && type == DBUS_TYPE_STRING) {
            dbus_message_iter_get_basic(&value, &text);
            call.handleToken = text;
        } else if ((name == "modal" || name == "multiple") && type == DBUS_TYPE_BOOLEAN) {
            // libdbus writes a whole dbus_bool_t, which is wider than bool, so the value goes
            // through a local of that type.
            dbus_bool_t flag = FALSE;
            dbus_message_iter_get_basic(&value, &flag);
            (name == "modal" ? call.modal : call.multiple) = flag;
        } else if (name == "filters" && type == DBUS_TYPE_ARRAY) {
            DBusMessageIter filters;
            dbus_message_iter_recurse(&value, &filters);
            for (bool first = true; dbus_message_iter_get_arg_type(&filters) == DBUS_TYPE_STRUCT;
                 dbus_message_iter_next(&filters), first = false) {
                call.filters += (first ? "" : ";") + RenderFilter(&filters);
            }
        } else if (name == "current_filter") {
            call.currentFilter = RenderFilter(&value);
        }
    }
    return call;
}

// Builds the (ua{sv}) signal that ends a request. The returned message belongs to the caller,
// which passes it to SendAndFree.
DBusMessage* Response(const std::string& path, uint32_t code, const std::vector<std::string>& uris) {
    DBusMessage* signal = dbus_message_new_signal(path.c_str(), "org.freedesktop.portal.Request", "Response");
    DBusMessageIter args, results, entry, variant, list;
    dbus_message_iter_init_append(signal, &args);
    dbus_uint32_t response = code;
    dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &response);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &results);
    // Without URIs the dictionary is still opened and closed, only empty, so the signal's
    // signature stays the same.
    if (!uris.empty()) {
        const char* key = "uris";
        dbus_message_iter_open_container(&results, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "as", &variant);
        dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &list);
        for (const std::string& uri : uris) {
            const char* text = uri.c_str();
            dbus_message_iter_append_basic(&list, DBUS_TYPE_STRING, &text);
        }
        // Containers close from the innermost outwards; a parent iterator may not be used while
        // its child is open.
        dbus_message_iter_close_container(&variant, &list);
        dbus_message_iter_close_container(&entry, &variant);
        dbus_message_iter_close_container(&results, &entry);
    }
    dbus_message_iter_close_container(&args, &results);
    return signal;
}

// The connection takes its own reference when it queues the message, so the one held here is
// dropped. Serve flushes the queue afterwards.
void SendAndFree(DBusConnection* bus, DBusMessage* message) {
    dbus_connection_send(bus, message, nullptr);
    dbus_message_unref(message);
}

}  // namespace

// --- the bus ---

PrivateBus::PrivateBus() {
    // Close-on-exec keeps both pipe ends out of the daemon. The copy that the dup2 action places
    // on its stdout does survive the exec.
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        _error = "no pipe";
        return;
    }
    // With --nofork the spawned process is the daemon itself, so _daemon is the pid the destructor
    // has to stop. The unix:dir form lets the daemon choose a socket name inside the folder, which
    // is why the address must be read back.
    std::vector<std::string> args = {"dbus-daemon", "--session", "--nofork", "--print-address",
                                     "--address=unix:dir=" + _folder.Path().string()};
    // The pointers lead into the strings of args, so args must stay unchanged until the spawn is
    // done.
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&_daemon, "dbus-daemon", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        // The pid is unspecified after a failed spawn; resetting it keeps the destructor from
        // signalling some other process.
        _daemon = -1;
        _error = "dbus-daemon cannot be started (is the dbus-daemon package installed?)";
        return;
    }
    // Reading stops at the newline or at end of file. End of file can arrive only because the
    // parent's write end is already closed, so a daemon that exits without printing leaves the
    // line empty instead of blocking here.
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    ::close(out[0]);
    // _daemon stays set in this case, so the destructor still stops and reaps the process.
    if (line.empty()) {
        _error = "dbus-daemon printed no address";
    } else {
        _address = line;
    }
}

PrivateBus::~PrivateBus() {
    // Besides skipping a daemon that never started, this keeps -1 away from kill, which would take
    // it as every process the user may signal.
    if (_daemon <= 0) return;
    ::kill(_daemon, SIGTERM);
    // Waiting reaps the child and makes sure it has exited before _folder, a member, is destroyed
    // after this body.
    int status = 0;
    ::waitpid(_daemon, &status, 0);
}

// --- the stand-in ---

std::string PortalStandIn::ExpectedPath(const std::string& sender, const std::string& token) {
    // Sender ":1.42" with token "t7" ends the path in "1_42/t7": the leading colon goes and dots
    // become underscores, as an object path allows neither.
    std::string name = sender;
    if (!name.empty() && name.front() == ':') name.erase(0, 1);
    for (char& c : name) c = c == '.' ? '_' : c;
    return "/org/freedesktop/portal/desktop/request/" + name + "/" + token;
}

PortalStandIn::PortalStandIn(const std::string& address, Behaviour behaviour) : _behaviour(std::move(behaviour)) {
    // The connection is private, so no other libdbus user in the process shares it and the
    // destructor may close it.
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error);
    if (bus && dbus_bus_register(bus, &error)) {
        // Without queueing, a name that is already taken is refused at once, and _ready stays
        // false.
        const int owner = dbus_bus_request_name(bus, "org.freedesktop.portal.Desktop", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
        _ready = owner == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
    }
    if (dbus_error_is_set(&error)) _error = std::string(error.name) + ": " + error.message;
    dbus_error_free(&error);
    if (!bus) return;
    // A lost bus then ends Serve through its failed read, not the whole test process.
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    // Kept even when registering or claiming the name failed, so that the destructor closes it.
    _connection = bus;
    // The thread starts last because Serve reads _connection and must find it set.
    if (_ready) _thread = std::thread([this] { Serve(); });
}

PortalStandIn::~PortalStandIn() {
    {
        // Serve looks at _stop between reads, which wait at most 20 ms. It has to be joined before
        // the connection is closed, as it uses the connection without a lock.
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    if (_thread.joinable()) _thread.join();
    if (_connection) {
        dbus_connection_close(Bus(_connection));
        dbus_connection_unref(Bus(_connection));
    }
}

// Returns a copy made under the lock, so a test can go through it while Serve keeps appending.
std::vector<OpenFileCall> PortalStandIn::Calls() const {
    std::lock_guard lock(_mutex);
    return _calls;
}

std::vector<std::string> PortalStandIn::Closed() const {
    std::lock_guard lock(_mutex);
    return _closed;
}

bool PortalStandIn::WaitForCall() {
    std::unique_lock lock(_mutex);
    // The condition is tested before waiting, so a call that came earlier returns true at once.
    // _calls is never emptied, so later waits do not wait for a further call.
    return _changed.wait_for(lock, std::chrono::seconds(10), [this] { return !_calls.empty(); });
}

bool PortalStandIn::WaitForClose() {
    std::unique_lock lock(_mutex);
    return _changed.wait_for(lock, std::chrono::seconds(10), [this] { return !_closed.empty(); });
}

void PortalStandIn::Serve() {
    DBusConnection* bus = Bus(_connection);
    for (;;) {
        {
            std::lock_guard lock(_mutex);
            if (_stop) return;
        }
        // The short timeout brings the loop back to _stop regularly; false means the connection is
        // gone.
        if (!dbus_connection_read_write(bus, 20)) return;
        while (DBusMessage* message = dbus_connection_pop_message(bus)) {
            if (dbus_message_is_method_call(message, "org.freedesktop.portal.FileChooser", "OpenFile")) {
                const OpenFileCall call = ReadCall(message);
                {
                    std::lock_guard lock(_mutex);
                    // Recorded before anything is sent, so a client that has its answer can count
                    // on Calls() holding the call.
                    _calls.push_back(call);
                }
                _changed.notify_all();
                const std::string expected = ExpectedPath(call.sender, call.handleToken);
                // The handle goes into the reply and is also the path of the signal sent after it.
                // With OtherHandle the client hears the result only if it follows the returned
                // path.
                const std::string handle = _behaviour.reply == Reply::OtherHandle
                                               ? "/org/freedesktop/portal/desktop/request/standin/other1"
                                               : expected;
                // Uses the expected path even with OtherHandle, since no reply has told the client
                // of another one yet.
                if (_behaviour.signal == Signal::ResponseFirst) SendAndFree(bus, Response(expected, _behaviour.code, _behaviour.uris));
                DBusMessage* reply = nullptr;
                // The kind of reply does not affect the signal: an error reply is still followed
                // by a Response unless the Behaviour says otherwise.
                if (_behaviour.reply == Reply::Error) {
                    reply = dbus_message_new_error(message, "org.freedesktop.portal.Error.Failed", "the stand-in refuses");
                } else if (_behaviour.reply == Reply::NotAPath) {
                    reply = dbus_message_new_method_return(message);
                    const char* text = handle.c_str();
                    dbus_message_append_args(reply, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
                } else {
                    reply = dbus_message_new_method_return(message);
                    const char* path = handle.c_str();
                    dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID);
                }
                SendAndFree(bus, reply);
                if (_behaviour.signal == Signal::Response) {
                    SendAndFree(bus, Response(handle, _behaviour.code, _behaviour.uris));
                } else if (_behaviour.signal == Signal::Malformed) {
                    // Path, interface and member match a real Response, so the client receives it
                    // and has to notice the wrong arguments itself.
                    DBusMessage* signal = dbus_message_new_signal(handle.c_str(), "org.freedesktop.portal.Request", "Response");
                    const char* text = "not a response";
                    dbus_message_append_args(signal, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
                    SendAndFree(bus, signal);
                }
                // Sends the queued answers now instead of at the next read.
                dbus_connection_flush(bus);
            } else if (dbus_message_is_method_call(message, "org.freedesktop.portal.Request", "Close")) {
                {
                    std::lock_guard lock(_mutex);
                    // The object path is what identifies the request being closed.
                    _closed.push_back(dbus_message_get_path(message));
                }
                _changed.notify_all();
            }
            // A popped message belongs to this loop, so it is released whether or not a branch
            // handled it.
            dbus_message_unref(message);
        }
    }
}

}  // namespace Vell::Testing
