/*
 * Copies text between SDL's clipboard and std::string, and converts canvas rectangles to the whole
 * pixels SDL takes for text input.
 */
#include "engine/render/SdlClipboard.h"

#include <SDL2/SDL.h>

#include "engine/log/Log.h"

namespace Vell::Engine {

std::string SdlClipboard::GetText() {
    char* text = SDL_GetClipboardText();
    if (!text) return {};
    // Copied before the free: SDL allocated the buffer, and the caller must release it with
    // SDL_free.
    std::string result = text;
    SDL_free(text);
    return result;
}

void SdlClipboard::SetText(const std::string& utf8) {
    if (SDL_SetClipboardText(utf8.c_str()) != 0) Log::Warning(std::string("Clipboard: ") + SDL_GetError());
}

void SdlTextInputArea::SetArea(const Rect& canvasRect) {
    if (!_mapping) return;
    Rect pixels = _mapping().ToPixels(canvasRect);
    // The casts cut fractions toward zero, so 10.9 becomes 10.
    SDL_Rect area{static_cast<int>(pixels.x), static_cast<int>(pixels.y), static_cast<int>(pixels.width),
                  static_cast<int>(pixels.height)};
    SDL_SetTextInputRect(&area);
}

}  // namespace Vell::Engine
