/*
 * Enters the menu's component types in the shared component registry, so that types, fields and
 * methods can be reached by text name. RegisterMenuComponents is the way in: it stops if the set
 * is already there, then registers some types itself and leaves the rest to three local helpers
 * and to RegisterContactComponents, all writing to the same registry. Each entry pairs a string
 * with a pointer to a member, and the compiler does not compare the two. A member renamed in its
 * class therefore needs its pointer changed here, while its string can stay as it is.
 */
#include "menus/MenuRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/text/RichTextLabel.h"
#include "navigation/LoadScene.h"
#include "menus/ChallengeButtonItem.h"
#include "menus/ChallengeSelectionView.h"
#include "menus/EpisodeSelectionView.h"
#include "menus/EpisodeUnlockedView.h"
#include "menus/IllustrationViewAnimator.h"
#include "menus/LandingMenuController.h"
#include "menus/LoginView.h"
#include "menus/ReviewLayer.h"
#include "menus/ReviewVocabLearned.h"
#include "menus/SkillViewCell.h"
#include "menus/SkillViewController.h"
#include "menus/WinScreenAnimator.h"
#include "engine/ui/CanvasGroup.h"
#include "menus/SettingsMenuView.h"
#include "menus/VocabViewCell.h"

namespace Vell::UI {

namespace {

// The thirteen panel fields share one type, GameObject*, so a string paired with the wrong panel
// would still compile and the controller would slide the wrong one. They stand in the order of the
// controller's Panel enum, which makes a gap or a swap easy to spot. The controller's service
// pointers, such as _app and _preferences, are public too but have no name here.
void RegisterLandingMenu(Engine::ComponentRegistry& registry) {
    using L = LandingMenuController;
    // Test is the one method in this entry that takes an argument, the level's id; the other
    // callbacks take none. The press-feedback methods need a Button& and are not registered, so
    // they are reached from code and not by name through this entry.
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
    // OnClick is not virtual: each class derived from SkillBreakdownClick hides the base version
    // with its own. Every type therefore registers its own pointer. With the base pointer in the
    // SkillDescriptionClick entry, a tap there would run the breakdown action instead.
    registry.Register<SkillBreakdownClick>("SkillBreakdownClick").Method("OnClick", &SkillBreakdownClick::OnClick);
    registry.Register<SkillDescriptionClick>("SkillDescriptionClick").Method("OnClick", &SkillDescriptionClick::OnClick);
    registry.Register<LevelPreviewClick>("LevelPreviewClick").Method("OnClick", &LevelPreviewClick::OnClick);
    // Its OnClick has an empty body, but the entry keeps both the type and the method name known
    // to the registry, so an object that uses them can still be resolved.
    registry.Register<SpecificSkillClick>("SpecificSkillClick").Method("OnClick", &SpecificSkillClick::OnClick);
}

// The log-in views expose only their scene objects here. Their store, backend and placeholder
// pointers are left out because Awake takes them from the service container when they are still
// null.
void RegisterAccountViews(Engine::ComponentRegistry& registry) {
    // Bind already attaches Login to _loginButton and to the submit of both fields. Binding the
    // same button to this method by name as well would run Login twice for one click.
    registry.Register<LoginView>("LoginView")
        .Field("_usernameField", &LoginView::_usernameField)
        .Field("_passwordField", &LoginView::_passwordField)
        .Field("_loginButton", &LoginView::_loginButton)
        .Field("_validationErrorText", &LoginView::_validationErrorText)
        .Field("_statusPanel", &LoginView::_statusPanel)
        .Method("Login", &LoginView::Login);
    // DismissStatusPanel is attached to the OK button in Awake too; the name here is a second way
    // to reach it, for callers other than that button.
    registry.Register<LoginStatusPanelView>("LoginStatusPanelView")
        .Field("_statusPanelOkButton", &LoginStatusPanelView::_statusPanelOkButton)
        .Field("_panelText", &LoginStatusPanelView::_panelText)
        .Method("DismissStatusPanel", &LoginStatusPanelView::DismissStatusPanel);
    // The field name _statusPanelOkButton also occurs in LoginStatusPanelView. The two do not
    // clash, since each belongs to its own type's entry and points to that class's member.
    registry.Register<NotAuthenticatedPanelView>("NotAuthenticatedPanelView")
        .Field("_statusPanelOkButton", &NotAuthenticatedPanelView::_statusPanelOkButton)
        .Method("Dismiss", &NotAuthenticatedPanelView::Dismiss);
    using S = SettingsMenuView;
    // OnRestoreProgressButtonClicked has no button field beside it, unlike the other five
    // handlers, so through this entry it is reached by its method name alone.
    registry.Register<S>("SettingsMenuView")
        .Field("_unlockAllChallengeToggle", &S::_unlockAllChallengeToggle)
        .Field("_usernameDisplay", &S::_usernameDisplay)
        .Field("_loggedInUsername", &S::_loggedInUsername)
        .Field("_updateContentPanel", &S::_updateContentPanel)
        .Field("_sendGamesparksAuthInfoButton", &S::_sendGamesparksAuthInfoButton)
        .Field("_updateProgressButton", &S::_updateProgressButton)
        .Field("_updateContentButton", &S::_updateContentButton)
        .Field("_clearContentButton", &S::_clearContentButton)
        .Field("_logOutButton", &S::_logOutButton)
        .Field("_loadScene", &S::_loadScene)
        .Method("OnLogOutButtonClicked", &S::OnLogOutButtonClicked)
        .Method("OnUpdateContentButtonClicked", &S::OnUpdateContentButtonClicked)
        .Method("OnClearContentButtonClicked", &S::OnClearContentButtonClicked)
        .Method("OnSendGamesparksAuthInfoButtonClicked", &S::OnSendGamesparksAuthInfoButtonClicked)
        .Method("OnUpdateProgressButtonClicked", &S::OnUpdateProgressButtonClicked)
        .Method("OnRestoreProgressButtonClicked", &S::OnRestoreProgressButtonClicked);
}

// Covers the skill, vocabulary and level lists and the result screens. Several entries reuse field
// names such as _scrollViewContent and _skillCell; each is tied to its own class, so changing one
// does not touch the others.
void RegisterResultViews(Engine::ComponentRegistry& registry) {
    // handle and onReviewScreen have no leading underscore because the members have none; the
    // strings in this helper copy the member spelling exactly.
    registry.Register<SkillViewCell>("SkillViewCell")
        .Field("_skillHeaderText", &SkillViewCell::_skillHeaderText)
        .Field("_progressBar", &SkillViewCell::_progressBar)
        .Field("handle", &SkillViewCell::handle)
        .Field("onReviewScreen", &SkillViewCell::onReviewScreen)
        .Method("setSkillHeader", &SkillViewCell::setSkillHeader);
    registry.Register<SkillViewController>("SkillViewController")
        .Field("_scrollViewContent", &SkillViewController::_scrollViewContent)
        .Field("_skillCell", &SkillViewController::_skillCell)
        .Field("_specificSkillView", &SkillViewController::_specificSkillView)
        .Field("_emptyNote", &SkillViewController::_emptyNote);
    registry.Register<VocabViewController>("VocabViewController")
        .Field("_scrollViewContent", &VocabViewController::_scrollViewContent)
        .Field("_vocabCell", &VocabViewController::_vocabCell)
        .Field("_emptyNote", &VocabViewController::_emptyNote);
    registry.Register<SpecificSkillView>("SpecificSkillView")
        .Field("_skillCell", &SpecificSkillView::_skillCell)
        .Field("_description", &SpecificSkillView::_description);
    // LevelView and LevelManager register fields only, so neither offers a method to be called by
    // name here.
    registry.Register<LevelView>("LevelView")
        .Field("_levelNumber", &LevelView::_levelNumber)
        .Field("_levelIndicator", &LevelView::_levelIndicator);
    registry.Register<LevelManager>("LevelManager")
        .Field("_scrollViewContent", &LevelManager::_scrollViewContent)
        .Field("_levelBox", &LevelManager::_levelBox);
    registry.Register<WinScreenAnimator>("WinScreenAnimator")
        .Field("bg", &WinScreenAnimator::bg)
        .Field("skillsTitle", &WinScreenAnimator::skillsTitle)
        .Field("skills", &WinScreenAnimator::skills)
        .Field("vocabTitle", &WinScreenAnimator::vocabTitle)
        .Field("vocab", &WinScreenAnimator::vocab)
        .Field("nextButton", &WinScreenAnimator::nextButton);
    // Skills and vocabulary each have a content field and a cell field. When adding or moving one,
    // check that string and member name the same half, or one list could be given the other's
    // objects.
    registry.Register<ReviewLayer>("ReviewLayer")
        .Field("_scrollViewContentSkills", &ReviewLayer::_scrollViewContentSkills)
        .Field("_scrollViewContentVocab", &ReviewLayer::_scrollViewContentVocab)
        .Field("_skillCell", &ReviewLayer::_skillCell)
        .Field("_vocabCell", &ReviewLayer::_vocabCell)
        .Method("NextButtonCallback", &ReviewLayer::NextButtonCallback);
    registry.Register<ResultsSequence>("ResultsSequence")
        .Field("_vocabLearnedScreen", &ResultsSequence::_vocabLearnedScreen)
        .Field("_reviewLayer", &ResultsSequence::_reviewLayer)
        .Method("ShowReviewLayer", &ResultsSequence::ShowReviewLayer);
    using V = ReviewVocabLearned;
    // The short alias only keeps the member pointers readable. The registered type name is the
    // full string, so renaming the alias changes nothing for whoever looks the type up.
    registry.Register<V>("ReviewVocabLearned")
        .Field("_scoreTween", &V::_scoreTween)
        .Field("_positionTween", &V::_positionTween)
        .Field("_scorePerWord", &V::_scorePerWord)
        .Field("_scrollviewRect", &V::_scrollviewRect)
        .Field("_itemTemplate", &V::_itemTemplate)
        .Field("_vocabContainer", &V::_vocabContainer)
        .Field("_scoreText", &V::_scoreText)
        .Method("TransitionInCompleted", &V::TransitionInCompleted);
    using I = ReviewVocabLearnedItem;
    registry.Register<I>("ReviewVocabLearnedItem")
        .Field("_english", &I::_english)
        .Field("_japanese", &I::_japanese)
        .Field("_fadeCurve", &I::_fadeCurve)
        .Field("_cGroup", &I::_cGroup);
}

}  // namespace

// Safe to call repeatedly: the first call fills the registry and later ones return at the check
// below.
void RegisterMenuComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    // VocabViewCell stands for the whole set. It has to stay registered under this very name, or
    // the check would never stop a second run; and if other code registered that name first, none
    // of the types below would be added.
    if (registry.Find("VocabViewCell")) return;
    // Here the field names differ from the members: "englishVocab" leads to _englishVocab, and
    // likewise for the other two. Adding the underscore to a string to match its member would
    // break every lookup that uses the present name.
    registry.Register<VocabViewCell>("VocabViewCell")
        .Field("englishVocab", &VocabViewCell::_englishVocab)
        .Field("japaneseVocab", &VocabViewCell::_japaneseVocab)
        .Field("audioButton", &VocabViewCell::_audioButton)
        .Method("PlayAudio", &VocabViewCell::PlayAudio)
        .Method("setEnglishVocab", &VocabViewCell::setEnglishVocab)
        .Method("setJapaneseVocab", &VocabViewCell::setJapaneseVocab);
    RegisterLandingMenu(registry);
    RegisterAccountViews(registry);
    RegisterResultViews(registry);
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
    // With no fields registered, this view gets nothing by name; its button has to be bound to
    // OKButtonCallback by the method's name.
    registry.Register<EpisodeUnlockedView>("EpisodeUnlockedView")
        .Method("OKButtonCallback", &EpisodeUnlockedView::OKButtonCallback);
    // The strings follow the members letter for letter, including moniterOne and the capital in
    // MonOneGlowing beside monOneImage. Changing a string alone would cut off data that uses the
    // present spelling.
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
    // Being behind the same check, this call is also skipped when the set is already registered.
    RegisterContactComponents(registry);
}

}  // namespace Vell::UI
