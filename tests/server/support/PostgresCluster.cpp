/*
 * Gives the whole test program one PostgreSQL server, built on the first Get and held in a
 * function-local static whose destruction at exit stops it. Start finds the binaries, makes a
 * folder, picks a port, then runs initdb and pg_ctl through the shell; a step that fails leaves
 * its text in the shared reason string. NewDatabase relies on a started server, so callers reach
 * it only through a non-null Get.
 */
#include "PostgresCluster.h"

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace Vell::Testing {
namespace fs = std::filesystem;

namespace {

std::string FindBinaries() {
    std::error_code ec;
    std::string best;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        const fs::path bin = entry.path() / "bin";
        // Both tools must be present. Paths are compared as text, so with 15 and 16 installed the
        // folder of 16 is taken.
        if (fs::exists(bin / "initdb") && fs::exists(bin / "pg_ctl") && bin.string() > best) best = bin.string();
    }
    return best;
}

int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname then reads back. The socket is
    // closed before the return so that the server can bind that port.
    addr.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// PostgreSQL refuses to run as root: as root, the cluster runs as the
// package's "postgres" user.
std::string AsClusterUser(const std::string& command) {
    if (geteuid() != 0) return command;
    return "runuser -u postgres -- " + command;
}

std::unique_ptr<PostgresCluster>& Instance() {
    static std::unique_ptr<PostgresCluster> instance;
    return instance;
}
std::string& ReasonText() {
    static std::string reason;
    return reason;
}

}  // namespace

PostgresCluster* PostgresCluster::Get() {
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so a failed start is not repeated: later calls return nullptr at
        // once and the reason stays as it was.
        tried = true;
        // The constructor is private, so std::make_unique could not call it.
        std::unique_ptr<PostgresCluster> cluster(new PostgresCluster());
        if (cluster->Start(ReasonText())) Instance() = std::move(cluster);
    }
    return Instance().get();
}

const std::string& PostgresCluster::Reason() { return ReasonText(); }

bool PostgresCluster::Start(std::string& reason) {
    _bin = FindBinaries();
    if (_bin.empty()) {
        reason = "no PostgreSQL binaries under /usr/lib/postgresql/*/bin (install the postgresql package)";
        return false;
    }
    char pattern[] = "/tmp/vell-pg-XXXXXX";
    if (!mkdtemp(pattern)) {
        reason = "cannot make a temporary folder";
        return false;
    }
    _dir = pattern;
    if (geteuid() == 0) {
        passwd* pw = getpwnam("postgres");
        if (!pw) {
            reason = "running as root and no \"postgres\" user to run the cluster as";
            return false;
        }
        // mkdtemp makes the folder for its creator alone. As root, the commands run as postgres,
        // which could not write there without owning it.
        if (chown(_dir.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            reason = "cannot hand the temporary folder to the postgres user";
            return false;
        }
    }
    _port = FreePort();
    const std::string data = _dir + "/data";
    const std::string init = AsClusterUser(_bin + "/initdb -D " + data + " -U vell --auth=trust -E UTF8 >" + _dir +
                                           "/initdb.log 2>&1");
    if (std::system(init.c_str()) != 0) {
        reason = "initdb failed (see " + _dir + "/initdb.log)";
        return false;
    }
    // With -w, pg_ctl returns once the server is up, so NewDatabase can connect straight away. The
    // socket goes into the cluster's own folder, and fsync is off because the data need not
    // outlive the tests.
    const std::string start = AsClusterUser(_bin + "/pg_ctl -D " + data + " -l " + _dir + "/server.log -w -o \"-p " +
                                            std::to_string(_port) + " -k " + _dir +
                                            " -c listen_addresses=127.0.0.1 -c fsync=off\" start >/dev/null 2>&1");
    if (std::system(start.c_str()) != 0) {
        reason = "pg_ctl start failed (see " + _dir + "/server.log)";
        return false;
    }
    // The destructor runs pg_ctl stop only when this is set, that is, after a successful start.
    _running = true;
    return true;
}

std::string PostgresCluster::NewDatabase() {
    // Process 4242 gets vell_test_4242_1, then vell_test_4242_2.
    const std::string name = "vell_test_" + std::to_string(getpid()) + "_" + std::to_string(++_nextDatabase);
    // CREATE DATABASE needs a connection to a database that exists already; initdb makes
    // "postgres", and trust authentication lets "vell" in without a password.
    const std::string admin = "postgresql://vell@127.0.0.1:" + std::to_string(_port) + "/postgres";
    PGconn* conn = PQconnectdb(admin.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        // Copied first, because PQfinish frees the connection that owns the message.
        std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("cannot reach the test cluster: " + message);
    }
    PQclear(PQexec(conn, ("CREATE DATABASE " + name).c_str()));
    PQfinish(conn);
    return "postgresql://vell@127.0.0.1:" + std::to_string(_port) + "/" + name;
}

PostgresCluster::~PostgresCluster() {
    if (_running) {
        const std::string stop =
            AsClusterUser(_bin + "/pg_ctl -D " + _dir + "/data -m immediate -w stop >/dev/null 2>&1");
        (void)std::system(stop.c_str());
    }
    std::error_code ec;
    if (!_dir.empty()) fs::remove_all(_dir, ec);
}

}  // namespace Vell::Testing
