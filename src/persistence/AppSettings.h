#pragma once
// The app's settings kept outside the code: built-in defaults in the
// resource "Settings/settings", each member of which a user file may
// override ($XDG_CONFIG_HOME/vell/settings.json, or ~/.config/vell/...).
//
// File form (every member optional):
//   {"contentListingUrl": "...", "backendEndpoint": "embedded" | "http://...",
//    "placeholderAccount": {"username": "...", "password": "..."},
//    "makerWebsiteUrl": "...", "privacyPolicyUrl": "...",
//    "reportServiceUrl": "...", "credentialKey": "vell.backend.password",
//    "speechEngine": "...", "speechEngineMetered": false, "audioEngine": "...",
//    "analyticsEnabled": true, "builtTargetLevel": 730 | 500}
// A member of the wrong type, an unknown member and a file that is not JSON
// are logged (file and member named) and change nothing; the user's file is
// only read, never rewritten. The placeholder password is never logged.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/json/Json.h"
#include "store/thunks/LoginActionCreators.h"

namespace Vell::GameControllers {

struct AppSettings {
    static constexpr const char* ResourcePath = "Settings/settings";
    static constexpr const char* UserFileName = "settings.json";

    std::string ContentListingUrl;
    std::string BackendEndpoint = "embedded";
    Actions::PlaceholderAccount PlaceholderAccount;
    std::string MakerWebsiteUrl;
    std::string PrivacyPolicyUrl;
    std::string ReportServiceUrl;
    // The name under which the account password sits in the credential store.
    std::string CredentialKey = "vell.backend.password";
    // Which speech engine judges the learner: "recognizer" (the offline
    // recogniser, typed text through its typed judgement), "typed" or
    // "desktop-test"; --speech replaces it.
    std::string SpeechEngine = "recognizer";
    // Whether the speech engine is charged per request. Only then does a
    // challenge count talk presses ("NumSpeechRequestsSent") and show the
    // speech-limit overlay at SpeechRequestLimit; the offline recogniser is not.
    bool SpeechEngineMetered = false;
    // Which audio engine plays: "native" (our players), "desktop-test" or "none".
    std::string AudioEngine = "native";
    // Usage events go to the backend only while this is on; off, none is kept or sent.
    bool AnalyticsEnabled = true;
    // The target level the content manager's start gives the learner (and
    // reports to the backend): 730 or 500; any other value is logged and 730 kept.
    int BuiltTargetLevel = 730;

    // The built-in settings, then the user file over them when it exists.
    static AppSettings Load(const std::filesystem::path& userFile = DefaultUserFile());
    // $XDG_CONFIG_HOME/vell, else ~/.config/vell (the user's config folder).
    static std::filesystem::path ConfigFolder();
    static std::filesystem::path DefaultUserFile() { return ConfigFolder() / UserFileName; }

    // Applies the members of one settings document; sourceName names it in
    // log lines. Returns the number of members applied.
    int Apply(const Engine::Json& document, const std::string& sourceName);
};

}  // namespace Vell::GameControllers
