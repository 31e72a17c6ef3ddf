#pragma once
// The in-app file list: the picker's last way, for a desktop with neither a
// portal nor zenity, and for scripted runs.
//
// A panel over everything else (its own root canvas, sorting order 1000,
// with a shade that catches the pointer), titled by the request, listing one
// folder: a parent-folder row "../" (not at the top of the file system),
// the folders (labelled "name/") and then the ".png" files (any case), each
// group by name; hidden entries (leading '.') are left out. A folder that
// cannot be read shows "This folder cannot be read." instead of entries.
// Clicking a folder row shows that folder; clicking a picture row answers its
// path; "Cancel" (PictureListCancelButton) answers nothing. The panel object
// is named PictureListPanel; every row is a button labelled as above, so
// that a script clicks it by label.
//
// Lifetime: the panel answers once, then destroys itself. Destroyed from
// outside (a scene change) before answering, it answers nothing; after
// Dismiss it never answers.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/rx/Subscription.h"
#include "engine/ui/PickerWay.h"

namespace Vell::Engine {

class GameObject;
class TextLine;
class World;

struct FolderListing {
    bool Readable = false;
    std::vector<std::string> Folders;   // names, sorted
    std::vector<std::string> Pictures;  // names, sorted
};

class PictureListPanel : public Component {
public:
    using Done = std::function<void(std::optional<std::string> path)>;

    // Builds the panel at the top of the active scene, showing folder.
    static PictureListPanel& Open(World& world, const std::string& title, const std::filesystem::path& folder, Done done);
    // What the panel lists for folder (entries that are neither folders nor ".png" files left out).
    static FolderListing List(const std::filesystem::path& folder);

    void ShowFolder(const std::filesystem::path& folder);
    const std::filesystem::path& Folder() const { return _folder; }
    // Closes the panel without answering.
    void Dismiss();

protected:
    void OnDestroy() override;

private:
    void Build(const std::string& title);
    void AddRow(const std::string& label, std::function<void()> onClick);
    void AddNote(const std::string& text);
    void Finish(std::optional<std::string> path);

    Done _done;
    std::filesystem::path _folder;
    GameObject* _content = nullptr;
    TextLine* _folderLine = nullptr;
    Rx::DisposeBag _rowListeners;
    Rx::DisposeBag _listeners;
    bool _answered = false;
};

// The panel as a picker way (PickerWay.h): Chosen or Cancelled, never Unavailable.
class PictureListWay : public IPickerWay {
public:
    PictureListWay(World& world, std::filesystem::path startFolder);
    ~PictureListWay() override;

    void Start(const PictureRequest& request, Reply reply) override;

    // The learner's pictures folder: $XDG_PICTURES_DIR, the XDG user-dirs
    // file's XDG_PICTURES_DIR, ~/Pictures; else home; else the file system's top.
    static std::filesystem::path DefaultStartFolder();

private:
    World& _world;
    std::filesystem::path _startFolder;
    Weak<PictureListPanel> _panel;
};

}  // namespace Vell::Engine
