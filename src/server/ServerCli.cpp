/*
 * Turns the process arguments into one backend command and an exit status. The command line is
 * parsed first; "serve" then goes to Serve, while the other commands open the database, run one
 * operation and print its result to the given stream. Serve blocks the stop signals, opens the
 * database, binds the port and stays in the server's Run until a waiting thread calls Stop. Bad
 * arguments found by Serve give 2, failures while working give 1.
 */
#include "server/ServerCli.h"

#include <CLI/CLI.hpp>
#include <pthread.h>
#include <signal.h>

#include <filesystem>
#include <iostream>
#include <thread>

#include "server/BackendService.h"
#include "server/FeedbackCli.h"
#include "server/HttpServer.h"

namespace Vell::Server {
namespace {

int Serve(const std::string& dbAddress, const std::string& listen, const std::string& content, std::ostream& out,
          std::ostream& err) {
    std::string host;
    int port = 0;
    // Checked before the database is opened, so a mistyped address neither creates nor migrates an
    // SQLite file.
    if (!SplitListenAddress(listen, host, port)) {
        err << "vell-server: --listen takes HOST:PORT, not \"" << listen << "\"\n";
        return 2;
    }
    // SIGINT and SIGTERM are taken by one waiting thread, which stops the
    // server; they are blocked before any thread starts, so every thread
    // inherits the block, and unblocked again however Serve returns.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &signals, &before);
    // Declared ahead of the database, service and server, so it is destroyed after them: the old
    // mask returns only once they are gone, on early returns and exceptions too.
    struct MaskRestore {
        const sigset_t& mask;
        ~MaskRestore() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } restore{before};

    // Each object uses the one before it, and destruction runs in reverse: the server goes first,
    // the database last.
    auto db = OpenDatabase(dbAddress);
    BackendService service(*db);
    HttpServer server(service);
    if (!content.empty()) {
        if (!std::filesystem::is_directory(content)) {
            err << "vell-server: --content: no folder " << content << '\n';
            return 2;
        }
        server.ServeStaticContent(content);
    }
    const int bound = server.Bind(host, port);
    if (bound < 0) {
        err << "vell-server: cannot listen on " << listen << '\n';
        return 1;
    }
    // std::endl flushes, so a program reading this line through a pipe gets it before Run blocks.
    out << "listening on " << host << ':' << bound << std::endl;
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&signals, &signal);
        server.Stop();
    });
    server.Run();
    // Run also returns when the socket fails; wake the waiter then.
    pthread_kill(waiter.native_handle(), SIGTERM);
    // Joining is required: destroying a joinable std::thread ends the process. It also makes sure
    // Stop has returned before the server it uses is destroyed.
    waiter.join();
    return 0;
}

// Takes the first line only and drops a trailing carriage return, so "secret\r\n" gives "secret".
// Empty input gives an empty password, which AddUser refuses as too short.
std::string ReadPassword(std::istream& in) {
    std::string password;
    std::getline(in, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
}

}  // namespace

int RunServerCli(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err) {
    CLI::App app{"vell-server: the Vell game backend (accounts, progress values, teams, the leaderboard, log "
                 "events, feedback reports, analytics events) over HTTP/JSON, stored in SQLite or PostgreSQL. TLS is left to a reverse proxy."};
    app.require_subcommand(1);
    std::string db = "vell-server.sqlite";
    // Every command binds its --db to the same variable, so the code after parsing need not know
    // which command set it.
    auto addDb = [&db](CLI::App* command) {
        command->add_option("--db", db, "SQLite file path, or a postgresql:// address")->capture_default_str();
    };

    auto* serve = app.add_subcommand("serve", "Serve the backend over HTTP until SIGINT or SIGTERM");
    std::string listen = "127.0.0.1:8080";
    std::string content;
    addDb(serve);
    serve->add_option("--content", content,
                      "Also serve this folder (content packages, dialogue audio, the listing assetbundles.json) as "
                      "static files under /content/, with byte ranges and ETags");
    serve->add_option("--listen", listen, "HOST:PORT to listen on; port 0 picks a free port, printed as "
                                          "\"listening on HOST:PORT\"")
        ->capture_default_str();

    auto* user = app.add_subcommand("user", "Manage accounts");
    user->require_subcommand(1);
    std::string name;
    auto* userAdd = user->add_subcommand("add", "Create an account; its password is read from standard input");
    userAdd->add_option("NAME", name, "User name")->required();
    addDb(userAdd);
    auto* userAdmin = user->add_subcommand("admin", "Make an account an administrator");
    userAdmin->add_option("NAME", name, "User name")->required();
    addDb(userAdmin);
    std::string teamType;
    auto* userTeam = user->add_subcommand("team", "Put an account in the team of a team type (created when new)");
    userTeam->add_option("NAME", name, "User name")->required();
    userTeam->add_option("TEAM_TYPE", teamType, "Team type")->required();
    addDb(userTeam);

    auto* progress = app.add_subcommand("progress", "Print a learner's stored progress values as JSON");
    progress->add_option("NAME", name, "User name")->required();
    addDb(progress);
    auto* leaderboard = app.add_subcommand("leaderboard", "Print the leaderboard \"COURSE_COMPLETED\" as JSON");
    addDb(leaderboard);
    FeedbackCommands feedback(app, db);

    // CLI11 reports --help by exception as well; exit prints the help or the error and picks the
    // matching status.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error, out, err);
    }

    try {
        // Must stay ahead of the OpenDatabase call below: Serve opens the database itself, after
        // blocking the signals.
        if (serve->parsed()) return Serve(db, listen, content, out, err);
        auto database = OpenDatabase(db);
        if (feedback.Parsed()) return feedback.Run(*database, out);
        BackendService service(*database);
        if (userAdd->parsed()) {
            const std::string id = service.AddUser(name, ReadPassword(in));
            out << "added user " << name << " (" << id << ")\n";
        } else if (userAdmin->parsed()) {
            service.MakeAdmin(name);
            out << name << " is an administrator\n";
        } else if (userTeam->parsed()) {
            service.JoinTeam(name, teamType);
            out << name << " is in the team of type " << teamType << '\n';
        } else if (progress->parsed()) {
            out << service.ProgressOf(name).dump(2) << '\n';
        } else if (leaderboard->parsed()) {
            out << service.Leaderboard().dump(2) << '\n';
        }
        return 0;
    } catch (const std::exception& error) {
        err << "vell-server: " << error.what() << '\n';
        return 1;
    }
}

}  // namespace Vell::Server
