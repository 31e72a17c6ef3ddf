#pragma once
// Characters whose picture follows the emotion of the line being said.
//
// CharacterAvatar (a character drawn as a scene sprite): pictures for
// Neutral, Annoyed, Shocked, Happy, Shy and Excited; Nervous and Angry keep
// the picture shown. CharacterAvatarScript (a character drawn as a UI
// image): a picture for each of the eight emotions; setting an emotion also
// shows the character. Both draw through the Image on their own object
// (found when created); an emotion whose picture is not set keeps the
// picture shown.
#include <optional>

#include "content/ContentTypes.h"
#include "content/DialogueData.h"
#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"

namespace Vell::Engine {
class Image;
}

namespace Vell::UI {

class CharacterAvatar : public Engine::Component {
public:
    DataContainers::CharacterEmotion CurrentEmotion() const { return _currentEmotion; }
    void SetCurrentEmotion(DataContainers::CharacterEmotion emotion);
    // The picture shown for an emotion, or none when it keeps the current one.
    std::optional<Engine::ResourcePath> PictureFor(DataContainers::CharacterEmotion emotion) const;

    // Scene fields.
    Engine::ResourcePath _neutral, _annoyed, _shocked, _happy, _shy, _excited;

protected:
    void Awake() override;

private:
    Engine::Image* _sRenderer = nullptr;
    DataContainers::CharacterEmotion _currentEmotion = DataContainers::CharacterEmotion::Neutral;
};

class CharacterAvatarScript : public Engine::Component {
public:
    DataContainers::CharacterEmotion CurrentEmotion() const { return _currentEmotion; }
    void SetCurrentEmotion(DataContainers::CharacterEmotion emotion);
    void setAvatarEmotion(const DataContainers::DialogueData& data) { SetCurrentEmotion(data.Emotion); }
    std::optional<Engine::ResourcePath> PictureFor(DataContainers::CharacterEmotion emotion) const;

    // Scene fields.
    Engine::ResourcePath _neutral, _annoyed, _shocked, _happy, _shy, _excited, _nervous, _angry;

protected:
    void Awake() override;

private:
    Engine::Image* _sRendererImage = nullptr;
    DataContainers::CharacterEmotion _currentEmotion = DataContainers::CharacterEmotion::Neutral;
};

}  // namespace Vell::UI
