#pragma once
// The vell-server command line: serve, user add, user admin, user team,
// progress, leaderboard. Returns the process exit status.
#include <iosfwd>

namespace Vell::Server {

int RunServerCli(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace Vell::Server
