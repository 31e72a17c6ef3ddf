#include "menus/MenuRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/text/RichTextLabel.h"
#include "menus/ChallengeButtonItem.h"
#include "menus/ChallengeSelectionView.h"
#include "menus/EpisodeSelectionView.h"
#include "menus/EpisodeUnlockedView.h"
#include "menus/IllustrationViewAnimator.h"
#include "menus/LandingMenuController.h"
#include "menus/VocabViewCell.h"

namespace Vell::UI {

namespace {

void RegisterLandingMenu(Engine::ComponentRegistry& registry) {
    using L = LandingMenuController;
    registry.Register<L>("LandingMenuController")
        .Field("_landingBtnView", &L::_landingBtnView)
        .Field("_levelScrollView", &L::_levelScrollView)
        .Field("_menuBtnView", &L::_menuBtnView)
        .Field("_backBtnObject", &L::_backBtnObject)
        .Field("_settingsView", &L::_settingsView)
        .Field("_aboutView", &L::_aboutView)
        .Field("_challengeView", &L::_challengeView)
        .Field("_vocabView", &L::_vocabView)
        .Field("_skillView", &L::_skillView)
        .Field("_specificSkillView", &L::_specificSkillView)
        .Field("_skillDescriptionView", &L::_skillDescriptionView)
        .Field("_levelPreviewView", &L::_levelPreviewView)
        .Field("_episodeSelectionView", &L::_episodeSelectionView)
        .Field("_oldReviewPanelButton", &L::_oldReviewPanelButton)
        .Field("_illustrationViewAnimator", &L::_illustrationViewAnimator)
        .Method("PlayBtnCallback", &L::PlayBtnCallback)
        .Method("SettingsBtnCallback", &L::SettingsBtnCallback)
        .Method("AboutBtnCallback", &L::AboutBtnCallback)
        .Method("MenuBtnCallback", &L::MenuBtnCallback)
        .Method("ToDoBtnCallback", &L::ToDoBtnCallback)
        .Method("backToDoBtnCallback", &L::backToDoBtnCallback)
        .Method("ShowChallengeView", &L::ShowChallengeView)
        .Method("backEpisodeSelectionViewCallback", &L::backEpisodeSelectionViewCallback)
        .Method("VocabBtnCallback", &L::VocabBtnCallback)
        .Method("backVocabBtnCallback", &L::backVocabBtnCallback)
        .Method("SkillsBtnCallback", &L::SkillsBtnCallback)
        .Method("backSkillsBtnCallback", &L::backSkillsBtnCallback)
        .Method("SpecificSkillCallback", &L::SpecificSkillCallback)
        .Method("backSpecificSkillCallback", &L::backSpecificSkillCallback)
        .Method("BreakdownSkillCallback", &L::BreakdownSkillCallback)
        .Method("backBreakdownSkillCallback", &L::backBreakdownSkillCallback)
        .Method("DescriptionSkillCallback", &L::DescriptionSkillCallback)
        .Method("backDescriptionSkillCallback", &L::backDescriptionSkillCallback)
        .Method("showLandingView", &L::showLandingView)
        .Method("BackBtnCallback", &L::BackBtnCallback)
        .Method("LevelPreviewCallback", &L::LevelPreviewCallback)
        .Method("Test", &L::Test);
    registry.Register<SkillBreakdownClick>("SkillBreakdownClick").Method("OnClick", &SkillBreakdownClick::OnClick);
    registry.Register<SkillDescriptionClick>("SkillDescriptionClick").Method("OnClick", &SkillDescriptionClick::OnClick);
    registry.Register<LevelPreviewClick>("LevelPreviewClick").Method("OnClick", &LevelPreviewClick::OnClick);
    registry.Register<SpecificSkillClick>("SpecificSkillClick").Method("OnClick", &SpecificSkillClick::OnClick);
}

}  // namespace

void RegisterMenuComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    if (registry.Find("VocabViewCell")) return;
    registry.Register<VocabViewCell>("VocabViewCell")
        .Field("englishVocab", &VocabViewCell::_englishVocab)
        .Field("japaneseVocab", &VocabViewCell::_japaneseVocab)
        .Method("setEnglishVocab", &VocabViewCell::setEnglishVocab)
        .Method("setJapaneseVocab", &VocabViewCell::setJapaneseVocab);
    RegisterLandingMenu(registry);
    registry.Register<EpisodeSelectionView>("EpisodeSelectionView")
        .Field("_episodeButtonTemplate", &EpisodeSelectionView::_episodeButtonTemplate)
        .Field("_scrollViewContent", &EpisodeSelectionView::_scrollViewContent)
        .Field("_inactiveButtonColour", &EpisodeSelectionView::_inactiveButtonColour)
        .Field("_landingMenuController", &EpisodeSelectionView::_landingMenuController);
    registry.Register<ChallengeSelectionView>("ChallengeSelectionView")
        .Field("_scrollViewContent", &ChallengeSelectionView::_scrollViewContent)
        .Field("_headerText", &ChallengeSelectionView::_headerText)
        .Field("_spacing", &ChallengeSelectionView::_spacing);
    registry.Register<ChallengeButtonItem>("ChallengeButtonItem")
        .Field("_textObj", &ChallengeButtonItem::_textObj)
        .Field("_progressBar", &ChallengeButtonItem::_progressBar)
        .Field("_handle", &ChallengeButtonItem::_handle)
        .Field("_lockMark", &ChallengeButtonItem::_lockMark);
    registry.Register<EpisodeUnlockedView>("EpisodeUnlockedView")
        .Method("OKButtonCallback", &EpisodeUnlockedView::OKButtonCallback);
    registry.Register<IllustrationViewAnimator>("IllustrationViewAnimator")
        .Field("bg", &IllustrationViewAnimator::bg)
        .Field("levelPreview", &IllustrationViewAnimator::levelPreview)
        .Field("background", &IllustrationViewAnimator::background)
        .Field("animationOb", &IllustrationViewAnimator::animationOb)
        .Field("moniterOne", &IllustrationViewAnimator::moniterOne)
        .Field("moniterTwo", &IllustrationViewAnimator::moniterTwo)
        .Field("monOneImage", &IllustrationViewAnimator::monOneImage)
        .Field("monTwoImage", &IllustrationViewAnimator::monTwoImage)
        .Field("colors", &IllustrationViewAnimator::colors)
        .Field("canAnimate", &IllustrationViewAnimator::canAnimate)
        .Field("MonOneGlowing", &IllustrationViewAnimator::MonOneGlowing)
        .Field("MonTwoGlowing", &IllustrationViewAnimator::MonTwoGlowing)
        .Field("monOneAlphaMax", &IllustrationViewAnimator::monOneAlphaMax)
        .Field("monTwoAlphaMax", &IllustrationViewAnimator::monTwoAlphaMax)
        .Method("setImageForLevelPreview", &IllustrationViewAnimator::setImageForLevelPreview)
        .Method("setImageForMenuBG", &IllustrationViewAnimator::setImageForMenuBG);
    RegisterContactComponents(registry);
}

}  // namespace Vell::UI
