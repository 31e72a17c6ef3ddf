#include "menus/VocabViewCell.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/ui/text/RichTextLabel.h"

namespace Vell::UI {

namespace {

void SetLabel(Engine::RichTextLabel* label, const std::string& text, const Engine::GameObject& cell,
              const char* field) {
    if (!label) {
        Engine::Log::Warning("VocabViewCell " + cell.Path() + ": no " + field + " label; \"" + text + "\" not shown");
        return;
    }
    label->SetText(text);
}

}  // namespace

void VocabViewCell::setEnglishVocab(const std::string& text) { SetLabel(_englishVocab, text, Owner(), "englishVocab"); }

void VocabViewCell::setJapaneseVocab(const std::string& text) {
    SetLabel(_japaneseVocab, text, Owner(), "japaneseVocab");
}

}  // namespace Vell::UI
