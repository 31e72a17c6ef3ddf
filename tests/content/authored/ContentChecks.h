#pragma once
// Checks of authored content assets, read as plain JSON so that every kind
// (conversation, voice mail, negotiation, vocabulary test) is checked by the
// same rules, keyed by the records' serialised names:
//   - every dialogue record (an object with a non-empty _audioLocation) and
//     every vocabulary entry has a Japanese translation (_japanese holding
//     Japanese script), and no dialogue record is blank;
//   - every vocabulary word or phrase occurs, as whole words, in the asset's
//     other English text;
//   - every question's _correctOption indexes one of its _options;
//   - every picture a line names is among the asset's _imageReferences;
//   - no two dialogue records share an _audioLocation.
// Each check returns its problems as readable lines; none means it passed.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/json/Json.h"

namespace Vell::ContentChecks {

using Problems = std::vector<std::string>;

// The app's words of a text, lower-cased: everything but letters, digits,
// apostrophes and white space dropped, split at white space; tags removed.
std::vector<std::string> Words(const std::string& text);

Problems CheckTranslations(const Engine::Json& asset);
Problems CheckVocabularyOccurs(const Engine::Json& asset);
Problems CheckQuestions(const Engine::Json& asset);
Problems CheckPictureNames(const Engine::Json& asset);
Problems CheckAudioLocations(const Engine::Json& asset);
Problems CheckAsset(const Engine::Json& asset);  // all of the above

// The number of difficulty levels an asset has model audio for.
int AudioLevels(const Engine::Json& asset);

// The catalogue (JsonFiles/challengeDetails): ids and scene names unique,
// each line's difficulty levels at least 1.
Problems CheckCatalogue(const Engine::Json& catalogue);

// Every "Images/<Prefix>/<Name>" reference has a source
// <contentDir>/<Prefix>_*/images/<Name>.svg (or <contentDir>/ui/<Folder>/<Name>.svg
// for "Images/UI/<Folder>/<Name>").
Problems CheckPictureSources(const Engine::Json& asset, const std::filesystem::path& contentDir);

// Every "Conversations/<Name>" string anywhere in a scene document.
std::vector<std::string> ContentAssetsOfScene(const Engine::Json& scene);

}  // namespace Vell::ContentChecks
