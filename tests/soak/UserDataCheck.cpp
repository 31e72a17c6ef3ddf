// vell-soak-userdata FILE: reads FILE the way the app reads its user data
// file at start-up (Store::ReadUserDataText, no credential store) and prints
// what it holds as one JSON line:
//   {"LevelProgress": {"1": 1.0, ...}, "MostRecentlyCompletedChallenge": "...",
//    "VocabData": N, "SkillData": N, "HasViewedTutorial": true}
// Exits 1 naming the reader's error when the file does not read as user data.
#include <fstream>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "store/UserDataFile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: vell-soak-userdata FILE\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "cannot open " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    try {
        const auto user = Vell::Store::ReadUserDataText(text.str(), argv[1], nullptr);
        nlohmann::ordered_json progress = nlohmann::ordered_json::object();
        for (const auto& [id, value] : user.LevelProgress) progress[std::to_string(id)] = value;
        nlohmann::ordered_json out;
        out["LevelProgress"] = progress;
        out["MostRecentlyCompletedChallenge"] = user.MostRecentlyCompletedChallenge.value_or("");
        out["VocabData"] = user.VocabData.size();
        out["SkillData"] = user.SkillData.size();
        out["HasViewedTutorial"] = user.HasViewedTutorial;
        std::cout << out.dump() << "\n";
    } catch (const std::exception& error) {
        std::cerr << argv[1] << ": not the app's user data: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
