#pragma once
// A throw-away PostgreSQL cluster for tests: initdb and pg_ctl from Debian's
// postgresql package, in a temporary folder, on a free loopback port. One
// cluster per test program (started on first use, stopped at exit); each
// caller of NewDatabase gets a database of its own.
#include <optional>
#include <string>

namespace Vell::Testing {

class PostgresCluster {
public:
    // The shared cluster, or nullptr when no PostgreSQL binaries are
    // installed (Reason() then says why).
    static PostgresCluster* Get();
    static const std::string& Reason();

    // Creates an empty database and returns its postgresql:// address.
    std::string NewDatabase();
    ~PostgresCluster();

private:
    PostgresCluster() = default;
    bool Start(std::string& reason);
    std::string _bin, _dir;
    int _port = 0;
    int _nextDatabase = 0;
    bool _running = false;
};

}  // namespace Vell::Testing
