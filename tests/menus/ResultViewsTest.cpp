// The skills and vocabulary lists of the menu and the two result screens,
// on the real scenes with a stepped clock. With VELL_SCREENSHOTS set, the
// screens are also written there as pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "MenuWorld.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiRuntime.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/text/RichTextLabel.h"
#include "menus/ReviewLayer.h"
#include "menus/ReviewVocabLearned.h"
#include "menus/SkillViewCell.h"
#include "menus/VocabViewCell.h"
#include "menus/WinScreenAnimator.h"

namespace Vell::Testing {
namespace {

// Builds a vocabulary entry from the two texts these tests look at and leaves the other fields at
// their defaults.
DataContainers::DialogueData Word(std::string english, std::string japanese) {
    DataContainers::DialogueData line;
    line.English = std::move(english);
    line.Japanese = std::move(japanese);
    return line;
}

// Adds helpers for reading lists and labels in scenes whose panels may be switched off, and for
// opening the results scene with chosen words and skills.
class ResultViews : public MenuWorld {
protected:
    // Has to be called before OpenMenu, since the lists are built from this file as the menu
    // opens. A second call replaces the earlier content.
    void WriteUserData(const std::string& json) {
        std::ofstream file(data.Path() / "userData.json");
        file << json;
    }
    Engine::GameObject* Object(const std::string& name) { return world->Find(name, true); }
    // A label's text whether or not its panel is on the screen.
    static std::string TextOf(Engine::GameObject& parent, const std::string& child) {
        Engine::GameObject* at = &parent;
        // Walks down one name at a time. For "Card/Japanese" the first round finds the slash at 4
        // and steps into Card, and the second finds none, steps into Japanese and ends. A name
        // that is not found leaves a null pointer, which also ends the loop.
        for (size_t start = 0; at && start <= child.size();) {
            size_t slash = child.find('/', start);
            at = at->FindChild(child.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        // A missing child or label gives a marker text instead of a crash, so the failed
        // comparison shows what was wrong.
        auto* label = at ? at->GetComponent<Engine::RichTextLabel>() : nullptr;
        return label ? label->Text() : "<no label>";
    }
    // The object has to exist, as the result of the lookup is used without a check.
    std::string Label(const std::string& name) { return Engine::UIInput::LabelOf(*Object(name)); }
    std::vector<Engine::GameObject*> ChildrenOf(const std::string& path) {
        std::vector<Engine::GameObject*> children;
        Engine::GameObject* at = nullptr;
        // Looks for the full path because names such as Content and List occur under several
        // panels. The first match is kept, and a path that matches nothing gives an empty list.
        world->ForEachObject([&](Engine::GameObject& o) {
            if (!at && o.Path() == path) at = &o;
        });
        if (!at) return children;
        for (const auto& child : at->Children())
            if (!child->IsDestroyRequested()) children.push_back(child.get());
        return children;
    }
    // The order matters: opening the menu sets up the game data, the lists are put in, and only
    // then is the results scene loaded, which reads them. One frame afterwards lets its components
    // start.
    void OpenResults(std::vector<DataContainers::DialogueData> vocab, std::vector<std::string> skills) {
        OpenMenu();
        GameData().SetVocabLearnedList(std::move(vocab));
        GameData().SetSkillsLearnedList(std::move(skills));
        std::string error;
        ASSERT_TRUE(world->LoadSceneNow("Results", &error)) << error;
        Frames(1);
    }
    UI::ReviewVocabLearned& Screen() { return *Object("VocabLearnedCanvas")->GetComponent<UI::ReviewVocabLearned>(); }
    // Does nothing unless the folder variable is set and not empty, so normal runs need no render
    // target.
    void Shot(const std::string& name) {
        const char* folder = std::getenv("VELL_SCREENSHOTS");
        if (!folder || !*folder) return;
        Engine::UiRuntime ui(*world);
        Engine::HeadlessTarget target;
        ASSERT_TRUE(target.IsValid());
        target.Present(ui.BuildNow());
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(target.Screenshot(std::filesystem::path(folder) / name));
    }
};

// Entries keep the order of the file. The note for an empty list has to be hidden once there is at
// least one entry.
TEST_F(ResultViews, TheMenuListsShowTheLearnersSkillsAndWords) {
    WriteUserData(R"({"Username": "aiko", "SkillData": [{"_headerText": "Introductions", "_progressValue": 80},
        {"_headerText": "Scheduling", "_progressValue": 20}],
        "VocabData": [{"_english": "budget", "_japanese": "予算", "_audioLocation": ""},
                      {"_english": "agenda", "_japanese": "議題", "_audioLocation": "EP1_Meeting_agenda"}]})");
    OpenMenu();
    auto skills = ChildrenOf("Canvas/SkillView/List/Viewport/Content");
    ASSERT_EQ(skills.size(), 2u);
    EXPECT_EQ(skills[0]->GetComponent<UI::SkillViewCell>()->Header(), "Introductions");
    EXPECT_EQ(skills[1]->GetComponent<UI::SkillViewCell>()->Header(), "Scheduling");
    EXPECT_FALSE(Object("SkillView")->FindChild("Card")->ActiveSelf());  // the empty note
    auto words = ChildrenOf("Canvas/VocabView/List/Viewport/Content");
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(TextOf(*words[0], "English"), "budget");
    EXPECT_EQ(TextOf(*words[0], "Japanese"), "予算");
    // Only a word with audio offers to play it; a tap asks the audio service for its clip.
    EXPECT_FALSE(words[0]->FindChild("Listen")->ActiveSelf());
    ASSERT_TRUE(words[1]->FindChild("Listen")->ActiveSelf());
    // Earlier clips are cleared so that the single clip counted below can only come from the tap.
    soundLog.clips.clear();
    words[1]->GetComponent<UI::VocabViewCell>()->PlayAudio();
    ASSERT_EQ(soundLog.clips.size(), 1u);
    EXPECT_NE(soundLog.clips[0].find("EP1_Meeting_agenda"), std::string::npos);

    // Content grows one cell (its height and the spacing) per entry.
    EXPECT_FLOAT_EQ(Object("SkillView")->FindChild("List")->FindChild("Viewport")->FindChild("Content")->Rect().sizeDelta.y,
                    2 * (140 + 16));
}

TEST_F(ResultViews, AnEmptySkillListKeepsItsHeightAndShowsTheNote) {
    WriteUserData(R"({"Username": "aiko", "SkillData": [], "VocabData": []})");
    OpenMenu();
    EXPECT_TRUE(ChildrenOf("Canvas/SkillView/List/Viewport/Content").empty());
    EXPECT_FLOAT_EQ(Object("SkillView")->FindChild("List")->FindChild("Viewport")->FindChild("Content")->Rect().sizeDelta.y, 0);
    EXPECT_TRUE(Object("SkillView")->FindChild("Card")->ActiveSelf());
    EXPECT_TRUE(Object("VocabView")->FindChild("Card")->ActiveSelf());
}

// The bar starts at its target less fifty, so 80 starts at 30. It waits a second, rises past 80
// and comes back to rest on it.
TEST_F(ResultViews, ASkillBarStartsFiftyBelowAndEasesPastItsTargetASecondAfterTheList) {
    WriteUserData(R"({"Username": "aiko", "SkillData": [{"_headerText": "Introductions", "_progressValue": 80}]})");
    OpenMenu();
    auto skills = ChildrenOf("Canvas/SkillView/List/Viewport/Content");
    ASSERT_EQ(skills.size(), 1u);
    auto* cell = skills[0]->GetComponent<UI::SkillViewCell>();
    Engine::Slider* bar = cell->ProgressBar();
    SettleSlides();
    Menu().MenuBtnCallback();
    SettleSlides();
    Menu().SkillsBtnCallback();
    // The panel is switched on as it slides in, and the bar starts again.
    int framesToActive = 0;
    // The panel is inactive until the other panels have left, so the test waits for the bar to
    // become active and counts its times from that frame.
    while (!bar->Owner().ActiveInHierarchy() && framesToActive < 120) {
        Frames(1);
        ++framesToActive;
    }
    ASSERT_TRUE(bar->Owner().ActiveInHierarchy());
    EXPECT_FLOAT_EQ(bar->Value(), 30);
    // Just short of the one second wait, so the bar must not have moved yet.
    Seconds(0.95);
    EXPECT_FLOAT_EQ(bar->Value(), 30);  // a second's wait
    float highest = 0;
    // The overshoot lasts only some frames, so the highest value over a whole second is kept
    // instead of one sample.
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        highest = std::max(highest, bar->Value());
    }
    EXPECT_GT(highest, 80);  // overshoots (the bar's range goes to 100)
    Seconds(1);
    EXPECT_FLOAT_EQ(bar->Value(), 80);
    Shot("menu-skills.png");
}

TEST_F(ResultViews, ACellWhoseBarIsInactiveDoesNotAnimate) {
    OpenMenu();
    Engine::GameObject* cellObject = world->Instantiate("Prefabs/Menus/SkillCell", Object("SkillView"));
    ASSERT_NE(cellObject, nullptr);
    cellObject->SetActive(true);
    auto* cell = cellObject->GetComponent<UI::SkillViewCell>();
    // With a target of 90 an animation would start from 40. The value 12 is neither of these, so
    // any movement of the bar would show.
    cell->ProgressBar()->SetValue(12);
    // Only the bar's object is switched off while the cell itself stays active, so it is the bar's
    // state that decides.
    cell->_progressBar->SetActive(false);
    cell->setProgressBarValue(90, 0);
    Seconds(3);
    EXPECT_FLOAT_EQ(cell->ProgressBar()->Value(), 12);
}

TEST_F(ResultViews, TheLevelLadderHoldsTenBoxesFromTenDownWithTheMarkerOnOne) {
    WriteUserData(R"({"Username": "aiko", "SkillData": [{"_headerText": "Introductions", "_progressValue": 10}]})");
    OpenMenu();
    // The ladder lies five presses deep. Each round settles first, because a press during a slide
    // is ignored, and the first round also waits for the panels of the opening menu.
    for (auto step : {&L::MenuBtnCallback, &L::SkillsBtnCallback, &L::SpecificSkillCallback, &L::BreakdownSkillCallback,
                      &L::DescriptionSkillCallback}) {
        SettleSlides();
        (Menu().*step)();
    }
    SettleSlides();
    EXPECT_EQ(Menu().CurrentScreen(), L::screenName::LevelPreviewView);
    auto boxes = ChildrenOf("Canvas/LevelPreviewView/Ladder/Content");
    ASSERT_EQ(boxes.size(), 10u);
    // The boxes run from the top down: index 0 shows 10 and index 9 shows 1, which is the only one
    // with the marker.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(TextOf(*boxes[i], "Number"), std::to_string(10 - i));
        EXPECT_EQ(boxes[i]->FindChild("Current")->ActiveSelf(), i == 9) << i;
    }
}

// Each word adds ten points, so five words end at 50. The first three fit in the area, and the
// fourth and fifth each make it 50 taller.
TEST_F(ResultViews, FiveWordsCountTheScoreUpAndTheAreaGrowsFromTheFourth) {
    OpenResults({Word("budget", "予算"), Word("agenda", "議題"), Word("available", "都合がつく"), Word("deadline", "締め切り"),
                 Word("invoice", "")},
                {"Introductions"});
    UI::ReviewVocabLearned& screen = Screen();
    EXPECT_EQ(Label("Score"), "0");
    Engine::GameObject* area = Object("VocabArea");
    // The starting place and size are taken before anything moves, so growth can be measured
    // against them.
    const Engine::Vector2 areaPosition = area->Rect().anchoredPosition, areaSize = area->Rect().sizeDelta;
    Seconds(1.2);  // the entry transition
    ASSERT_EQ(screen.Items().size(), 5u);
    Shot("results-vocab-learned-start.png");
    std::vector<float> scores;
    std::vector<float> areaGrowth;
    bool fractionSeen = false;
    // The limit of 15 seconds of frames keeps a count that never ends from hanging the test. The
    // check after the loop then reports it.
    for (int i = 0; i < 60 * 15 && screen.IsAnimating(); ++i) {
        Frames(1);
        float score = screen.Score();
        std::string shown = Label("Score");
        // The label rounds the running score up, so 9.3 shows as 10. The small amount taken off
        // first keeps a rounding error such as 10.00001 from showing as 11.
        EXPECT_EQ(shown, std::to_string(static_cast<int>(std::ceil(score - 1e-4f)))) << score;
        if (score != std::floor(score)) fractionSeen = true;
        // Each full ten is recorded once, together with the area's growth at that moment. The
        // score can rest on a ten for several frames, so a value equal to the last one recorded is
        // skipped, and the zero at the start is left out.
        if (std::fmod(score, 10.0f) == 0 && (scores.empty() || scores.back() != score) && score > 0) {
            scores.push_back(score);
            areaGrowth.push_back(area->Rect().sizeDelta.y - areaSize.y);
        }
    }
    EXPECT_FALSE(screen.IsAnimating());
    EXPECT_EQ(scores, (std::vector<float>{10, 20, 30, 40, 50}));
    EXPECT_EQ(areaGrowth, (std::vector<float>{0, 0, 0, 50, 100}));
    // Proves that the score really counted up in small steps and did not jump from ten to ten.
    EXPECT_TRUE(fractionSeen);
    // The area moves down by its whole growth of 100 while it gets taller.
    EXPECT_FLOAT_EQ(area->Rect().anchoredPosition.y, areaPosition.y - 100);
    // The rows stack downward one item height apart; the word without a gloss is listed with an empty one.
    for (size_t i = 0; i < 5; ++i) {
        // With a start of 55 and a step of 110, the five rows lie at 55, 165, 275, 385 and 495.
        Engine::Vector2 at = screen.Items()[i]->Owner().Rect().anchoredPosition;
        EXPECT_FLOAT_EQ(at.x, 330);
        EXPECT_FLOAT_EQ(at.y, 55 + 110 * static_cast<float>(i)) << i;
        EXPECT_FLOAT_EQ(screen.Items()[i]->Owner().GetComponent<Engine::CanvasGroup>()->Alpha(), 1);
    }
    EXPECT_EQ(TextOf(screen.Items()[4]->Owner(), "Card/Japanese"), "");
    Shot("results-vocab-learned.png");
}

TEST_F(ResultViews, WithoutVocabularyTheScoreStaysAtItsLabel) {
    OpenResults({}, {});
    // Well past the entry transition, so a count that was going to start would have done so by
    // now.
    Seconds(3);
    EXPECT_TRUE(Screen().Items().empty());
    EXPECT_EQ(Label("Score"), "0");
}

// The skills slide in first with their sound, then the bars run one after another, and the
// vocabulary and the Next button follow. The time steps below add up, so changing one of them
// moves every later check.
TEST_F(ResultViews, TheReviewLayerArrivesInOrderAndItsBarsFollowOneAnother) {
    // The learner has only two of the three skills passed to the results, which leaves the third
    // without a stored value.
    WriteUserData(R"({"Username": "aiko", "SkillData": [{"_headerText": "Introductions", "_progressValue": 70},
        {"_headerText": "Scheduling", "_progressValue": 40}]})");
    OpenResults({Word("budget", "予算"), Word("invoice", ""), Word("agenda", "議題")},
                {"Introductions", "Scheduling", "Negotiating"});
    // Cleared before the layer opens, so the log holds only the layer's own sounds.
    soundLog.clips.clear();
    Object("Results")->GetComponent<UI::ResultsSequence>()->ShowReviewLayer();
    auto* animator = Object("Canvas")->GetComponent<UI::WinScreenAnimator>();
    ASSERT_NE(animator, nullptr);
    Frames(2);  // the layer starts, and its bars get their values a frame later
    auto skills = ChildrenOf("Canvas/Skills/List/Viewport/Content");
    ASSERT_EQ(skills.size(), 3u);
    std::vector<UI::SkillViewCell*> cells;
    for (auto* s : skills) cells.push_back(s->GetComponent<UI::SkillViewCell>());
    EXPECT_EQ(cells[2]->Header(), "Negotiating");
    EXPECT_FLOAT_EQ(cells[0]->TargetValue(), 70);
    EXPECT_FLOAT_EQ(cells[1]->TargetValue(), 40);
    EXPECT_FLOAT_EQ(cells[2]->TargetValue(), 0);  // no such skill of the learner's
    // Entries without a gloss are left out here.
    auto words = ChildrenOf("Canvas/Vocab/List/Viewport/Content");
    // The word in the middle is dropped, so agenda moves up to index 1. The learned words screen
    // before this layer does list such a word.
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(TextOf(*words[1], "English"), "agenda");

    auto* next = Object("NextButton")->GetComponent<UI::EaseMenu>();
    // With the two frames above, this is about 1.23 s after opening, just before the skills
    // arrive. The next 0.1 s carries the clock past their arrival.
    Seconds(1.2);
    EXPECT_FALSE(animator->skillScreenIn);
    // The target of 70 less fifty gives 20, the same starting rule as in the menu's skill list.
    EXPECT_FLOAT_EQ(cells[0]->ProgressBar()->Value(), 20);  // held below its target until the skills arrive
    Seconds(0.1);
    EXPECT_TRUE(animator->skillScreenIn);
    EXPECT_EQ(soundLog.clips, (std::vector<std::string>{UI::WinScreenAnimator::SkillsSound}));
    // First bar: 1 s after the skills arrive; the second half a second later.
    Seconds(1.05);
    EXPECT_GT(cells[0]->ProgressBar()->Value(), 20);
    // The second bar would start at -10, which the slider's range holds at 0. It must still be
    // waiting for its turn here, while the first bar is already moving.
    EXPECT_FLOAT_EQ(cells[1]->ProgressBar()->Value(), 0);  // 40 - 50, kept in range
    EXPECT_FALSE(next->OnScreen());
    Seconds(0.9);
    EXPECT_TRUE(next->OnScreen());  // 3.25 s after the layer opened
    EXPECT_EQ(soundLog.clips.back(), UI::WinScreenAnimator::VocabSound);
    // Long enough for each bar to finish its turn and come back from any overshoot to its exact
    // target.
    Seconds(3);
    EXPECT_FLOAT_EQ(cells[0]->ProgressBar()->Value(), 70);
    EXPECT_FLOAT_EQ(cells[1]->ProgressBar()->Value(), 40);
    EXPECT_FLOAT_EQ(cells[2]->ProgressBar()->Value(), 0);
    Shot("results-review-layer.png");

    // Next: the challenge data cleared and the challenge list asked for.
    GameData().addDialogueToConversation(Word("Hello", "こんにちは"));
    Engine::UIInput input(*world);
    // The click goes through the input layer by the visible label, so it also needs the button to
    // be on the screen and wired to its handler.
    ASSERT_EQ(input.ClickByLabel("Next"), "");
    EXPECT_TRUE(GameData().OnGoingDialogueList().empty());
    EXPECT_EQ(State().TargetSceneName, "Start");
}

}  // namespace
}  // namespace Vell::Testing
