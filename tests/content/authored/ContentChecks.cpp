/*
 * Walks authored assets as plain JSON and gathers readable problem lines, so one run can report
 * several faults at once. The asset checks share one recursive walk, ForEachObject, and pick out
 * records by the keys they hold. Str turns a missing or non-string member into an empty string,
 * which lets each check treat absent and blank text alike. CheckAsset runs five asset checks in a
 * fixed order and joins their lines; the catalogue, picture source and scene functions stand apart
 * from it. Nothing is remembered between calls.
 */
#include "ContentChecks.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace Vell::ContentChecks {

using Engine::Json;

namespace {

// Both brackets go with the tag, so "a <b>big</b> dog" gives "a big dog". An unclosed '<' drops
// the rest of the text.
std::string StripTags(const std::string& text) {
    std::string out;
    bool inTag = false;
    for (char c : text) {
        if (c == '<') inTag = true;
        // This must sit between the two bracket tests: '<' has already switched copying off, and
        // '>' switches it on again only after being skipped itself.
        if (!inTag) out += c;
        if (c == '>') inTag = false;
    }
    return out;
}

// One such byte is enough. In valid UTF-8 these values occur only as lead bytes, so the
// continuation bytes of another character cannot match by chance; "é" is 0xC3 0xA9 and does not
// count.
bool HasJapanese(const std::string& text) {
    // Hiragana, katakana, CJK ideographs and full-width forms are all
    // three-byte UTF-8 sequences led by 0xE3..0xE9 or 0xEF.
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return (b >= 0xE3 && b <= 0xE9) || b == 0xEF;
    });
}

std::string Str(const Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Calls f(record, path) for every object in the document.
template <class F>
void ForEachObject(const Json& node, const std::string& path, F&& f) {
    // An object is passed to f before its children, and the walk goes on inside it, so nested
    // records are visited too. The root's path is whatever the caller gave, here an empty string,
    // and a question in a list gets a path such as "/_questions/0".
    if (node.is_object()) {
        f(node, path);
        for (auto it = node.begin(); it != node.end(); ++it) ForEachObject(*it, path + "/" + it.key(), f);
    } else if (node.is_array()) {
        for (std::size_t i = 0; i < node.size(); ++i) ForEachObject(node[i], path + "/" + std::to_string(i), f);
    }
}

bool IsDialogueRecord(const Json& object) { return !Str(object, "_audioLocation").empty(); }

// The result is a reference, so the fallback is a static that outlives the call. Callers can loop
// over it without testing for a missing list.
const Json& Vocabulary(const Json& asset) {
    static const Json none = Json::array();
    auto it = asset.find("_vocabLearned");
    return it != asset.end() && it->is_array() ? *it : none;
}

bool ContainsSequence(const std::vector<std::string>& words, const std::vector<std::string>& phrase) {
    // std::search reports an empty pattern as found at the start, so a wordless phrase has to be
    // turned away first.
    if (phrase.empty() || phrase.size() > words.size()) return false;
    return std::search(words.begin(), words.end(), phrase.begin(), phrase.end()) != words.end();
}

}  // namespace

// Punctuation is dropped without splitting, so "Don't <b>STOP</b>, please" gives don't, stop,
// please and "check-in" gives checkin. Texts and vocabulary must both pass through here to be
// comparable.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : StripTags(text)) {
        // std::isalnum and std::tolower are undefined for negative values, which a signed char
        // would give for UTF-8 bytes. Bytes from 0x80 up are kept so that accented letters stay
        // part of their word.
        const auto b = static_cast<unsigned char>(c);
        if (c == ' ' || c == '\t' || c == '\n') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else if (std::isalnum(b) || c == '\'' || b >= 0x80) {
            word += static_cast<char>(std::tolower(b));
        }
    }
    // The last word has no white space after it to push it.
    if (!word.empty()) words.push_back(word);
    return words;
}

Problems CheckTranslations(const Json& asset) {
    Problems problems;
    auto check = [&](const Json& record, const std::string& path) {
        const std::string english = Str(record, "_english");
        const std::string japanese = Str(record, "_japanese");
        // English is judged by its words, so a text of punctuation or tags alone counts as
        // missing. Such a record gets this one line, and its Japanese is not looked at.
        if (Words(english).empty()) problems.push_back(path + ": no English text");
        else if (!HasJapanese(japanese)) problems.push_back(path + ": no Japanese translation of '" + english + "'");
    };
    ForEachObject(asset, "", [&](const Json& object, const std::string& path) {
        if (IsDialogueRecord(object)) check(object, path);
    });
    // Vocabulary entries are checked by position because they need not hold an _audioLocation,
    // which the walk above requires.
    const Json& vocabulary = Vocabulary(asset);
    for (std::size_t i = 0; i < vocabulary.size(); ++i) check(vocabulary[i], "/_vocabLearned/" + std::to_string(i));
    return problems;
}

// A vocabulary test's "_questions" and "_vocabLearned" are slots: the
// number of words asked, filled at run time from the "_vocabTestQuestions" pool.
bool IsVocabularyTest(const Json& asset) {
    auto pool = asset.find("_vocabTestQuestions");
    return pool != asset.end() && pool->is_array() && !pool->empty();
}

Problems CheckVocabularyOccurs(const Json& asset) {
    if (IsVocabularyTest(asset)) return {};
    std::vector<std::vector<std::string>> texts;
    for (auto it = asset.begin(); it != asset.end(); ++it) {
        // Leaving out the list itself keeps an entry from being found in its own text.
        if (it.key() == "_vocabLearned") continue;
        ForEachObject(*it, "", [&](const Json& object, const std::string&) {
            const std::string english = Str(object, "_english");
            if (!english.empty()) texts.push_back(Words(english));
        });
    }
    Problems problems;
    const Json& vocabulary = Vocabulary(asset);
    for (std::size_t i = 0; i < vocabulary.size(); ++i) {
        const std::string entry = Str(vocabulary[i], "_english");
        const auto phrase = Words(entry);
        // The phrase must lie within a single text; words spread over two neighbouring lines do
        // not match. "check in" is found in "please check in now" but not in "checking in". An
        // entry without words is found nowhere and is reported.
        const bool found = std::any_of(texts.begin(), texts.end(), [&](const auto& words) { return ContainsSequence(words, phrase); });
        if (!found) problems.push_back("/_vocabLearned/" + std::to_string(i) + ": '" + entry + "' occurs in no line");
    }
    return problems;
}

Problems CheckQuestions(const Json& asset) {
    Problems problems;
    const bool slots = IsVocabularyTest(asset);
    ForEachObject(asset, "", [&](const Json& object, const std::string& path) {
        auto correct = object.find("_correctOption");
        if (correct == object.end()) return;
        // In a vocabulary test only the slots are passed over. Questions in the pool have paths
        // such as "/_vocabTestQuestions/0" and are still checked.
        if (slots && path.rfind("/_questions/", 0) == 0) return;
        auto options = object.find("_options");
        // Missing options count as 0, so no index can be right for them.
        const std::size_t count = options != object.end() && options->is_array() ? options->size() : 0;
        // The type is tested before the value is read. With 3 options 0 to 2 pass, while 3, -1 and
        // the string "1" are reported.
        if (!correct->is_number_integer() || correct->get<long long>() < 0 ||
            static_cast<std::size_t>(correct->get<long long>()) >= count) {
            problems.push_back(path + ": _correctOption " + correct->dump() + " names none of its " +
                               std::to_string(count) + " options");
        }
    });
    return problems;
}

Problems CheckPictureNames(const Json& asset) {
    Problems problems;
    auto references = asset.find("_imageReferences");
    // An asset without a reference list passes, whatever pictures its records name.
    if (references == asset.end() || !references->is_array()) return problems;
    std::set<std::string> names;
    for (const auto& reference : *references) {
        if (!reference.is_string()) continue;
        const std::string path = reference.get<std::string>();
        // Records name a picture without its folder. For a reference without a slash, npos + 1
        // wraps to 0 and the whole text is kept.
        names.insert(path.substr(path.find_last_of('/') + 1));
    }
    ForEachObject(asset, "", [&](const Json& object, const std::string& path) {
        if (!IsDialogueRecord(object)) return;
        std::vector<std::string> named{Str(object, "_backgroundAssets"), Str(object, "_characterAssets")};
        if (auto layers = object.find("_animationLayerAssets"); layers != object.end() && layers->is_array()) {
            for (const auto& layer : *layers) {
                if (layer.is_string()) named.push_back(layer.get<std::string>());
            }
        }
        if (auto slideIn = object.find("_slideInData"); slideIn != object.end() && slideIn->is_object()) {
            named.push_back(Str(*slideIn, "_assetName"));
        }
        for (const auto& name : named) {
            if (!name.empty() && !names.count(name)) problems.push_back(path + ": picture '" + name + "' is not in _imageReferences");
        }
    });
    return problems;
}

Problems CheckAudioLocations(const Json& asset) {
    Problems problems;
    std::map<std::string, std::string> seen;
    ForEachObject(asset, "", [&](const Json& object, const std::string& path) {
        if (!IsDialogueRecord(object)) return;
        const std::string location = Str(object, "_audioLocation");
        // emplace leaves an existing location alone, so a third use is also reported against the
        // first one.
        auto [it, fresh] = seen.emplace(location, path);
        if (!fresh) problems.push_back(path + ": audio location '" + location + "' is also used at " + it->second);
    });
    return problems;
}

Problems CheckAsset(const Json& asset) {
    Problems all;
    // The list holds function pointers, so a check added here needs the same signature as the
    // others.
    for (auto* check : {&CheckTranslations, &CheckVocabularyOccurs, &CheckQuestions, &CheckPictureNames, &CheckAudioLocations}) {
        Problems some = check(asset);
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

int AudioLevels(const Json& asset) {
    auto levels = asset.find("_blankWordsByDifficultyLevel");
    const int count = levels != asset.end() && levels->is_array() ? static_cast<int>(levels->size()) : 0;
    // A missing or empty list still counts as one level, so the result is at least 1.
    return std::max(count, 1);
}

Problems CheckCatalogue(const Json& catalogue) {
    Problems problems;
    auto data = catalogue.find("Data");
    if (data == catalogue.end() || !data->is_array()) return {"the catalogue has no Data array"};
    std::map<long long, std::size_t> ids;
    std::map<std::string, std::size_t> scenes;
    for (std::size_t i = 0; i < data->size(); ++i) {
        const Json& line = (*data)[i];
        const std::string where = "/Data/" + std::to_string(i);
        auto id = line.find("_id");
        if (id == line.end() || !id->is_number_integer()) {
            problems.push_back(where + ": no integer _id");
        } else if (auto [it, fresh] = ids.emplace(id->get<long long>(), i); !fresh) {
            problems.push_back(where + ": _id " + id->dump() + " is also the id of /Data/" + std::to_string(it->second));
        }
        const std::string scene = Str(line, "_sceneName");
        if (scene.empty()) problems.push_back(where + ": no _sceneName");
        else if (auto [it, fresh] = scenes.emplace(scene, i); !fresh) {
            problems.push_back(where + ": scene '" + scene + "' is also the scene of /Data/" + std::to_string(it->second));
        }
        if (Str(line, "_challengeName").empty() || Str(line, "_episodeName").empty()) {
            problems.push_back(where + ": no _challengeName or _episodeName");
        }
        auto levels = line.find("_difficultyLevels");
        if (levels == line.end() || !levels->is_number_integer() || levels->get<long long>() < 1) {
            problems.push_back(where + ": _difficultyLevels must be a whole number of at least 1");
        }
    }
    return problems;
}

Problems CheckPictureSources(const Json& asset, const std::filesystem::path& contentDir) {
    namespace fs = std::filesystem;
    Problems problems;
    auto references = asset.find("_imageReferences");
    if (references == asset.end() || !references->is_array()) return problems;
    for (const auto& reference : *references) {
        if (!reference.is_string()) continue;
        const std::string path = reference.get<std::string>();
        // Images/<Prefix>/<Name> or Images/UI/<Folder>/<Name>
        std::vector<std::string> parts;
        std::size_t start = 0;
        // Each turn takes the text up to the next slash, and the piece after the last one is added
        // below. "Images/UI/Icons/Star" gives four parts, "Images/EP3/Door" three; a reference of
        // another shape is reported as having no source.
        for (std::size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1) {
            parts.push_back(path.substr(start, slash - start));
        }
        parts.push_back(path.substr(start));
        bool found = false;
        if (parts.size() == 4 && parts[0] == "Images" && parts[1] == "UI") {
            // directory_iterator throws on a folder that does not exist, so the branch below tests
            // contentDir first.
            found = fs::exists(contentDir / "ui" / parts[2] / (parts[3] + ".svg"));
        } else if (parts.size() == 3 && parts[0] == "Images" && fs::is_directory(contentDir)) {
            for (const auto& entry : fs::directory_iterator(contentDir)) {
                const std::string folder = entry.path().filename().string();
                // The underscore ends the prefix: EP3 matches a folder EP3_Hotel but not
                // EP30_Hotel.
                if (folder.rfind(parts[1] + "_", 0) == 0 && fs::exists(entry.path() / "images" / (parts[2] + ".svg"))) found = true;
            }
        }
        if (!found) problems.push_back("picture '" + path + "' has no SVG source under " + contentDir.string());
    }
    return problems;
}

std::vector<std::string> ContentAssetsOfScene(const Json& scene) {
    std::vector<std::string> assets;
    // A lambda cannot name itself, so it is handed in as self, and the written return type is what
    // allows the recursive call.
    auto visit = [&](const Json& node, auto&& self) -> void {
        if (node.is_string()) {
            const std::string text = node.get<std::string>();
            // Strings are gathered in document order and repeats are kept. Only values are looked
            // at, not member names.
            if (text.rfind("Conversations/", 0) == 0) assets.push_back(text);
        } else if (node.is_structured()) {
            for (const auto& child : node) self(child, self);
        }
    };
    visit(scene, visit);
    return assets;
}

}  // namespace Vell::ContentChecks
