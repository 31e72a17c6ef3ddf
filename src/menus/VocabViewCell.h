#pragma once
// One entry of a vocabulary list: an English word and its Japanese gloss.
// Used by the vocabulary list of the main menu, the vocabulary preview of
// the challenge scenes and the vocabulary review.
//
// Scene fields: englishVocab, japaneseVocab (Text labels). Methods (callable
// from scene events and by the lists that fill the cells): setEnglishVocab,
// setJapaneseVocab. A cell without a label logs a warning and keeps the text.
#include <string>

#include "engine/core/Component.h"

namespace Vell::Engine {
class RichTextLabel;
}

namespace Vell::UI {

class VocabViewCell : public Engine::Component {
public:
    void setEnglishVocab(const std::string& text);
    void setJapaneseVocab(const std::string& text);

    Engine::RichTextLabel* _englishVocab = nullptr;
    Engine::RichTextLabel* _japaneseVocab = nullptr;
};

}  // namespace Vell::UI
