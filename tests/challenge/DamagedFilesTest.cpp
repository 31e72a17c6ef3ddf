// Every reader of a file from outside the program (content assets, the
// challenge catalogue, the settings file, animation clips and controllers)
// given a damaged file from tests/data/damaged: a syntax error, a number too
// large to read or for its member, a value of the wrong type. Each logs the
// file and the line and column or the JSON path, and the app goes on as it
// does when the file is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ChallengeTestSupport.h"
#include "challenge/ContentAssetLoader.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/storage/Resources.h"
#include "persistence/AppSettings.h"
#include "store/App.h"

namespace Vell::Testing {
namespace {

// VELL_TEST_DATA has to be a string literal macro, because it is joined to "/damaged" at compile
// time. The resource root and the settings paths below are built from this folder.
const std::filesystem::path Damaged = VELL_TEST_DATA "/damaged";

// The built-in resources come from one folder for the scope's lifetime.
class ResourcesFrom {
public:
    // The member initialiser copies the current roots before the body replaces them. Taken in the
    // other order, the copy would hold the test folder and the destructor would have nothing to go
    // back to.
    explicit ResourcesFrom(const std::filesystem::path& root) : _previous(Engine::Resources::Roots()) {
        Engine::Resources::SetRoot(root);
    }
    // Rebuilds the saved list in its old order: for roots A, B, C it calls SetRoot(A), then
    // AddRoot(B) and AddRoot(C). An empty list has no front to read, so an empty path is set
    // instead.
    ~ResourcesFrom() {
        Engine::Resources::SetRoot(_previous.empty() ? std::filesystem::path() : _previous.front());
        for (std::size_t i = 1; i < _previous.size(); ++i) Engine::Resources::AddRoot(_previous[i]);
    }
    // A copy would run the destructor's restore a second time, perhaps after another scope has set
    // its own root, so the guard can be neither copied nor assigned.
    ResourcesFrom(const ResourcesFrom&) = delete;
    ResourcesFrom& operator=(const ResourcesFrom&) = delete;

private:
    std::vector<std::filesystem::path> _previous;
};

// T can't be deduced from the path, so each row names the asset type. The path is a resource name
// without an extension, looked up under whatever root is set when the call runs.
template <class T>
bool ContentAssetAbsent(const char* path) {
    return !ChallengeUtility::LoadContentAsset<T>(Engine::ResourcePath{path}).has_value();
}

// Compares with a real load of a file that isn't there, so the default values needn't be repeated
// here. This holds only while Settings/absent.json does not exist. A setting counts as checked
// only when it is part of the comparison below.
bool SameAsWithoutAFile(const GameControllers::AppSettings& read) {
    const auto without = GameControllers::AppSettings::Load(Damaged / "Settings/absent.json");
    return read.BackendEndpoint == without.BackendEndpoint && read.SpeechEngine == without.SpeechEngine &&
           read.AudioEngine == without.AudioEngine && read.SpeechEngineMetered == without.SpeechEngineMetered;
}

// The catalogue is loaded without a path argument, so a damaged variant is chosen by switching the
// root to its own folder. The guard lives inside the test's outer one: the result is worked out
// first, then the destructor puts the outer root back for the rows that follow.
bool CatalogueEmpty(const char* folder) {
    ResourcesFrom root(Damaged / folder);
    return Store::App::LoadChallengeDetails().Empty();
}

TEST(DamagedFiles, EachReaderLogsTheFileAndTheLocationAndGoesOnAsWithoutTheFile) {
    using Settings = GameControllers::AppSettings;
    struct Case {
        const char* name;
        // Reads the damaged file; true when the outcome is that of a missing file.
        std::function<bool()> readsAsMissing;
        std::vector<std::string> logged;  // every piece must be in one error line
    };
    // Building the table only stores the lambdas; no file is read until the loop calls them. The
    // expected lines and columns are exact, so editing a damaged file can move them. JSON paths
    // count array elements from 0: /_dialouges/0/_english is a member of the first element, and
    // the spelling of the keys is part of the match.
    const Case cases[] = {
        {"conversation: syntax error", [] { return ContentAssetAbsent<DataContainers::Conversation>("Content/ConversationSyntax"); },
         {"Content/ConversationSyntax", "not valid JSON at line 2, column 31"}},
        {"conversation: number too large to read",
         [] { return ContentAssetAbsent<DataContainers::Conversation>("Content/ConversationOverflow"); },
         {"Content/ConversationOverflow", "a number too large to read"}},
        {"conversation: number too large for a float",
         [] { return ContentAssetAbsent<DataContainers::Conversation>("Content/ConversationFloatRange"); },
         {"Content/ConversationFloatRange", "/_dialouges/0/_highlightDelays/0/_delay: expected a number within a float's range"}},
        {"conversation: wrong type",
         [] { return ContentAssetAbsent<DataContainers::Conversation>("Content/ConversationWrongType"); },
         {"Content/ConversationWrongType", "/_dialouges/0/_english: expected a string, found array"}},
        {"voice mail: integer too large for its member",
         [] { return ContentAssetAbsent<DataContainers::VoiceMail>("Content/VoiceMailTooLarge"); },
         {"Content/VoiceMailTooLarge", "/_openingDialogue/_type: expected a 32-bit integer"}},
        {"branching conversation: wrong type",
         [] { return ContentAssetAbsent<DataContainers::BranchingConversation>("Content/BranchingWrongType"); },
         {"Content/BranchingWrongType", "/_branch/0/_options: expected an array, found string"}},
        {"negotiation: number too large to read",
         [] { return ContentAssetAbsent<DataContainers::Negotiation>("Content/NegotiationOverflow"); },
         {"Content/NegotiationOverflow", "a number too large to read"}},
        {"catalogue: syntax error", [] { return CatalogueEmpty("catalogue-syntax"); },
         {"Challenge details resource JsonFiles/challengeDetails could not be read", "not valid JSON at line 2, column 1"}},
        {"catalogue: number too large to read", [] { return CatalogueEmpty("catalogue-overflow"); },
         {"Challenge details resource JsonFiles/challengeDetails could not be read", "a number too large to read"}},
        {"catalogue: wrong type", [] { return CatalogueEmpty("catalogue-type"); },
         {"Challenge details resource JsonFiles/challengeDetails could not be read", "/Data/0/_difficultyLevels: expected an integer"}},
        {"settings: syntax error", [] { return SameAsWithoutAFile(Settings::Load(Damaged / "Settings/syntax.json")); },
         {"Settings/syntax.json", "not valid JSON at line 2, column 38"}},
        {"settings: number too large to read",
         [] { return SameAsWithoutAFile(Settings::Load(Damaged / "Settings/overflow.json")); },
         {"Settings/overflow.json", "a number too large to read"}},
        {"settings: wrong types", [] {
             // SameAsWithoutAFile loads the absent file under the same log capture as this one.
             // The file name among the expected pieces ties the error line to the damaged file.
             const Settings read = Settings::Load(Damaged / "Settings/wrong-type.json");
             return SameAsWithoutAFile(read);
         },
         {"Settings/wrong-type.json", "/backendEndpoint must be a text"}},
        {"animation clip: syntax error", [] { return Engine::AnimationClip::Load("Anim/ClipSyntax") == nullptr; },
         {"Animation clip Anim/ClipSyntax.json", "not valid JSON at line 2, column 13"}},
        {"animation clip: number too large to read", [] { return Engine::AnimationClip::Load("Anim/ClipOverflow") == nullptr; },
         {"Animation clip Anim/ClipOverflow.json", "a number too large to read"}},
        {"animation clip: wrong type", [] { return Engine::AnimationClip::Load("Anim/ClipWrongType") == nullptr; },
         {"Animation clip Anim/ClipWrongType.json", "/loop: expected true or false"}},
        {"animator controller: speed too large for a float",
         [] { return Engine::AnimatorController::Load("Anim/ControllerSpeed") == nullptr; },
         {"Animator controller Anim/ControllerSpeed.json", "/states/0/speed: expected a number"}},
        {"animator controller: number too large to read",
         [] { return Engine::AnimatorController::Load("Anim/ControllerOverflow") == nullptr; },
         {"Animator controller Anim/ControllerOverflow.json", "a number too large to read"}},
        {"animator controller: wrong type",
         [] { return Engine::AnimatorController::Load("Anim/ControllerWrongType") == nullptr; },
         {"Animator controller Anim/ControllerWrongType.json", "/states/0/name: expected a name"}},
    };
    // Must be in place before the loop, since the asset and animation rows pass names relative to
    // the root. The settings rows pass full paths and don't depend on it.
    ResourcesFrom root(Damaged);
    for (const Case& c : cases) {
        // A new capture for each row keeps an error line logged by one row from satisfying the
        // next.
        LogCapture log;
        // Starts as false so that a reader that throws fails both expectations. EXPECT_NO_THROW
        // records the exception and lets the loop go on to the remaining rows.
        bool asMissing = false;
        EXPECT_NO_THROW(asMissing = c.readsAsMissing()) << c.name;
        EXPECT_TRUE(asMissing) << c.name;
        // The pieces have to meet in one line at Error level: the file name in one line and the
        // location in another would not count.
        const bool named = log.HasAll(Engine::LogLevel::Error, c.logged);
        EXPECT_TRUE(named) << c.name << ": no error line holds all of its pieces";
    }
}

}  // namespace
}  // namespace Vell::Testing
