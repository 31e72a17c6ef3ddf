/*
 * Builds the settings in layers: the struct's own defaults, then the built-in resource, then the
 * user's file. Load parses each document and hands it to Apply, which overwrites the members it
 * accepts and leaves absent ones as the layer below set them. Faults in a document are logged, not
 * passed on to the caller, so a broken layer leaves the earlier ones in force.
 */
#include "persistence/AppSettings.h"

#include <cstdlib>

#include "engine/json/JsonReader.h"
#include "engine/log/Log.h"
#include "engine/storage/Resources.h"
#include "engine/storage/StoredFile.h"

namespace Vell::GameControllers {

using Engine::Json;
using Engine::Log;

namespace {

// Returns true only when the target was written, which lets Apply add the result to its count. An
// absent member is silent, while one of the wrong type is logged by name without its value. An
// empty text is accepted and replaces the earlier value.
bool ApplyText(const Json& document, const char* member, std::string& target, const std::string& sourceName) {
    auto found = document.find(member);
    if (found == document.end()) return false;
    if (!found->is_string()) {
        Log::Error("Settings " + sourceName + ": /" + member + " must be a text; ignored");
        return false;
    }
    target = found->get<std::string>();
    return true;
}

std::optional<Json> ParseSettings(const std::string& text, const std::string& sourceName) {
    Json document;
    try {
        document = Engine::ParseJsonText(text);
    } catch (const Engine::JsonReadError& error) {
        Log::Error("Settings " + sourceName + " is not a JSON object (" + error.what() + "); ignored");
        return std::nullopt;
    }
    // Valid JSON such as a list or a bare number parses without an error but has no named members
    // to apply, so it is refused here.
    if (!document.is_object()) {
        Log::Error("Settings " + sourceName + " is not a JSON object; ignored");
        return std::nullopt;
    }
    return document;
}

}  // namespace

std::filesystem::path AppSettings::ConfigFolder() {
    // An unset, empty or relative XDG_CONFIG_HOME is passed over: with "cfg" there and HOME at
    // /home/user the result is /home/user/.config/vell. Without HOME the folder is relative to the
    // working directory.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config && std::filesystem::path(config).is_absolute()) {
        return std::filesystem::path(config) / "vell";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".config" / "vell";
}

// Members are handled one by one, so a bad one does not stop the others: {"speechEngine": "typed",
// "analyticsEnabled": 1} sets the engine, logs the second member and returns 1.
int AppSettings::Apply(const Json& document, const std::string& sourceName) {
    int applied = 0;
    applied += ApplyText(document, "contentListingUrl", ContentListingUrl, sourceName);
    applied += ApplyText(document, "backendEndpoint", BackendEndpoint, sourceName);
    applied += ApplyText(document, "makerWebsiteUrl", MakerWebsiteUrl, sourceName);
    applied += ApplyText(document, "privacyPolicyUrl", PrivacyPolicyUrl, sourceName);
    applied += ApplyText(document, "reportServiceUrl", ReportServiceUrl, sourceName);
    applied += ApplyText(document, "speechEngine", SpeechEngine, sourceName);
    applied += ApplyText(document, "audioEngine", AudioEngine, sourceName);
    if (auto found = document.find("speechEngineMetered"); found != document.end()) {
        if (found->is_boolean()) {
            SpeechEngineMetered = found->get<bool>();
            ++applied;
        } else {
            Log::Error("Settings " + sourceName + ": /speechEngineMetered must be true or false; ignored");
        }
    }
    if (auto found = document.find("analyticsEnabled"); found != document.end()) {
        if (found->is_boolean()) {
            AnalyticsEnabled = found->get<bool>();
            ++applied;
        } else {
            Log::Error("Settings " + sourceName + ": /analyticsEnabled must be true or false; ignored");
        }
    }
    if (auto found = document.find("builtTargetLevel"); found != document.end()) {
        // Compared at 64 bits before narrowing: 4294968026 could wrap to 730 as a 32-bit int, but
        // is refused here. The text "730" is refused too, as it is not a number.
        if (found->is_number_integer() && (found->get<std::int64_t>() == 730 || found->get<std::int64_t>() == 500)) {
            BuiltTargetLevel = static_cast<int>(found->get<std::int64_t>());
            ++applied;
        } else {
            Log::Error("Settings " + sourceName + ": /builtTargetLevel must be 730 or 500 (was " + found->dump() +
                       "); 730 used");
            // Unlike the other members, a bad value here overwrites the earlier layer: a built-in
            // 500 followed by a user value of 600 ends as 730.
            BuiltTargetLevel = 730;
        }
    }
    if (auto found = document.find("credentialKey"); found != document.end()) {
        // An empty key is refused, unlike the other texts, so the name from the earlier layer
        // stays in use.
        if (found->is_string() && !found->get<std::string>().empty()) {
            CredentialKey = found->get<std::string>();
            ++applied;
        } else {
            Log::Error("Settings " + sourceName + ": /credentialKey must be a text that is not empty; ignored");
        }
    }
    if (auto found = document.find("placeholderAccount"); found != document.end()) {
        if (!found->is_object()) {
            Log::Error("Settings " + sourceName + ": /placeholderAccount must be an object; ignored");
        } else {
            // The two members are applied separately, so a document with just a username keeps the
            // earlier password. The longer source name tells the log reader which object the
            // member belongs to.
            applied += ApplyText(*found, "username", PlaceholderAccount.Username, sourceName + " placeholderAccount");
            applied += ApplyText(*found, "password", PlaceholderAccount.Password, sourceName + " placeholderAccount");
        }
    }
    // Must be kept in step with the members handled above: one that is missing here would be
    // applied and still be reported as unknown. Only top-level names are checked, not those inside
    // placeholderAccount.
    static const char* known[] = {"contentListingUrl", "backendEndpoint", "placeholderAccount", "makerWebsiteUrl",
                                  "privacyPolicyUrl", "reportServiceUrl", "credentialKey", "speechEngine", "audioEngine",
                                  "speechEngineMetered", "analyticsEnabled", "builtTargetLevel"};
    for (const auto& [name, value] : document.items()) {
        bool isKnown = false;
        for (const char* k : known) isKnown = isKnown || name == k;
        if (!isKnown) Log::Warning("Settings " + sourceName + ": unknown member /" + name + " ignored");
    }
    return applied;
}

AppSettings AppSettings::Load(const std::filesystem::path& userFile) {
    AppSettings settings;
    if (auto text = Engine::Resources::ReadText(ResourcePath)) {
        // The built-in document has to come before the user's, since the later Apply wins. If it
        // is absent or malformed, the struct's defaults remain and the user's file is still tried.
        if (auto document = ParseSettings(*text, ResourcePath)) settings.Apply(*document, ResourcePath);
    } else {
        Log::Error(std::string("Built-in settings ") + ResourcePath + " not found; using empty settings");
    }
    std::error_code code;
    // The overload with an error code does not throw on a file system error; such a path counts as
    // absent, without a log line.
    if (userFile.empty() || !std::filesystem::exists(userFile, code)) return settings;
    auto read = Engine::ReadWholeFile(userFile);
    if (!read.text) {
        Log::Error("Settings " + userFile.string() + " could not be read (" + read.error +
                   "); using the built-in settings");
        return settings;
    }
    if (auto document = ParseSettings(*read.text, userFile.string())) {
        const int applied = settings.Apply(*document, userFile.string());
        Log::Info("Settings: " + std::to_string(applied) + " value(s) from " + userFile.string());
    }
    return settings;
}

}  // namespace Vell::GameControllers
