#pragma once
// Registers the menu views with the component registry so that scene files
// can name them. Safe to call more than once.
//
//   VocabViewCell  englishVocab, japaneseVocab (Text labels);
//                  methods setEnglishVocab(text), setJapaneseVocab(text)
namespace Vell::UI {

void RegisterMenuComponents();

}  // namespace Vell::UI
