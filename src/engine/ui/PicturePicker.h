#pragma once
// Choosing a picture: the desktop's file chooser (zenity's file selection),
// a file named beforehand by a script (ChooseNext), or a picture of the
// app's current frame (CaptureScreen, when the program gave a capture).
//
// Contract: main thread only; one per world (Of). Open answers once, on the
// main thread in a later frame (a message of the world's queue), with the
// chosen path or nullopt when the choice was cancelled or no chooser could
// open. A picture wider or taller than maxSize is answered as a copy scaled
// to fit, in the scratch folder; a smaller one as the chosen file itself.
// While a chooser is open a second Open is refused (returns false).
// Headless runs never open a desktop chooser: only ChooseNext answers there.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Vell::Engine {

class MessageQueue;
class World;

struct PictureRequest {
    std::string Title;
    std::string MimeType = "image/png";
    int MaxSize = 0;  // 0: any size
};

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

    void SetDesktopChooser(bool enabled) { _desktop = enabled; }
    // The chooser program (zenity's command line) to run instead of the zenity on PATH.
    void SetChooserProgram(std::filesystem::path program) { _chooserProgram = std::move(program); }
    // Blocks until the open chooser has ended and its answer is queued (tests, tools).
    void WaitForChooser();
    void SetScratchFolder(std::filesystem::path folder) { _scratch = std::move(folder); }
    void SetScreenCapture(Capture capture) { _capture = std::move(capture); }
    // Writes the current frame as PNG into the scratch folder and returns its path.
    std::optional<std::string> CaptureScreen();

    // A copy of the PNG scaled to fit maxSize, or the path itself when it fits; nullopt when unreadable.
    static std::optional<std::string> FitWithin(const std::string& path, int maxSize,
                                                const std::filesystem::path& scratch);

private:
    struct Desktop;
    void Answer(Result onPicked, std::optional<std::string> path, int maxSize);
    static void Post(MessageQueue& messages, PicturePicker* picker, std::weak_ptr<char> alive, Result onPicked,
                     std::optional<std::string> path, int maxSize);

    World& _world;
    std::optional<std::string> _scripted;
    std::filesystem::path _scratch;
    Capture _capture;
    std::optional<std::filesystem::path> _chooserProgram;
    std::unique_ptr<Desktop> _running;
    std::shared_ptr<char> _alive = std::make_shared<char>();
    bool _open = false;
    bool _desktop = true;
    int _pictureCount = 0;
};

}  // namespace Vell::Engine
