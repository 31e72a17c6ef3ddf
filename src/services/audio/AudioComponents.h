#pragma once
// Registers the audio service's scene components ("AudioController"). The
// native engine is not a scene component: the controller adds it itself.
namespace Vell::Controllers {

void RegisterAudioComponents();

}  // namespace Vell::Controllers
