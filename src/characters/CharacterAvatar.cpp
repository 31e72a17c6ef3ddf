/*
 * Turns an emotion into a picture and draws it on the Image beside the component. In both classes
 * Awake finds the Image, and SetCurrentEmotion stores the emotion, asks PictureFor for a path and
 * hands the optional result to Show. The emotion is therefore recorded even when nothing new is
 * drawn.
 */
#include "characters/CharacterAvatar.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/ui/Image.h"

namespace Vell::UI {

using DataContainers::CharacterEmotion;

namespace {

// Maps an empty path to no value, so callers treat an unset picture and an emotion without a
// picture alike.
std::optional<Engine::ResourcePath> Set(const Engine::ResourcePath& picture) {
    if (picture.Empty()) return std::nullopt;
    return picture;
}

void Show(Engine::Image* image, const std::optional<Engine::ResourcePath>& picture) {
    // The image may be null, since Awake only logs a missing one.
    if (image && picture) image->SetSprite(*picture);
}

}  // namespace

void CharacterAvatar::Awake() {
    _sRenderer = Owner().GetComponent<Engine::Image>();
    if (!_sRenderer) Engine::Log::Error("CharacterAvatar: no Image on '" + Owner().Name() + "' to draw with");
}

std::optional<Engine::ResourcePath> CharacterAvatar::PictureFor(CharacterEmotion emotion) const {
    switch (emotion) {
        case CharacterEmotion::Neutral: return Set(_neutral);
        case CharacterEmotion::Annoyed: return Set(_annoyed);
        case CharacterEmotion::Shocked: return Set(_shocked);
        case CharacterEmotion::Happy: return Set(_happy);
        case CharacterEmotion::Shy: return Set(_shy);
        case CharacterEmotion::Excited: return Set(_excited);
        // This class has no fields for these two, so they fall out of the switch to the empty
        // result and the sprite stays.
        case CharacterEmotion::Nervous:
        case CharacterEmotion::Angry: break;
    }
    return std::nullopt;
}

void CharacterAvatar::SetCurrentEmotion(CharacterEmotion emotion) {
    _currentEmotion = emotion;
    Show(_sRenderer, PictureFor(emotion));
}

void CharacterAvatarScript::Awake() {
    _sRendererImage = Owner().GetComponent<Engine::Image>();
    if (!_sRendererImage) Engine::Log::Error("CharacterAvatarScript: no Image on '" + Owner().Name() + "' to draw with");
}

std::optional<Engine::ResourcePath> CharacterAvatarScript::PictureFor(CharacterEmotion emotion) const {
    switch (emotion) {
        case CharacterEmotion::Neutral: return Set(_neutral);
        case CharacterEmotion::Annoyed: return Set(_annoyed);
        case CharacterEmotion::Shocked: return Set(_shocked);
        case CharacterEmotion::Happy: return Set(_happy);
        case CharacterEmotion::Shy: return Set(_shy);
        case CharacterEmotion::Nervous: return Set(_nervous);
        case CharacterEmotion::Angry: return Set(_angry);
        case CharacterEmotion::Excited: return Set(_excited);
    }
    // Reached only by a value outside the eight named emotions.
    return std::nullopt;
}

void CharacterAvatarScript::SetCurrentEmotion(CharacterEmotion emotion) {
    _currentEmotion = emotion;
    // Does not depend on the picture: an emotion without one still activates the object, with its
    // earlier sprite.
    Owner().SetActive(true);
    Show(_sRendererImage, PictureFor(emotion));
}

}  // namespace Vell::UI
