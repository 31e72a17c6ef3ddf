/*
 * Shows an in-app list of folders and PNG files and reports the learner's choice exactly once.
 * PictureListWay::Start opens a panel, which builds its fixed frame once and then refills the rows
 * through ShowFolder each time a folder is clicked. A picture row or the cancel button ends in
 * Finish, destruction from outside ends in OnDestroy, and the way's own destructor calls Dismiss,
 * which gives no answer. The _answered flag is shared by all of these and decides which of them
 * comes first. Row listeners are kept apart from the panel's other listeners because they live
 * only as long as one folder is shown.
 */
#include "engine/ui/PictureListPanel.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <system_error>

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/TextLine.h"

namespace Vell::Engine {

namespace {

constexpr float kBoxWidth = 670;
constexpr float kBoxHeight = 1120;
constexpr float kRowHeight = 72;
// Compared with std::string sizes, so it counts bytes: a path with accented letters is cut after
// fewer visible characters.
constexpr size_t kFolderLineChars = 46;

// A strip across the full width of the parent, top units below its upper edge. The anchors span
// the width, so the negative size takes inset off each side: 670 wide with inset 30 leaves 610.
RectTransform TopBand(float top, float height, float inset) {
    RectTransform t;
    t.anchorMin = {0, 0};
    t.anchorMax = {1, 0};
    t.pivot = {0.5f, 0};
    t.anchoredPosition = {0, top};
    t.sizeDelta = {-2 * inset, height};
    return t;
}

RectTransform Stretched(float insetX = 0) {
    RectTransform t;
    t.anchorMin = {0, 0};
    t.anchorMax = {1, 1};
    t.sizeDelta = {-2 * insetX, 0};
    return t;
}

TextLine& AddText(GameObject& object, const std::string& text, float size, TextAnchor alignment, Color color) {
    TextLine& line = object.AddComponent<TextLine>();
    line.SetText(text);
    line.SetFontSize(size);
    line.SetAlignment(alignment);
    line.SetColor(color);
    // Keeps the text out of pointer hits, so a press on a label goes to the button behind it.
    line.SetRaycastTarget(false);
    return line;
}

std::string Lower(std::string text) {
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // UTF-8 bytes can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Case-insensitive, with runs of digits compared as numbers ("shot2" before "shot10").
bool NameBefore(const std::string& a, const std::string& b) {
    const std::string la = Lower(a), lb = Lower(b);
    size_t i = 0, j = 0;
    while (i < la.size() && j < lb.size()) {
        if (std::isdigit(static_cast<unsigned char>(la[i])) && std::isdigit(static_cast<unsigned char>(lb[j]))) {
            size_t ei = i, ej = j;
            while (ei < la.size() && std::isdigit(static_cast<unsigned char>(la[ei]))) ++ei;
            while (ej < lb.size() && std::isdigit(static_cast<unsigned char>(lb[ej]))) ++ej;
            // The digit runs are compared as text, so a very long number cannot overflow. Leading
            // zeros go first, but one digit is kept so that "000" still reads as 0. After that the
            // longer run is the larger number: "007" becomes "7" and sorts before "12".
            std::string_view na = std::string_view(la).substr(i, ei - i), nb = std::string_view(lb).substr(j, ej - j);
            while (na.size() > 1 && na.front() == '0') na.remove_prefix(1);
            while (nb.size() > 1 && nb.front() == '0') nb.remove_prefix(1);
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ei;
            j = ej;
            continue;
        }
        if (la[i] != lb[j]) return la[i] < lb[j];
        ++i;
        ++j;
    }
    // One of the names is used up here, so the one with characters left is longer and comes later.
    if (la.size() - i != lb.size() - j) return la.size() - i < lb.size() - j;
    // Names equal so far, such as "A.png" and "a.png" or "a1" and "a01", are ordered by their
    // exact bytes. This keeps the order the same at every listing, whatever order the directory
    // returns.
    return a < b;
}

void SortByName(std::vector<std::string>& names) { std::sort(names.begin(), names.end(), NameBefore); }

// The end of a long path, cut at a character boundary, after an ellipsis.
std::string Tail(const std::string& path) {
    if (path.size() <= kFolderLineChars) return path;
    // A path of 60 bytes starts at byte 14. If that byte is a UTF-8 continuation byte (binary
    // 10xxxxxx), the start moves on to the next whole character, so the result may be a little
    // shorter.
    size_t start = path.size() - kFolderLineChars;
    while (start < path.size() && (static_cast<unsigned char>(path[start]) & 0xC0) == 0x80) ++start;
    return "\xE2\x80\xA6" + path.substr(start);
}

// Makes the path absolute and resolves "." and ".." by text alone, without following links. The
// trailing slash has to go: the parent of "/home/a/" is "/home/a", so "../" would need two clicks
// to leave the folder. The root has no relative part and stays "/".
std::filesystem::path Normal(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::path normal = std::filesystem::absolute(folder, ignored).lexically_normal();
    if (normal.has_relative_path() && normal.filename().empty()) normal = normal.parent_path();
    return normal;
}

std::optional<std::filesystem::path> PicturesDirFromUserDirs(const std::filesystem::path& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::filesystem::path file =
        (config && *config ? std::filesystem::path(config) : home / ".config") / "user-dirs.dirs";
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        // The key includes the opening quote, so the line must be at least one character longer to
        // have a closing quote of its own; otherwise the length computed below would wrap.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // With home "/home/a", the value "$HOME/Bilder" becomes "/home/a/Bilder". Values that are
        // still not absolute are passed over and the search goes on.
        if (value.rfind("$HOME", 0) == 0) value = home.string() + value.substr(5);
        if (!value.empty() && value.front() == '/') return std::filesystem::path(value);
    }
    return std::nullopt;
}

}  // namespace

// --- listing ---

FolderListing PictureListPanel::List(const std::filesystem::path& folder) {
    // Readable stays false until the whole folder has been read, which lets the caller tell an
    // unreadable folder from an empty one.
    FolderListing listing;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) return listing;
    for (const std::filesystem::directory_iterator end; entries != end; entries.increment(error)) {
        if (error) return FolderListing{};
        const std::string name = entries->path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        // A separate error code, so that an entry whose type cannot be found out is skipped
        // instead of failing the listing. The type checks follow links, so a link to a folder is
        // listed as a folder.
        std::error_code kind;
        if (entries->is_directory(kind)) {
            listing.Folders.push_back(name);
        } else if (entries->is_regular_file(kind) && Lower(entries->path().extension().string()) == ".png") {
            listing.Pictures.push_back(name);
        }
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops without
    // reaching its own check. The partial list is dropped here.
    if (error) return FolderListing{};
    SortByName(listing.Folders);
    SortByName(listing.Pictures);
    listing.Readable = true;
    return listing;
}

// --- the panel ---

PictureListPanel& PictureListPanel::Open(World& world, const std::string& title, const std::filesystem::path& folder,
                                         Done done) {
    GameObject& root = world.CreateObject("PictureListPanel");
    root.AddComponent<Canvas>().SetSortingOrder(1000);
    PictureListPanel& panel = root.AddComponent<PictureListPanel>();
    panel._done = std::move(done);
    // Build must come before ShowFolder, which returns at once without _content and writes to the
    // folder line.
    panel.Build(title);
    panel.ShowFolder(folder);
    return panel;
}

void PictureListPanel::Build(const std::string& title) {
    World& world = GetWorld();
    GameObject& shade = world.CreateObject("PictureListShade", &Owner());
    shade.Rect() = Stretched();
    shade.AddComponent<Image>().SetColor({0, 0, 0, 0.55f});  // catches the pointer: nothing below is clicked

    GameObject& box = world.CreateObject("PictureListBox", &Owner());
    box.Rect().sizeDelta = {kBoxWidth, kBoxHeight};
    Image& boxImage = box.AddComponent<Image>();
    boxImage.SetCornerRadius(18);

    GameObject& titleLine = world.CreateObject("PictureListTitle", &box);
    titleLine.Rect() = TopBand(28, 56, 30);
    AddText(titleLine, title, 38, TextAnchor::MiddleCenter, Color::Black());

    GameObject& folderLine = world.CreateObject("PictureListFolder", &box);
    folderLine.Rect() = TopBand(92, 34, 30);
    _folderLine = &AddText(folderLine, "", 22, TextAnchor::MiddleLeft, {0.35f, 0.35f, 0.38f, 1});

    GameObject& scroll = world.CreateObject("PictureListScroll", &box);
    scroll.Rect() = Stretched(20);
    // Leaves 140 above for the title and folder lines and 130 below for the cancel button. The
    // height is 1120 - 270 = 850, and moving the centre down by 5 puts the area between 140 and
    // 990.
    scroll.Rect().sizeDelta.y = -(140 + 130);
    scroll.Rect().anchoredPosition = {0, (140 - 130) / 2.0f};
    scroll.AddComponent<Image>().SetColor({0.88f, 0.89f, 0.91f, 1});
    GameObject& viewport = world.CreateObject("Viewport", &scroll);
    viewport.Rect() = Stretched();
    GameObject& content = world.CreateObject("Content", &viewport);
    content.Rect().anchorMin = {0, 0};
    content.Rect().anchorMax = {1, 0};
    content.Rect().pivot = {0, 0};
    content.Rect().sizeDelta = {0, 0};
    auto& rows = content.AddComponent<VerticalLayoutGroup>();
    rows.SetSpacing(2);
    rows.SetChildControl(true, false);
    // The content grows with its rows, which gives the scroll rect its range: 10 rows of 72 with 9
    // gaps of 2 make 738.
    content.AddComponent<ContentSizeFitter>().SetFit(FitMode::Unconstrained, FitMode::PreferredSize);
    scroll.AddComponent<ScrollRect>();
    _content = &content;

    GameObject& cancel = world.CreateObject("PictureListCancelButton", &box);
    cancel.Rect().anchorMin = {0.5f, 1};
    cancel.Rect().anchorMax = {0.5f, 1};
    cancel.Rect().pivot = {0.5f, 1};
    cancel.Rect().anchoredPosition = {0, -28};
    cancel.Rect().sizeDelta = {260, 80};
    Image& cancelImage = cancel.AddComponent<Image>();
    cancelImage.SetColor({0.84f, 0.85f, 0.88f, 1});
    cancelImage.SetCornerRadius(12);
    Button& cancelButton = cancel.AddComponent<Button>();
    GameObject& cancelLabel = world.CreateObject("PictureListCancelLabel", &cancel);
    cancelLabel.Rect() = Stretched();
    AddText(cancelLabel, "Cancel", 32, TextAnchor::MiddleCenter, Color::Black());
    cancelButton.OnClick().AddListener([this] { Finish(std::nullopt); }).AddTo(_listeners);
}

void PictureListPanel::AddRow(const std::string& label, std::function<void()> onClick) {
    World& world = GetWorld();
    GameObject& row = world.CreateObject("PictureListRow", _content);
    // 630, the width inside the scroll area, which is inset by 20 on each side of the box. The
    // layout group does not stretch rows, so this has to follow a change of that inset.
    row.Rect().sizeDelta = {kBoxWidth - 40, kRowHeight};
    row.AddComponent<Image>();
    Button& button = row.AddComponent<Button>();
    GameObject& text = world.CreateObject("PictureListRowLabel", &row);
    text.Rect() = Stretched(20);
    // The trailing slash that ShowFolder adds is what marks a folder here; a file name cannot
    // contain one.
    const bool folder = !label.empty() && label.back() == '/';
    AddText(text, label, 30, TextAnchor::MiddleLeft, folder ? Color{0.10f, 0.25f, 0.55f, 1} : Color::Black());
    button.OnClick().AddListener(std::move(onClick)).AddTo(_rowListeners);
}

void PictureListPanel::AddNote(const std::string& text) {
    GameObject& note = GetWorld().CreateObject("PictureListNote", _content);
    note.Rect().sizeDelta = {kBoxWidth - 40, kRowHeight};
    GameObject& line = GetWorld().CreateObject("PictureListNoteText", &note);
    line.Rect() = Stretched(20);
    AddText(line, text, 26, TextAnchor::MiddleLeft, {0.45f, 0.2f, 0.15f, 1});
}

// Replaces all rows with those of the given folder. Does nothing once the panel has answered,
// since its objects are then on their way out.
void PictureListPanel::ShowFolder(const std::filesystem::path& folder) {
    if (_answered || !_content) return;
    _folder = Normal(folder);
    _rowListeners.DisposeAll();
    for (const auto& child : _content->Children()) {
        // Takes the old row out of the layout at once, even if its destruction is carried out
        // later, so old and new rows do not stack up together.
        child->SetActive(false);
        GetWorld().Destroy(child.get());
    }
    _folderLine->SetText(Tail(_folder.string()));

    // Row handlers copy what they need first: showing a folder disposes the handler that runs.
    if (_folder != _folder.root_path()) {
        AddRow("../", [this, parent = _folder.parent_path()] {
            PictureListPanel* self = this;
            const std::filesystem::path target = parent;
            self->ShowFolder(target);
        });
    }
    const FolderListing listing = List(_folder);
    // The row leading up was added before this, so the learner can still get out of a folder that
    // cannot be read.
    if (!listing.Readable) {
        AddNote("This folder cannot be read.");
    } else if (listing.Folders.empty() && listing.Pictures.empty()) {
        AddNote("No PNG pictures here.");
    }
    for (const std::string& name : listing.Folders) {
        AddRow(name + "/", [this, target = _folder / name] {
            PictureListPanel* self = this;
            const std::filesystem::path path = target;
            self->ShowFolder(path);
        });
    }
    for (const std::string& name : listing.Pictures) {
        // Finish takes its argument by value, so the path is copied before anything that could
        // dispose this handler happens.
        AddRow(name, [this, target = (_folder / name).string()] { Finish(target); });
    }
    if (auto* scroll = Owner().GetComponentInChildren<ScrollRect>()) scroll->SetVerticalNormalizedPosition(1);
}

void PictureListPanel::Finish(std::optional<std::string> path) {
    if (_answered) return;
    // Set before Destroy and the callback, because either may lead back into OnDestroy or Dismiss,
    // and the answer must not be given twice.
    _answered = true;
    // The callback is moved to a local so that it outlives the panel's members while it runs.
    Done done = std::move(_done);
    GetWorld().Destroy(&Owner());
    if (done) done(std::move(path));
}

// Closes the panel without an answer. With _answered set and the callback dropped, the later
// OnDestroy stays silent too, which keeps the promise that no reply follows the way's destructor.
void PictureListPanel::Dismiss() {
    _answered = true;
    _done = nullptr;
    GetWorld().Destroy(&Owner());
}

void PictureListPanel::OnDestroy() {
    _rowListeners.DisposeAll();
    _listeners.DisposeAll();
    if (_answered) return;
    _answered = true;
    // A panel destroyed from elsewhere, for example together with its world, counts as cancelled,
    // so the picker is not left waiting.
    if (Done done = std::move(_done)) done(std::nullopt);
}

// --- the way ---

PictureListWay::PictureListWay(World& world, std::filesystem::path startFolder)
    : _world(world), _startFolder(std::move(startFolder)) {}

PictureListWay::~PictureListWay() {
    // The weak reference is empty when the panel is already gone, and then there is nothing to
    // close.
    if (PictureListPanel* panel = _panel.Get()) panel->Dismiss();
}

void PictureListWay::Start(const PictureRequest& request, Reply reply) {
    const std::filesystem::path folder = _startFolder.empty() ? DefaultStartFolder() : _startFolder;
    // The reply is copied into the panel's callback, which turns a path into Chosen and no path
    // into Cancelled. An empty start folder means the default is looked up at each start.
    _panel = &PictureListPanel::Open(_world, request.Title, folder, [reply](std::optional<std::string> path) {
        if (path) {
            reply({PickOutcome::Chosen, *path, {}});
        } else {
            reply({PickOutcome::Cancelled, {}, {}});
        }
    });
}

// Tries the environment variable, the user-dirs file, "Pictures" in the home folder, the home
// folder and finally "/". Each candidate but the last must be an existing folder. The error code
// makes the check return false instead of throwing, so a missing or forbidden folder just leads on
// to the next.
std::filesystem::path PictureListWay::DefaultStartFolder() {
    std::error_code ignored;
    if (const char* pictures = std::getenv("XDG_PICTURES_DIR"); pictures && *pictures == '/') {
        if (std::filesystem::is_directory(pictures, ignored)) return pictures;
    }
    const char* homeText = std::getenv("HOME");
    if (!homeText || *homeText != '/') return "/";
    const std::filesystem::path home = homeText;
    if (auto fromUserDirs = PicturesDirFromUserDirs(home); fromUserDirs && std::filesystem::is_directory(*fromUserDirs, ignored)) {
        return *fromUserDirs;
    }
    if (std::filesystem::is_directory(home / "Pictures", ignored)) return home / "Pictures";
    if (std::filesystem::is_directory(home, ignored)) return home;
    return "/";
}

}  // namespace Vell::Engine
