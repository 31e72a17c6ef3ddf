// The authored content: every asset under resources/Conversations and the
// catalogue pass the content checks; and each check finds the fault it is
// for in a small broken fixture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "ContentChecks.h"

namespace Vell::ContentChecks {
namespace {

namespace fs = std::filesystem;
using Engine::Json;

// Content assets, scenes, the catalogue and picture sources are all located from here, so the
// tests do not depend on the directory they are started from.
const fs::path SourceDir = VELL_SOURCE_DIR;

// A path that cannot be opened leaves the parser with no input, so it throws and the calling test
// fails.
Json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    return Json::parse(in);
}

// Every entry starts on a new line, which sets the list below the text it is appended to. No
// problems gives an empty string.
std::string Joined(const Problems& problems) {
    std::string out;
    for (const auto& p : problems) out += "\n  " + p;
    return out;
}

std::vector<fs::path> ContentAssets() {
    std::vector<fs::path> assets;
    for (const auto& entry : fs::directory_iterator(SourceDir / "resources/Conversations")) {
        if (entry.path().extension() == ".json") assets.push_back(entry.path());
    }
    // Directory order is unspecified. Sorting makes failures appear in the same order everywhere,
    // and makes the first owner of a shared audio location the same file each time.
    std::sort(assets.begin(), assets.end());
    return assets;
}

// ---------------------------------------------------------------- the real content

TEST(AuthoredContent, EveryAssetPassesTheChecks) {
    const auto assets = ContentAssets();
    // With no assets the loop would check nothing and the test would pass, so an empty list has to
    // stop it.
    ASSERT_FALSE(assets.empty());
    for (const auto& path : assets) {
        const Json asset = ReadJson(path);
        Problems problems = CheckAsset(asset);
        // Pictures are looked for under content, while the assets themselves lie under resources.
        // Both lists of problems are joined so that one failure reports everything about an asset.
        Problems pictures = CheckPictureSources(asset, SourceDir / "content");
        problems.insert(problems.end(), pictures.begin(), pictures.end());
        EXPECT_TRUE(problems.empty()) << path.filename() << ":" << Joined(problems);
    }
}

TEST(AuthoredContent, NoTwoAssetsShareAnAudioLocation) {
    // Maps each audio location to the first file found using it.
    std::map<std::string, std::string> owner;
    for (const auto& path : ContentAssets()) {
        const std::string text = [&] { std::ifstream in(path); return std::string(std::istreambuf_iterator<char>(in), {}); }();
        Json asset = Json::parse(text);
        std::vector<std::string> locations;
        // A lambda cannot call itself by name, so it is passed to itself as self. The return type
        // is written out because it has to be known at the recursive call.
        auto visit = [&](const Json& node, auto&& self) -> void {
            if (node.is_object()) {
                // Empty locations are left out; otherwise any two files with unvoiced lines would
                // seem to share one.
                if (auto it = node.find("_audioLocation"); it != node.end() && it->is_string() && !it->get<std::string>().empty()) {
                    locations.push_back(it->get<std::string>());
                }
            }
            // Walks into both arrays and objects, so locations in nested questions and branches
            // are found at any depth.
            if (node.is_structured()) for (const auto& child : node) self(child, self);
        };
        visit(asset, visit);
        for (const auto& location : locations) {
            // emplace keeps an existing entry, so a location already seen returns its first owner.
            // If that owner is this same file the line passes, because repeats within one asset
            // are CheckAsset's business. If it is another file, the check fails and names both.
            auto [it, fresh] = owner.emplace(location, path.filename().string());
            EXPECT_TRUE(fresh || it->second == path.filename().string())
                << location << " is in " << it->second << " and " << path.filename();
        }
    }
}

TEST(AuthoredContent, TheCatalogueIsConsistentWithItsScenesAndAssets) {
    const Json catalogue = ReadJson(SourceDir / "resources/JsonFiles/challengeDetails.json");
    const Problems problems = CheckCatalogue(catalogue);
    EXPECT_TRUE(problems.empty()) << Joined(problems);

    // Scenes without a file are collected and only printed at the end; they do not fail the test.
    std::vector<std::string> absent;
    for (const auto& line : catalogue["Data"]) {
        const std::string scene = line.value("_sceneName", "");
        const fs::path scenePath = SourceDir / "resources/Scenes" / (scene + ".json");
        if (!fs::exists(scenePath)) {
            absent.push_back(scene);
            continue;
        }
        const auto assets = ContentAssetsOfScene(ReadJson(scenePath));
        // A scene that names no asset would otherwise slip through, as the loop below would have
        // nothing to do.
        EXPECT_FALSE(assets.empty()) << scene << " names no content asset";
        for (const auto& asset : assets) {
            const fs::path assetPath = SourceDir / "resources" / (asset + ".json");
            // Stops the whole test, since the next step reads this file.
            ASSERT_TRUE(fs::exists(assetPath)) << scene << " names " << asset << ", which does not exist";
            // Each level the catalogue offers needs its own model audio.
            EXPECT_GE(AudioLevels(ReadJson(assetPath)), line.value("_difficultyLevels", 1))
                << scene << ": the catalogue offers more levels than " << asset << " has audio for";
        }
    }
    if (!absent.empty()) {
        std::string names;
        for (const auto& s : absent) names += " " + s;
        std::cout << "[ NOTE     ] catalogue scenes not on this branch yet, not checked:" << names << "\n";
    }
}

// ---------------------------------------------------------------- each check finds its fault

Json Line(const std::string& english, const std::string& japanese, const std::string& location) {
    // The picture fields are empty, so a line made here raises no picture problem until a test
    // fills one in. Leaving japanese or location empty is how the tests make untranslated or
    // unvoiced lines.
    return Json{{"_name", "A"}, {"_type", 1}, {"_english", english}, {"_japanese", japanese},
                {"_audioLocation", location}, {"_backgroundAssets", ""}, {"_characterAssets", ""},
                {"_animationLayerAssets", Json::array()}, {"_slideInData", {{"_isSlideIn", false}, {"_assetName", ""}}}};
}

// Office is the one picture referenced, so a line that names another, such as "Brown", becomes a
// fault without further setup.
Json Asset(std::vector<Json> lines, std::vector<Json> vocabulary = {}) {
    return Json{{"_dialouges", lines}, {"_vocabLearned", vocabulary}, {"_imageReferences", Json::array({"Images/EP1/Office"})}};
}

TEST(ContentChecks, WordsFollowTheAppsWordRule) {
    // Words come out in lower case without tags or punctuation. The apostrophe in "it's" is kept,
    // while the hyphen is dropped and its halves joined, giving "email".
    EXPECT_EQ(Words("Hello, <u>Ms.</u> Carter! It's e-mail."), (std::vector<std::string>{"hello", "ms", "carter", "it's", "email"}));
    EXPECT_TRUE(Words("  ,.! ").empty());
}

// Pairs an asset with its outcome. A null expected text means the asset must give no problem at
// all.
struct Case {
    const char* name;
    Json asset;
    const char* expected;  // a part of the one problem expected; nullptr: none
};

TEST(ContentChecks, EachCheckFindsItsFault) {
    // The vocabulary cases lean on this sentence. "voice" must not match inside "invoice", "send
    // invoice" must not match across "the", and "send the invoice" must match because its words
    // follow each other.
    const Json good = Line("I will send the invoice.", "請求書をお送りします。", "X_Line01");
    const Json vocab = Line("invoice", "請求書", "");
    Json withPicture = Line("Hi.", "こんにちは。", "X_Line02");
    withPicture["_characterAssets"] = "Brown";
    Json inSlideIn = Line("Hi.", "こんにちは。", "X_Line02");
    // _isSlideIn stays false here, yet the named picture still has to be referenced.
    inSlideIn["_slideInData"]["_assetName"] = "Lopez";
    // Two options and no right answer yet. Since the index counts from zero, 1 is the last valid
    // answer and 2 is the first one past the end.
    Json question{{"_question", Line("Which?", "どれ？", "Q_1")}, {"_options", Json::array({Json::object(), Json::object()})}};
    Json badQuestion = question;
    badQuestion["_correctOption"] = 2;
    Json goodQuestion = question;
    goodQuestion["_correctOption"] = 1;
    // A vocabulary test: its questions and words are slots the pool fills.
    auto vocabularyTest = [&](const Json& poolEntry) {
        // "Word 1" occurs in no line, and the question added next has no options. Either would be
        // a fault in an ordinary asset, but both are accepted here because the asset has a pool in
        // _vocabTestQuestions. The pool entries themselves are still checked.
        Json asset = Asset({good}, {Line("Word 1", "出題される単語", "")});
        asset["_questions"] = Json::array({Json{{"_question", Line("Question 1", "第1問", "")}, {"_options", Json::array()}, {"_correctOption", 0}}});
        asset["_vocabTestQuestions"] = Json::array({poolEntry});
        return asset;
    };
    Json negotiation = Asset({good});
    // The untranslated line sits inside a branch and not in _dialouges, which shows that the check
    // reaches nested lines.
    negotiation["_branches"] = Json::array({Json{{"_initialConversation", Json::array({Line("No.", "", "N_1")})}}});

    // Every faulty asset must give exactly one problem, so a new case should be sound in all other
    // respects. Two copies of the good line, for instance, differ from a sound asset only in
    // sharing an audio location.
    const Case cases[] = {
        {"a sound asset", Asset({good}, {vocab}), nullptr},
        {"an untranslated line", Asset({Line("I will send the invoice.", "", "X_Line01")}), "no Japanese translation"},
        {"a line 'translated' as English", Asset({Line("Hello.", "Hello.", "X_Line01")}), "no Japanese translation"},
        {"a blank line", Asset({Line(" ... ", "。", "X_Line01")}), "no English text"},
        {"an unglossed vocabulary word", Asset({good}, {Line("invoice", "", "")}), "no Japanese translation"},
        {"a vocabulary word in no line", Asset({good}, {Line("budget", "予算", "")}), "'budget' occurs in no line"},
        {"a vocabulary word only inside another", Asset({good}, {Line("voice", "声", "")}), "'voice' occurs in no line"},
        {"a phrase whose words are apart", Asset({good}, {Line("send invoice", "請求書を送る", "")}), "occurs in no line"},
        {"a phrase in order", Asset({good}, {Line("send the invoice", "請求書を送る", "")}), nullptr},
        {"a line of a nested kind untranslated", negotiation, "no Japanese translation of 'No.'"},
        {"a right option past the options", Asset({good, Json{{"_questions", Json::array({badQuestion})}}}), "_correctOption 2"},
        {"a right option among them", Asset({good, Json{{"_questions", Json::array({goodQuestion})}}}), nullptr},
        {"a vocabulary test's slots", vocabularyTest(goodQuestion), nullptr},
        {"a vocabulary test's pool entry past its options", vocabularyTest(badQuestion), "/_vocabTestQuestions/0: _correctOption 2"},
        {"a character not referenced", Asset({withPicture}), "picture 'Brown'"},
        {"a slide-in not referenced", Asset({inSlideIn}), "picture 'Lopez'"},
        {"an audio location used twice", Asset({good, good}), "also used at"},
    };
    for (const auto& c : cases) {
        // Adds the case's name to any failure inside the loop, where the line number alone would
        // not tell the cases apart.
        SCOPED_TRACE(c.name);
        const Problems problems = CheckAsset(c.asset);
        if (!c.expected) {
            EXPECT_TRUE(problems.empty()) << Joined(problems);
            continue;
        }
        // Requiring exactly one problem also catches a fault reported twice or a second check
        // firing by mistake.
        ASSERT_EQ(problems.size(), 1u) << Joined(problems);
        EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
    }
}

TEST(ContentChecks, TheCatalogueCheckFindsSharedIdsAndScenes) {
    // levels defaults to 1, so the cases about ids and scenes carry a valid level count and only
    // the "no levels" case sets 0.
    auto line = [](int id, const char* scene, int levels = 1) {
        return Json{{"_id", id}, {"_challengeName", "C"}, {"_episodeName", "Episode 1"}, {"_sceneName", scene}, {"_difficultyLevels", levels}};
    };
    const struct {
        const char* name;
        Json catalogue;
        const char* expected;
    } cases[] = {
        {"distinct", Json{{"Data", {line(1, "A"), line(2, "B")}}}, nullptr},
        {"a shared id", Json{{"Data", {line(1, "A"), line(1, "B")}}}, "_id 1 is also the id of /Data/0"},
        {"a shared scene", Json{{"Data", {line(1, "A"), line(2, "A")}}}, "scene 'A' is also"},
        {"no levels", Json{{"Data", {line(1, "A", 0)}}}, "_difficultyLevels"},
        {"no lines at all", Json::object(), "no Data array"},
    };
    // The shared id must be reported with the place of the earlier entry, /Data/0, so that both
    // lines can be found. A catalogue without Data is itself a problem and is not treated as an
    // empty one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Problems problems = CheckCatalogue(c.catalogue);
        if (!c.expected) {
            EXPECT_TRUE(problems.empty()) << Joined(problems);
            continue;
        }
        ASSERT_EQ(problems.size(), 1u) << Joined(problems);
        EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
    }
}

TEST(ContentChecks, PictureSourcesAreFoundByEpisodePrefixAndUiFolder) {
    // Two references resolve and two do not. "Nobody" has no source in its episode. Office exists
    // for EP1 but not for EP9, so the episode must take part in the lookup and a matching file
    // name is not enough. This runs against the real content folder, so renaming the sources of
    // the first two would break it.
    Json asset{{"_imageReferences", Json::array({"Images/EP1/Office", "Images/UI/Menu/Lock", "Images/EP1/Nobody", "Images/EP9/Office"})}};
    const Problems problems = CheckPictureSources(asset, SourceDir / "content");
    ASSERT_EQ(problems.size(), 2u) << Joined(problems);
    // Problems come in the order of the references, which lets each one be checked by position.
    EXPECT_NE(problems[0].find("Images/EP1/Nobody"), std::string::npos);
    EXPECT_NE(problems[1].find("Images/EP9/Office"), std::string::npos);
}

TEST(ContentChecks, AudioLevelsAreTheBlankListsOrOne) {
    EXPECT_EQ(AudioLevels(Json::object()), 1);
    // An empty list counts like an absent one, so the result never drops to 0. Otherwise the
    // number of lists decides, whatever they hold: three empty objects give 3.
    EXPECT_EQ(AudioLevels(Json{{"_blankWordsByDifficultyLevel", Json::array()}}), 1);
    EXPECT_EQ(AudioLevels(Json{{"_blankWordsByDifficultyLevel", Json::array({Json::object(), Json::object(), Json::object()})}}), 3);
}

}  // namespace
}  // namespace Vell::ContentChecks
