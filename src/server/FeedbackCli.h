#pragma once
// The command line's feedback commands: "reports", "report ID" and "events".
#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

namespace Vell::Server {

class ISqlDatabase;

class FeedbackCommands {
public:
    // Adds the commands to app; each takes --db into db.
    FeedbackCommands(CLI::App& app, std::string& db);
    bool Parsed() const;
    // Runs the parsed command; returns the exit status. Throws std::runtime_error with a message for the user.
    int Run(ISqlDatabase& database, std::ostream& out) const;

private:
    CLI::App* _reports;
    CLI::App* _report;
    CLI::App* _events;
    bool _json = false;
    std::string _id;
    std::string _attachmentFile;
    std::string _user;
};

}  // namespace Vell::Server
