#include "engine/render/SdlClipboard.h"

#include <SDL2/SDL.h>

#include "engine/log/Log.h"

namespace Vell::Engine {

std::string SdlClipboard::GetText() {
    char* text = SDL_GetClipboardText();
    if (!text) return {};
    std::string result = text;
    SDL_free(text);
    return result;
}

void SdlClipboard::SetText(const std::string& utf8) {
    if (SDL_SetClipboardText(utf8.c_str()) != 0) Log::Warning(std::string("Clipboard: ") + SDL_GetError());
}

}  // namespace Vell::Engine
