#pragma once
// One entry of a vocabulary list: an English word and its Japanese gloss.
// Used by the vocabulary list of the main menu, the vocabulary preview of
// the challenge scenes and the vocabulary review.
//
// Scene fields: englishVocab, japaneseVocab (Text labels), audioButton (a
// Button, optional). Methods (callable from scene events and by the lists
// that fill the cells): setEnglishVocab, setJapaneseVocab, setAudioLocation.
// A cell without a label logs a warning and keeps the text. The audio
// button is shown only for a word with an audio location; a tap publishes a
// PlayAudioEvent for it (a bare clip name is completed under "Audio/" by the
// audio service).
#include <string>

#include "engine/core/Component.h"

namespace Vell::Engine {
class Button;
class RichTextLabel;
}  // namespace Vell::Engine

namespace Vell::UI {

class VocabViewCell : public Engine::Component {
public:
    void setEnglishVocab(const std::string& text);
    void setJapaneseVocab(const std::string& text);
    void setAudioLocation(const std::string& clip);
    const std::string& AudioLocation() const { return _audioLocation; }
    // Plays the word's audio, when it has some.
    void PlayAudio();

    Engine::RichTextLabel* _englishVocab = nullptr;
    Engine::RichTextLabel* _japaneseVocab = nullptr;
    Engine::Button* _audioButton = nullptr;

protected:
    void Awake() override;

private:
    std::string _audioLocation;
};

}  // namespace Vell::UI
