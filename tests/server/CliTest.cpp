// The vell-server program, run as a child process.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <fstream>
#include <iterator>

#include "ChildProcess.h"
#include "PostgresCluster.h"
#include "ServerHarness.h"
#include "backend/BackendTypes.h"

namespace Vell::Testing {
namespace {

using Backend::Json;

constexpr const char* Password = "Pass-Phrase-77";

// Runs the program with its own temporary folder and database path for each test. The folder is
// declared before db because members are initialised in that order and db is built from its path.
struct Cli : ::testing::Test {
    TempFolder folder;
    std::string db = (folder.Path() / "cli.sqlite").string();
    std::string out, err;
    // Returns the exit status and puts what the program printed into out and err, so these
    // describe the latest run and must be checked before the next one. The input text is what the
    // program reads on standard input.
    int Run(std::vector<std::string> args, const std::string& input = "") {
        // The program's path goes first, so callers pass just the arguments.
        args.insert(args.begin(), VELL_SERVER_PROGRAM);
        return RunProgram(args, input, out, err);
    }
};

TEST_F(Cli, HelpExplainsEveryCommand) {
    ASSERT_EQ(Run({"--help"}), 0);
    for (const char* command : {"serve", "user", "progress", "leaderboard", "reports", "report", "events"}) {
        EXPECT_NE(out.find(command), std::string::npos) << command;
    }
    ASSERT_EQ(Run({"user", "--help"}), 0);
    // The help has to say where the password comes from: it is read from standard input and is not
    // an argument.
    EXPECT_NE(out.find("standard input"), std::string::npos);
    ASSERT_EQ(Run({"serve", "--help"}), 0);
    EXPECT_NE(out.find("--listen"), std::string::npos);
    EXPECT_NE(out.find("--db"), std::string::npos);
}

TEST_F(Cli, UsageErrorsFailWithAMessage) {
    EXPECT_NE(Run({}), 0);
    // The listen value has no port, so the message must name the expected form.
    EXPECT_NE(Run({"serve", "--db", db, "--listen", "no-port"}), 0);
    EXPECT_NE(err.find("HOST:PORT"), std::string::npos);
    // Here the password is good and the name is refused; in the next line the name is good and the
    // password too short.
    EXPECT_NE(Run({"user", "add", "x'y", "--db", db}, std::string(Password) + "\n"), 0);
    EXPECT_NE(Run({"user", "add", "shorty", "--db", db}, "short\n"), 0);
    // Rights cannot be given to a user who does not exist, and the message must name that user.
    EXPECT_NE(Run({"user", "admin", "nobody", "--db", db}), 0);
    EXPECT_NE(err.find("nobody"), std::string::npos);
}

TEST_F(Cli, ServesUsersAddedOnTheCommandLineAndPrintsTheirProgress) {
    ASSERT_EQ(Run({"user", "add", "aiko", "--db", db}, std::string(Password) + "\n"), 0) << err;
    ASSERT_EQ(Run({"user", "admin", "aiko", "--db", db}), 0) << err;
    ASSERT_NE(Run({"user", "add", "aiko", "--db", db}, std::string(Password) + "\n"), 0);  // taken

    // Port 0 lets the system choose a free port, so tests do not collide. The server prints the
    // address it got, and the port is read from that line.
    ChildProcess server({VELL_SERVER_PROGRAM, "serve", "--db", db, "--listen", "127.0.0.1:0"});
    // Waiting for this line also keeps the client from connecting before the server has announced
    // itself.
    auto line = server.ReadLine();
    ASSERT_TRUE(line) << server.Stderr();
    const int port = ListeningPort(*line);
    ASSERT_GT(port, 0) << *line;

    httplib::Client client("127.0.0.1", port);
    auto login = client.Post("/v1/authenticate", Json{{"userName", "aiko"}, {"password", Password}}.dump(),
                             "application/json");
    ASSERT_TRUE(login);
    ASSERT_EQ(login->status, 200) << login->body;
    const std::string token = Json::parse(login->body)["authToken"];
    httplib::Headers auth = {{"Authorization", "Bearer " + token}};
    Backend::LogEventRequest progress(Backend::EventKeys::ProgressUpdate);
    progress.SetEventAttribute("PATH", "HighestChallengeCompleted730").SetEventAttribute("VAL", 12);
    ASSERT_EQ(client.Post("/v1/event", auth, Backend::ToJson(progress).dump(), "application/json")->status, 200);
    Backend::LogEventRequest score(Backend::EventKeys::LeaderboardUpdate);
    score.SetEventAttribute("SCORER", 38).SetEventAttribute("TEAM_TYPE", "teamtype");
    ASSERT_EQ(client.Post("/v1/event", auth, Backend::ToJson(score).dump(), "application/json")->status, 200);
    // Its result does not matter. The wrong password contains the real one, so the searches of the
    // server's output below would find it if failed attempts were written out.
    client.Post("/v1/authenticate", Json{{"userName", "aiko"}, {"password", "wrong-" + std::string(Password)}}.dump(),
                "application/json");

    // The server must answer SIGTERM with exit status 0. Waiting for its end comes before the
    // output is searched and before other commands read the database.
    server.Kill(SIGTERM);
    EXPECT_EQ(server.Wait(), 0);
    EXPECT_EQ(server.Stderr().find(Password), std::string::npos);
    EXPECT_EQ(server.Stdout().find(Password), std::string::npos);

    ASSERT_EQ(Run({"progress", "aiko", "--db", db}), 0) << err;
    // Compares the whole object, so the path sent above must be there with the number 12 and
    // nothing else beside it.
    EXPECT_EQ(Json::parse(out), (Json{{"HighestChallengeCompleted730", 12}}));
    ASSERT_EQ(Run({"leaderboard", "--db", db}), 0) << err;
    // The printed board is an object of lists; the one score posted above must appear as a single
    // entry.
    const Json board = Json::parse(out)["COURSE_COMPLETED"];
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0]["SCORER"], 38);
    EXPECT_EQ(board[0]["TEAM_TYPE"], "teamtype");
}

TEST_F(Cli, ThePasswordIsNotInTheDatabaseFiles) {
    ASSERT_EQ(Run({"user", "add", "ken", "--db", db}, std::string(Password) + "\n"), 0) << err;
    // SQLite may keep recent writes in the "-wal" file before they reach the main one, so both are
    // searched. If that file does not exist, the text read is empty and the check passes.
    for (const char* suffix : {"", "-wal"}) {
        std::ifstream file(db + suffix, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(Password), std::string::npos) << suffix;
        // Only the main file has to contain the name; without this a wrong path would also give
        // empty text and pass the password check unnoticed.
        if (*suffix == '\0') {
            EXPECT_NE(bytes.find("ken"), std::string::npos);  // the file is the one written
        }
    }
}

// Two server processes on one PostgreSQL database serve the same learner:
// a session made by one is honoured by the other, and failed log-ins add up.
TEST_F(Cli, TwoServerProcessesOnOnePostgresDatabaseServeTheSameLearner) {
    PostgresCluster* cluster = PostgresCluster::Get();
    // Without a PostgreSQL cluster the test is skipped, with the reason shown, rather than failed.
    if (!cluster) GTEST_SKIP() << PostgresCluster::Reason();
    const std::string url = cluster->NewDatabase();
    ASSERT_EQ(Run({"user", "add", "aiko", "--db", url}, std::string(Password) + "\n"), 0) << err;

    std::vector<std::unique_ptr<ChildProcess>> servers;
    std::vector<int> ports;
    // Both servers get the same database address and a free port each. The pointers are kept in
    // the vector so that the processes live until the test ends.
    for (int i = 0; i < 2; ++i) {
        servers.push_back(std::make_unique<ChildProcess>(
            std::vector<std::string>{VELL_SERVER_PROGRAM, "serve", "--db", url, "--listen", "127.0.0.1:0"}));
        auto line = servers.back()->ReadLine();
        ASSERT_TRUE(line) << servers.back()->Stderr();
        ports.push_back(ListeningPort(*line));
    }
    httplib::Client first("127.0.0.1", ports[0]);
    httplib::Client second("127.0.0.1", ports[1]);
    auto login = first.Post("/v1/authenticate", Json{{"userName", "aiko"}, {"password", Password}}.dump(),
                            "application/json");
    ASSERT_TRUE(login);
    ASSERT_EQ(login->status, 200) << login->body;
    httplib::Headers auth = {{"Authorization", "Bearer " + Json::parse(login->body)["authToken"].get<std::string>()}};

    Backend::LogEventRequest progress(Backend::EventKeys::ProgressUpdate);
    progress.SetEventAttribute("PATH", "HighestChallengeCompleted500").SetEventAttribute("VAL", 9);
    // The token was issued by the first server and is used on the second; the value written here
    // is then read back through the first. Session and progress thus both cross by way of the
    // database.
    auto update = second.Post("/v1/event", auth, Backend::ToJson(progress).dump(), "application/json");
    ASSERT_TRUE(update);
    EXPECT_EQ(update->status, 200) << update->body;
    Backend::LogEventRequest query(Backend::EventKeys::ProgressQuery);
    auto reply = first.Post("/v1/event", auth, Backend::ToJson(query).dump(), "application/json");
    ASSERT_TRUE(reply);
    EXPECT_EQ(Json::parse(reply->body)["scriptData"]["data"][0]["HighestChallengeCompleted500"], 9);

    const std::string wrong = Json{{"userName", "aiko"}, {"password", "wrong-password"}}.dump();
    // Even rounds go to the second server and odd ones to the first, so they see three and two
    // failures. The first server must still refuse the right password, which it can do only by
    // counting the other's failures too.
    for (int i = 0; i < 5; ++i) (i % 2 ? first : second).Post("/v1/authenticate", wrong, "application/json");
    auto locked = first.Post("/v1/authenticate", Json{{"userName", "aiko"}, {"password", Password}}.dump(),
                             "application/json");
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked->status, 429);
}

}  // namespace
}  // namespace Vell::Testing

namespace Vell::Testing {
namespace {

// Adds stored feedback to the command-line fixture: one report with an attachment from aiko, and
// one analytics event each from aiko and ben.
struct FeedbackCli : Cli {
    std::string reportId;
    // The lengths are given because the second part begins with a zero byte, at which a string
    // made from a plain literal would end. Both parts have 8 bytes, 16 together.
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\x01\xff tail", 8);
    void SetUp() override {
        // Lives only until SetUp returns, so the commands in the tests read what it left in the
        // database file, with no server running.
        ServerHarness server(db);
        const std::string token = server.Register("aiko", Password);
        Json report = {{"summary", "Contact form"},
                       {"fields", Json::array({Json{{"name", "Username"}, {"value", "aiko"}},
                                               Json{{"name", "Description"}, {"value", "Hello"}}})},
                       {"attachments", Json::array({Json{{"name", "Screenshot.png"}, {"fileName", "Screenshot.png"},
                                                         {"contentType", "image/png"},
                                                         {"data", "iVBORw0KGgoAAf8gdGFpbA=="}}})}};
        HttpResult posted = server.Post("/v1/reports", report.dump(), token);
        ASSERT_EQ(posted.Status, 200) << posted.Text;
        // The service chooses the id, so it is kept for the tests that look the report up.
        reportId = posted.Body["reportId"];
        Json events = {{"events", Json::array({Json{{"name", "NumSpeechRequestsSent"}, {"values", {{"TotalSpeechRequests", 3}}}}})}};
        ASSERT_EQ(server.Post("/v1/analytics", events.dump(), token).Status, 200);
        const std::string other = server.Register("ben", Password);
        ASSERT_EQ(server.Post("/v1/analytics", events.dump(), other).Status, 200);
    }
};

TEST_F(FeedbackCli, ListsAndShowsReportsAndWritesTheAttachmentOut) {
    ASSERT_EQ(Run({"reports", "--db", db}), 0) << err;
    // In the plain list the id is followed by two spaces, which separate the columns.
    EXPECT_NE(out.find(reportId + "  "), std::string::npos) << out;
    EXPECT_NE(out.find("Contact form"), std::string::npos) << out;
    ASSERT_EQ(Run({"reports", "--json", "--db", db}), 0) << err;
    const Json listed = Json::parse(out);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["fields"][1]["value"], "Hello");
    // The size is that of the decoded file, 16 bytes, not of the longer text that was sent.
    EXPECT_EQ(listed[0]["attachments"][0]["size"], png.size());

    const auto file = folder.Path() / "out.png";
    ASSERT_EQ(Run({"report", reportId, "--attachment", file.string(), "--db", db}), 0) << err;
    EXPECT_NE(out.find("Summary: Contact form"), std::string::npos) << out;
    // Opened as binary so that line ends and the zero byte come through unchanged; the file must
    // equal the original byte for byte.
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), png);

    // An id that does not exist must give a failing exit status and a message on the error output.
    EXPECT_NE(Run({"report", "0000", "--db", db}), 0);
    EXPECT_NE(err.find("no report"), std::string::npos) << err;
}

TEST_F(FeedbackCli, PrintsAnalyticsEventsOfOneAccountOrOfAll) {
    ASSERT_EQ(Run({"events", "--json", "--db", db}), 0) << err;
    // Without --user the events of both accounts are listed.
    EXPECT_EQ(Json::parse(out).size(), 2u);
    // Both accounts sent the same event, so the filter can be judged only by the count and the
    // user name.
    ASSERT_EQ(Run({"events", "--user", "ben", "--json", "--db", db}), 0) << err;
    const Json bens = Json::parse(out);
    ASSERT_EQ(bens.size(), 1u);
    EXPECT_EQ(bens[0]["userName"], "ben");
    EXPECT_EQ(bens[0]["values"]["TotalSpeechRequests"], 3);
    ASSERT_EQ(Run({"events", "--user", "ben", "--db", db}), 0) << err;
    // The plain form puts user, event name and values on one line, two spaces apart, with the
    // values as compact JSON.
    EXPECT_NE(out.find("ben  NumSpeechRequestsSent  {\"TotalSpeechRequests\":3}"), std::string::npos) << out;
}

}  // namespace
}  // namespace Vell::Testing
