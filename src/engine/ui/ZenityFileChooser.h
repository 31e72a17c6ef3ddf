#pragma once
// The desktop's file chooser through zenity --file-selection, as a picker
// way. Start returns at once; a thread of the chooser's own waits for zenity.
// It answers (PickerWay.h) Chosen with the path zenity printed (exit 0),
// Cancelled when zenity exits 1, and Unavailable when no program was given
// (zenity is not installed), it cannot be started, or it ends any other way.
// Destruction stops zenity (SIGTERM) and joins the thread.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <sys/types.h>

#include "engine/ui/PickerWay.h"

namespace Vell::Engine {

class ZenityFileChooser : public IPickerWay {
public:
    explicit ZenityFileChooser(std::optional<std::filesystem::path> program);
    ~ZenityFileChooser() override;
    ZenityFileChooser(const ZenityFileChooser&) = delete;
    ZenityFileChooser& operator=(const ZenityFileChooser&) = delete;

    void Start(const PictureRequest& request, Reply reply) override;

    // The first executable of this name in the PATH folders.
    static std::optional<std::filesystem::path> FindOnPath(const std::string& name);

private:
    std::optional<std::filesystem::path> _program;
    std::mutex _mutex;
    pid_t _child = -1;  // until it has exited; guarded by _mutex
    bool _stopped = false;
    std::thread _worker;
};

}  // namespace Vell::Engine
