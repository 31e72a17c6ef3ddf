#include "engine/ui/PicturePicker.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <algorithm>

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/ui/PictureListPanel.h"
#include "engine/ui/PortalFileChooser.h"
#include "engine/ui/ZenityFileChooser.h"

namespace Vell::Engine {

PicturePicker::PicturePicker(World& world) : _world(world), _scratch(std::filesystem::temp_directory_path()) {
    SetDesktopChooser(true);
}

PicturePicker::~PicturePicker() {
    // The running way goes first: its thread may still reply.
    _current.reset();
}

PicturePicker& PicturePicker::Of(World& world) {
    if (auto* picker = world.Services().TryGet<PicturePicker>()) return *picker;
    return world.Services().Emplace<PicturePicker>(world);
}

std::vector<PickerWay> PicturePicker::ListOnly(World& world, std::shared_ptr<const std::filesystem::path> listStart) {
    return {{"the in-app file list", [&world, listStart] {
                 return std::make_unique<PictureListWay>(world, listStart ? *listStart : std::filesystem::path());
             }}};
}

std::vector<PickerWay> PicturePicker::DesktopWays(
    World& world, std::string busAddress,
    std::function<std::optional<std::filesystem::path>(const std::string&)> findProgram,
    std::shared_ptr<const std::filesystem::path> listStart) {
    std::vector<PickerWay> ways = {
        {"the desktop portal's file chooser", [busAddress] { return std::make_unique<PortalFileChooser>(busAddress); }},
        {"zenity", [findProgram] {
             return std::make_unique<ZenityFileChooser>(findProgram ? findProgram("zenity") : std::nullopt);
         }},
    };
    for (PickerWay& way : ListOnly(world, std::move(listStart))) ways.push_back(std::move(way));
    return ways;
}

void PicturePicker::SetDesktopChooser(bool enabled) {
    _ways = enabled ? DesktopWays(_world, {}, ZenityFileChooser::FindOnPath, _listStart) : ListOnly(_world, _listStart);
}

bool PicturePicker::Open(const PictureRequest& request, Result onPicked) {
    if (_open) return false;
    _open = true;
    _request = request;
    _onPicked = std::move(onPicked);
    _pickWays = _ways;  // SetWays during a pick changes the next one
    _nextWay = 0;
    if (_scripted) {
        std::optional<std::string> path = std::move(_scripted);
        _scripted.reset();
        std::weak_ptr<char> alive = _alive;
        _world.Messages().Post([this, alive, path] {
            if (!alive.expired()) OnAnswer({PickOutcome::Chosen, *path, {}});
        });
        return true;
    }
    TryNextWay();
    return true;
}

void PicturePicker::TryNextWay() {
    _current.reset();
    while (_nextWay < _pickWays.size() && !_current) {
        const PickerWay& way = _pickWays[_nextWay++];
        if (way.Make) _current = way.Make();
    }
    if (!_current) {
        if (_loggedUnavailable.insert("").second) Log::Warning("PicturePicker: no way to choose a picture is available");
        std::weak_ptr<char> alive = _alive;
        _world.Messages().Post([this, alive] {
            if (!alive.expired()) Finish(std::nullopt);
        });
        return;
    }
    const unsigned attempt = ++_attempt;
    std::weak_ptr<char> alive = _alive;
    MessageQueue& queue = _world.Messages();
    // Called on any thread; only the posted closure touches the picker.
    _current->Start(_request, [this, alive, attempt, &queue](PickAnswer answer) {
        queue.Post([this, alive, attempt, answer = std::move(answer)]() mutable {
            if (alive.expired() || attempt != _attempt || !_open) return;
            OnAnswer(std::move(answer));
        });
    });
}

void PicturePicker::OnAnswer(PickAnswer answer) {
    switch (answer.Outcome) {
    case PickOutcome::Unavailable: {
        const std::string& name = _pickWays[_nextWay - 1].Name;
        if (_loggedUnavailable.insert(name).second) {
            const std::string next = _nextWay < _pickWays.size() ? "; trying " + _pickWays[_nextWay].Name : "";
            Log::Warning("PicturePicker: " + name + " is unavailable (" + answer.Reason + ")" + next);
        }
        TryNextWay();
        return;
    }
    case PickOutcome::Cancelled:
        if (!answer.Reason.empty()) Log::Warning("PicturePicker: nothing attached: " + answer.Reason);
        Finish(std::nullopt);
        return;
    case PickOutcome::Chosen: {
        std::optional<std::string> result = answer.Path;
        if (_request.MaxSize > 0) {
            result = FitWithin(answer.Path, _request.MaxSize, _scratch);
            if (!result) Log::Warning("PicturePicker: cannot read the picture " + answer.Path);
        }
        Finish(std::move(result));
        return;
    }
    }
}

void PicturePicker::Finish(std::optional<std::string> path) {
    _current.reset();
    _open = false;
    ++_attempt;
    Result onPicked = std::move(_onPicked);
    _onPicked = nullptr;
    if (onPicked) onPicked(std::move(path));
}

std::optional<std::string> PicturePicker::CaptureScreen() {
    if (!_capture) return std::nullopt;
    const auto path = _scratch / ("vell-screen-" + std::to_string(::getpid()) + "-" + std::to_string(_pictureCount++) + ".png");
    if (!_capture(path)) return std::nullopt;
    return path.string();
}

std::optional<std::string> PicturePicker::FitWithin(const std::string& path, int maxSize,
                                                    const std::filesystem::path& scratch) {
    SDL_Surface* source = IMG_Load(path.c_str());
    if (!source) return std::nullopt;
    if (source->w <= maxSize && source->h <= maxSize) {
        SDL_FreeSurface(source);
        return path;
    }
    const double scale = static_cast<double>(maxSize) / std::max(source->w, source->h);
    const int w = std::max(1, static_cast<int>(source->w * scale + 0.5));
    const int h = std::max(1, static_cast<int>(source->h * scale + 0.5));
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(source);
    SDL_Surface* scaled = converted ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32) : nullptr;
    std::optional<std::string> out;
    if (scaled && SDL_SoftStretchLinear(converted, nullptr, scaled, nullptr) == 0) {
        const auto target = scratch / ("vell-picture-" + std::to_string(::getpid()) + "-" +
                                       std::filesystem::path(path).stem().string() + ".png");
        if (IMG_SavePNG(scaled, target.c_str()) == 0) out = target.string();
    }
    SDL_FreeSurface(scaled);
    SDL_FreeSurface(converted);
    return out;
}

}  // namespace Vell::Engine
