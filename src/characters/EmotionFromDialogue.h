#pragma once
// Sets the emotion of the character who says each line.
//
// SetEmotion(line): the first target whose _name equals the line's speaker
// (ASCII letters compared ignoring case) gets the line's emotion; with no
// such target nothing changes. With a conversation reader set (scene field
// "reader"), every line it makes current is passed to SetEmotion, from this
// component's start to its destruction, at the LateUpdate after the line
// arrives: the line's own staging picture (set as the line changes) gives
// way to its emotion's picture.
//
//   SetEmotionFromDialogue        targets are CharacterAvatar (sprites)
//   SetAvatarEmotionFromDialogue  targets are CharacterAvatarScript (UI images)
#include <optional>
#include <string>
#include <vector>

#include "characters/CharacterAvatar.h"
#include "content/DialogueData.h"
#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"

namespace Vell::ChallengeUtility {
class ConversationReader;
}

namespace Vell::UI {

bool SameSpeaker(const std::string& a, const std::string& b);

template <class Avatar>
struct EmotionTarget {
    std::string _name;
    Avatar* _targetController = nullptr;
    static void Describe(Engine::StructDescriber<EmotionTarget>& d) {
        d.Field("_name", &EmotionTarget::_name).Field("_targetController", &EmotionTarget::_targetController);
    }
};

template <class Avatar>
class EmotionFromDialogue : public Engine::Component {
public:
    void SetEmotion(const DataContainers::DialogueData& data) {
        for (const auto& target : _targets) {
            if (!SameSpeaker(target._name, data.Name)) continue;
            if (target._targetController) target._targetController->SetCurrentEmotion(data.Emotion);
            return;
        }
    }

    // Scene fields.
    std::vector<EmotionTarget<Avatar>> _targets;
    ChallengeUtility::ConversationReader* _reader = nullptr;

protected:
    void Start() override;
    void LateUpdate() override {
        if (!_pending) return;
        const DataContainers::DialogueData line = std::move(*_pending);
        _pending.reset();
        SetEmotion(line);
    }

private:
    std::optional<DataContainers::DialogueData> _pending;
};

using SetEmotionFromDialogue = EmotionFromDialogue<CharacterAvatar>;
using SetAvatarEmotionFromDialogue = EmotionFromDialogue<CharacterAvatarScript>;

}  // namespace Vell::UI
