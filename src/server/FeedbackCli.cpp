/*
 * Adds the feedback commands to the command line and prints their results. The constructor binds
 * the options to members of the object, parsing then fills them in, and Run reads them to choose a
 * command and its output form. Parsed tells whether one of these commands was given and should be
 * asked before Run. The data comes straight from the reading functions of the feedback service,
 * with no log-in involved.
 */
#include "server/FeedbackCli.h"

#include <CLI/CLI.hpp>

#include <fstream>
#include <ostream>
#include <stdexcept>

#include "server/FeedbackService.h"

namespace Vell::Server {

using Backend::Json;

namespace {

void PrintNamed(std::ostream& out, const char* title, const Json& namedValues) {
    if (namedValues.empty()) return;
    out << title << ":\n";
    // value() supplies an empty text when a member is absent, so an incomplete entry still prints
    // a line.
    for (const auto& entry : namedValues) out << "  " << entry.value("name", "") << ": " << entry.value("value", "") << '\n';
}

}  // namespace

// CLI11 keeps references to db and to the members bound here and writes to them while parsing.
// This object must therefore stay at the same address, and db must stay alive, until parsing is
// over.
FeedbackCommands::FeedbackCommands(CLI::App& app, std::string& db) {
    auto addDb = [&db](CLI::App* command) {
        // The three commands share one db variable. Its content at this moment is what the help
        // shows as the default.
        command->add_option("--db", db, "SQLite file path, or a postgresql:// address")->capture_default_str();
    };
    _reports = app.add_subcommand("reports", "List the feedback reports, newest first");
    _reports->add_flag("--json", _json, "Print them as JSON (fields, dimensions, attachments with size and sha256)");
    addDb(_reports);
    _report = app.add_subcommand("report", "Show one feedback report");
    _report->add_option("ID", _id, "Report id (from \"reports\")")->required();
    _report->add_flag("--json", _json, "Print it as JSON");
    _report->add_option("--attachment", _attachmentFile, "Write the report's first attachment to this file");
    addDb(_report);
    _events = app.add_subcommand("events", "List the analytics events in the order they arrived");
    _events->add_option("--user", _user, "Only this account's events");
    _events->add_flag("--json", _json, "Print them as JSON");
    addDb(_events);
}

bool FeedbackCommands::Parsed() const { return _reports->parsed() || _report->parsed() || _events->parsed(); }

int FeedbackCommands::Run(ISqlDatabase& database, std::ostream& out) const {
    if (_reports->parsed()) {
        const Json reports = ListReports(database);
        if (_json) {
            out << reports.dump(2) << '\n';
            return 0;
        }
        // Only the text form says "no reports"; with --json an empty list has already been printed
        // as [].
        if (reports.empty()) out << "no reports\n";
        for (const auto& r : reports) {
            out << r["id"].get<std::string>() << "  " << r["createdAt"].get<std::int64_t>() << "  "
                << r["userName"].get<std::string>() << "  " << r["summary"].get<std::string>() << "  ("
                << r["attachments"].size() << " attachment" << (r["attachments"].size() == 1 ? "" : "s") << ")\n";
        }
        return 0;
    }
    if (_report->parsed()) {
        // The false leaves out the attachments' base64 data, so --json prints only their
        // descriptions. The bytes are fetched separately below when a file is asked for.
        auto report = FindReport(database, _id, false);
        if (!report) throw std::runtime_error("no report has the id \"" + _id + "\"");
        // The file is written before anything is printed, so a failure ends the command with an
        // error and no partial report.
        if (!_attachmentFile.empty()) {
            if ((*report)["attachments"].empty()) throw std::runtime_error("report " + _id + " has no attachment");
            const std::string name = (*report)["attachments"][0]["name"];
            auto bytes = ReportAttachment(database, _id, name);
            // Binary mode matters for image bytes, because text mode may translate line ends on
            // Windows.
            std::ofstream file(_attachmentFile, std::ios::binary | std::ios::trunc);
            // The flush pushes buffered bytes out while the result can still be checked. Without
            // it, a full disk might only show up in the destructor, which reports nothing.
            if (!bytes || !file.write(bytes->data(), static_cast<std::streamsize>(bytes->size())) || !file.flush()) {
                throw std::runtime_error("could not write the attachment to " + _attachmentFile);
            }
        }
        if (_json) {
            out << report->dump(2) << '\n';
            return 0;
        }
        out << "Report " << _id << " from " << (*report)["userName"].get<std::string>() << " at "
            << (*report)["createdAt"].get<std::int64_t>() << "\nSummary: " << (*report)["summary"].get<std::string>()
            << '\n';
        PrintNamed(out, "Fields", (*report)["fields"]);
        PrintNamed(out, "Dimensions", (*report)["dimensions"]);
        PrintNamed(out, "Device", (*report)["deviceMetadata"]);
        for (const auto& a : (*report)["attachments"]) {
            out << "Attachment " << a["name"].get<std::string>() << " (" << a["fileName"].get<std::string>() << ", "
                << a["contentType"].get<std::string>() << ", " << a["size"].get<std::int64_t>() << " bytes, sha256 "
                << a["sha256"].get<std::string>() << ")\n";
        }
        // Printed in the text form only; the --json branch has returned by now, which keeps its
        // output parseable.
        if (!_attachmentFile.empty()) out << "wrote the first attachment to " << _attachmentFile << '\n';
        return 0;
    }
    // Reached whenever neither of the other two commands was parsed, so Run relies on Parsed
    // having been true.
    const Json events = ListAnalyticsEvents(database, _user);
    if (_json) {
        out << events.dump(2) << '\n';
        return 0;
    }
    if (events.empty()) out << "no events\n";
    for (const auto& e : events) {
        out << e["time"].get<std::int64_t>() << "  " << e["userName"].get<std::string>() << "  "
            << e["name"].get<std::string>() << "  " << e["values"].dump() << '\n';
    }
    return 0;
}

}  // namespace Vell::Server
