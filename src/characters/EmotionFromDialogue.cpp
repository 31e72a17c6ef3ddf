/*
 * Compares speaker names and stores the reader's latest line in _pending, which LateUpdate then
 * takes and applies.
 */
#include "characters/EmotionFromDialogue.h"

#include "challenge/ConversationReader.h"

namespace Vell::UI {

bool SameSpeaker(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

template <class Avatar>
void EmotionFromDialogue<Avatar>::Start() {
    if (!_reader) return;
    // Only one line is held: a second change before LateUpdate replaces the first.
    _reader->OnDialogueChanged()
        .AddListener([this](const DataContainers::DialogueData& line) { _pending = line; })
        .AddTo(this->Disposables());
}

// Start is defined only in this file, so each avatar type needs its instantiation here to link.
template class EmotionFromDialogue<CharacterAvatar>;
template class EmotionFromDialogue<CharacterAvatarScript>;

}  // namespace Vell::UI
