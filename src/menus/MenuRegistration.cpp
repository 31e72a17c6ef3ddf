#include "menus/MenuRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/text/RichTextLabel.h"
#include "menus/VocabViewCell.h"

namespace Vell::UI {

void RegisterMenuComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    if (registry.Find("VocabViewCell")) return;
    registry.Register<VocabViewCell>("VocabViewCell")
        .Field("englishVocab", &VocabViewCell::_englishVocab)
        .Field("japaneseVocab", &VocabViewCell::_japaneseVocab)
        .Method("setEnglishVocab", &VocabViewCell::setEnglishVocab)
        .Method("setJapaneseVocab", &VocabViewCell::setJapaneseVocab);
}

}  // namespace Vell::UI
