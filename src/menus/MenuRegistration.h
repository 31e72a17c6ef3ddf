#pragma once
// Registers the menu components with the component registry so that scene
// files can name them (fields as in each component's header). Safe to call
// more than once.
//
//   VocabViewCell  englishVocab, japaneseVocab (Text labels);
//                  methods setEnglishVocab(text), setJapaneseVocab(text)
//   LandingMenuController, EpisodeSelectionView, ChallengeSelectionView,
//   ChallengeButtonItem, EpisodeUnlockedView, IllustrationViewAnimator
//   AboutMenuView, ContactFormView (RegisterContactComponents)
namespace Vell::Engine {
class ComponentRegistry;
}

namespace Vell::UI {

void RegisterMenuComponents();
void RegisterContactComponents(Engine::ComponentRegistry& registry);

}  // namespace Vell::UI
