// The settings file and the preferences file: the first byte picks which; the
// rest is the file. A damaged file is refused (and kept aside), never fatal.
#include <filesystem>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "engine/storage/Preferences.h"
#include "persistence/AppSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Vell::Fuzz::QuietProcessSetup();
    if (size == 0) return 0;
    const auto folder = Vell::Fuzz::ScratchFolder() / "settings";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string_view text = Vell::Fuzz::AsText(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        auto file = Vell::Fuzz::WriteScratchFile("settings/settings.json", text);
        auto settings = Vell::GameControllers::AppSettings::Load(file);
        (void)settings;
    } else {
        auto file = Vell::Fuzz::WriteScratchFile("settings/preferences.json", text);
        Vell::Engine::Preferences preferences(file);
        preferences.GetInt("OldReviewPanel");
        preferences.GetString("UserLoginID");
        preferences.SetInt("CheckBoxState", 1);
    }
    return 0;
}
