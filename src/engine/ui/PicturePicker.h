#pragma once
// Choosing a picture: the ways of PickerWay.h tried in order, a file named
// beforehand by a script (ChooseNext), or a picture of the app's current
// frame (CaptureScreen, when the program gave a capture).
//
// The ways, by default: the desktop portal's file chooser on the session bus
// (PortalFileChooser.h), else zenity (ZenityFileChooser.h), else the in-app
// file list (PictureListPanel.h). SetDesktopChooser(false) (headless runs)
// leaves only the in-app list; SetWays replaces the list altogether.
//
// Contract: main thread only; one per world (Of). Open answers once, on the
// main thread in a later frame (a message of the world's queue), with the
// chosen path or nullopt when the learner cancelled, the pick was refused, or
// no way could open. A way that is unavailable hands over to the next one;
// why is logged once per way for the picker's life. A cancel ends the pick.
// A picture wider or taller than maxSize is answered as a copy scaled to fit,
// in the scratch folder; a smaller one as the chosen file itself. While a
// pick is open a second Open is refused (returns false). A pending ChooseNext
// answers the next Open instead of any way.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/PickerWay.h"

namespace Vell::Engine {

class World;

class PicturePicker {
public:
    using Result = std::function<void(std::optional<std::string> path)>;
    using Capture = std::function<bool(const std::filesystem::path& png)>;

    explicit PicturePicker(World& world);
    ~PicturePicker();
    static PicturePicker& Of(World& world);

    bool IsOpen() const { return _open; }
    bool Open(const PictureRequest& request, Result onPicked);
    void ChooseNext(std::string path) { _scripted = std::move(path); }

    void SetDesktopChooser(bool enabled);
    void SetWays(std::vector<PickerWay> ways) { _ways = std::move(ways); }
    // Where the in-app list starts (default: PictureListWay::DefaultStartFolder at each Open).
    void SetListStartFolder(std::filesystem::path folder) { *_listStart = std::move(folder); }
    // The default ways: portal on busAddress (empty: the session bus), zenity
    // as findProgram finds it, the in-app list from *listStart (empty: the default).
    static std::vector<PickerWay> DesktopWays(World& world, std::string busAddress,
                                              std::function<std::optional<std::filesystem::path>(const std::string&)> findProgram,
                                              std::shared_ptr<const std::filesystem::path> listStart);
    static std::vector<PickerWay> ListOnly(World& world, std::shared_ptr<const std::filesystem::path> listStart);

    void SetScratchFolder(std::filesystem::path folder) { _scratch = std::move(folder); }
    void SetScreenCapture(Capture capture) { _capture = std::move(capture); }
    // Writes the current frame as PNG into the scratch folder and returns its path.
    std::optional<std::string> CaptureScreen();

    // A copy of the PNG scaled to fit maxSize, or the path itself when it fits; nullopt when unreadable.
    static std::optional<std::string> FitWithin(const std::string& path, int maxSize,
                                                const std::filesystem::path& scratch);

private:
    void TryNextWay();
    void OnAnswer(PickAnswer answer);
    void Finish(std::optional<std::string> path);

    World& _world;
    std::vector<PickerWay> _ways;
    std::shared_ptr<std::filesystem::path> _listStart = std::make_shared<std::filesystem::path>();
    std::optional<std::string> _scripted;
    std::filesystem::path _scratch;
    Capture _capture;
    // The pick under way.
    PictureRequest _request;
    Result _onPicked;
    std::vector<PickerWay> _pickWays;
    size_t _nextWay = 0;
    std::unique_ptr<IPickerWay> _current;
    unsigned _attempt = 0;
    std::set<std::string> _loggedUnavailable;
    std::shared_ptr<char> _alive = std::make_shared<char>();
    bool _open = false;
    int _pictureCount = 0;
};

}  // namespace Vell::Engine
