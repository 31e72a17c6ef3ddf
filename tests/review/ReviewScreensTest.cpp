// The two review scenes as the app loads them (resources/Scenes/Review and
// Review_Old) over the run's long-lived objects: cards from the game data,
// word colours, the translate button, the gloss popup, the read-through and Next.
#include <gtest/gtest.h>

#include "AppWorld.h"
#include "engine/core/SceneLoader.h"
#include "effects/EffectsRegistration.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/text/RichTextLabel.h"
#include "review/ReviewControls.h"
#include "review/ReviewPanels.h"
#include "review/ReviewRegistration.h"
#include "review/ScrollingDialogue.h"
#include "review/SentenceViewModel.h"
#include "review/WordButtonViewModel.h"
#include "services/events/ReviewScreenEvents.h"
#include "support/LogCapture.h"

namespace Vell::Testing {
namespace {

using DataContainers::DialogueData;

// The audio name may be left out; the read-through test is the one that needs it.
DialogueData Line(std::string speaker, std::string english, std::string japanese, std::string audio = {}) {
    DialogueData line;
    line.Name = std::move(speaker);
    line.English = std::move(english);
    line.Japanese = std::move(japanese);
    line.AudioLocation = std::move(audio);
    return line;
}

// Runs the scenes inside the app's world. Tests put their lines into the game data first and open
// a scene afterwards, because the cards are made from that data when the panel starts.
class ReviewScreen : public AppWorld {
protected:
    // The base set-up comes first because it provides the world, and the component types must be
    // known before a scene that names them is loaded.
    void SetUp() override {
        AppWorld::SetUp();
        UI::RegisterEffectsComponents();
        UI::RegisterReviewComponents();
        OpenMenu();
    }
    // The word indices carry no line number and go to the line added last, so the line has to be
    // added before them.
    void Record(const DialogueData& line, std::vector<int> wrong, std::vector<int> right) {
        GameData().addDialogueToConversation(line);
        for (int w : wrong) GameData().addIncorrectWordIndexToConversation(w);
        for (int r : right) GameData().addCorrectWordIndexToConversation(r);
    }
    // The load runs at once instead of through the app's scene change. A failed assertion here
    // leaves just this helper, with the loader's error as its message.
    void Open(const std::string& scene) {
        std::string error;
        ASSERT_TRUE(world->LoadSceneNow(scene, &error)) << error;
        Frames(3);  // the panel starts, the cards colour their words a frame later
    }
    // Looks among inactive objects too, since a card keeps its English and Japanese labels side by
    // side with one of them hidden.
    Engine::RichTextLabel& Label(const std::string& name) {
        Engine::GameObject* object = world->Find(name, true);
        EXPECT_NE(object, nullptr) << name;
        return *object->GetComponent<Engine::RichTextLabel>();
    }
    // Gives one colour per word in reading order, so the size of the result also checks how the
    // line was split.
    std::vector<std::string> Colours(const std::string& name) {
        std::vector<std::string> colours;
        for (const auto& word : Label(name).WordsWithColors()) colours.push_back(word.color.ToHex());
        return colours;
    }
    void Tap(const std::string& name) {
        Engine::GameObject* object = world->Find(name, true);
        ASSERT_NE(object, nullptr) << name;
        object->GetComponent<Engine::Button>()->Press();
    }
    UI::ScrollingDialogue& List() { return *world->Find("List")->GetComponent<UI::ScrollingDialogue>(); }

    // Colours are compared as text with the alpha at the end, so a half-transparent word would not
    // match.
    static constexpr const char* Black = "#000000FF";
    static constexpr const char* Grey = "#8C8C8CFF";
    static constexpr const char* Right = "#008000FF";
    static constexpr const char* Wrong = "#CC0000FF";
    LogCapture log;
};

TEST_F(ReviewScreen, EveryPlayedLineBecomesACardWithItsRightAndWrongWordsColoured) {
    // With no indices recorded, this line's words must all keep the plain colour.
    Record(Line("Ms. Carter", "Good morning, Ken.", "おはよう、ケン。"), {}, {});
    // Word 2 said wrong and later right; word 1 wrong; word 7 is past the line's end.
    Record(Line("Ken", "Good morning, Ms. Carter.", "おはようございます。"), {2, 1, 7}, {0, 2});
    Record(Line("Ken", "See you on Wednesday.", "水曜日に。"), {}, {});
    // Index 9 is past the four words of the third line and must leave them all black.
    GameData().addCorrectWordIndexToConversation(9);
    Open("Review");

    ASSERT_EQ(List().Cards().size(), 3u);
    EXPECT_EQ(Label("Sentence 1 English").Text(), "Good morning, Ken.");
    EXPECT_EQ(Label("Sentence 2 Japanese").Text(), "おはようございます。");
    EXPECT_EQ(List().Cards()[0]->Model().speaker, "Ms. Carter");
    EXPECT_EQ(Colours("Sentence 1 English"), (std::vector<std::string>{Black, Black, Black}));
    // Word 2 is in both lists and comes out right, word 1 stays wrong, and word 3 was never
    // recorded. Index 7 has no word to colour and is ignored.
    EXPECT_EQ(Colours("Sentence 2 English"), (std::vector<std::string>{Right, Wrong, Right, Black}));
    EXPECT_EQ(Colours("Sentence 3 English"), (std::vector<std::string>{Black, Black, Black, Black}));
    EXPECT_FALSE(world->Find("Sentence 1 Japanese", true)->ActiveSelf());
    EXPECT_FALSE(log.Contains("No GameDataManager specified"));
}

TEST_F(ReviewScreen, TheLearnersOwnLinesAreGreyAndTheOthersBlack) {
    // Written in capitals to show that the learner is recognised whatever the letter case of the
    // speaker's name.
    Record(Line("KENJI", "Hello there.", "こんにちは。"), {}, {});
    Record(Line("Ms. Carter", "Hello Kenji.", "こんにちは、ケンジ。"), {}, {});
    Open("Review");
    EXPECT_EQ(Colours("Sentence 1 English"), (std::vector<std::string>{Grey, Grey}));
    // The Japanese label is still hidden at this point but must already have the learner's grey.
    EXPECT_EQ(Label("Sentence 1 Japanese").WordsWithColors().front().color.ToHex(), Grey);
    EXPECT_EQ(Colours("Sentence 2 English"), (std::vector<std::string>{Black, Black}));
}

TEST_F(ReviewScreen, TheTranslateButtonSwapsEveryCardAndReappliesTheColours) {
    Record(Line("Ken", "Good morning.", "おはよう。"), {1}, {0});
    Record(Line("Ms. Carter", "Hello.", "こんにちは。"), {}, {});
    Open("Review");
    // The button names the language a tap would switch to, so it reads Japanese while the English
    // is showing.
    EXPECT_EQ(Engine::UIInput::LabelOf(*world->Find("TranslateButton")), "日本語");

    Tap("TranslateButton");
    EXPECT_EQ(Engine::UIInput::LabelOf(*world->Find("TranslateButton")), "英語");
    for (const char* card : {"Sentence 1", "Sentence 2"}) {
        EXPECT_FALSE(world->Find(std::string(card) + " English", true)->ActiveSelf()) << card;
        EXPECT_TRUE(world->Find(std::string(card) + " Japanese", true)->ActiveSelf()) << card;
    }
    // Rebuilding drops the word colours, so the later check can pass only if switching back
    // applies them again.
    Label("Sentence 1 English").Rebuild();  // the colours are lost meanwhile

    Tap("TranslateButton");
    EXPECT_EQ(Engine::UIInput::LabelOf(*world->Find("TranslateButton")), "日本語");
    EXPECT_TRUE(world->Find("Sentence 1 English", true)->ActiveSelf());
    EXPECT_FALSE(world->Find("Sentence 1 Japanese", true)->ActiveSelf());
    // The colours come back after the labels are shown again, not within the tap, so frames must
    // pass first.
    Frames(2);
    EXPECT_EQ(Colours("Sentence 1 English"), (std::vector<std::string>{Right, Wrong}));
}

TEST_F(ReviewScreen, NextClearsTheChallengeDataAndLeavesForTheMenuOrTheUnlockedEpisode) {
    struct Case {
        bool episodeJustUnlocked;
        const char* scene;
    };
    // Next empties the recorded lines, so each round records its own line and opens the review
    // again.
    for (const Case c : {Case{false, "Start"}, Case{true, "EpisodeUnlocked"}}) {
        Record(Line("Ken", "Good morning.", "おはよう。"), {}, {0});
        Open("Review");
        // The level ID is set to show that clearing keeps it: the lines and word lists go, the
        // level stays.
        GameData().SetCurrentLevelID("EP1_Meeting");
        WritableState().EpisodeJustUnlocked = c.episodeJustUnlocked;
        Tap("NextButton");
        EXPECT_TRUE(GameData().OnGoingDialogueList().empty()) << c.scene;
        EXPECT_TRUE(GameData().OnGoingCorrectWordIndex().empty()) << c.scene;
        EXPECT_EQ(GameData().CurrentLevelID(), std::optional<std::string>("EP1_Meeting"));
        // The tap sets the target at once, but the scene itself changes later, which is why the
        // active scene is checked after three seconds.
        EXPECT_EQ(State().TargetSceneName, std::optional<std::string>(c.scene));
        Seconds(3);  // the scene change runs its course
        EXPECT_EQ(world->ActiveScene().Name(), c.scene);
        OpenMenu();
    }
}

TEST_F(ReviewScreen, ASecondPanelInTheSceneRemovesItsOwnObject) {
    Open("Review");
    Engine::GameObject& extra = world->CreateObject("SecondPanel");
    // The scene already has a panel, so the newcomer must give way. It removes its whole object,
    // not just the component, and the first panel stays.
    extra.AddComponent<UI::ConversationReviewPanel>();
    Frames(1);
    EXPECT_EQ(world->Find("SecondPanel", true), nullptr);
    EXPECT_NE(world->Find("ReviewPanel", true), nullptr);
}

TEST_F(ReviewScreen, TheReadThroughPlaysEachLineOnceAndResumesWhereItWasPaused) {
    Record(Line("Ms. Carter", "Good morning, Ken.", "おはよう。", "EP1_Meeting_Line01_0"), {}, {});
    Record(Line("Ken", "Good morning.", "おはようございます。", "EP1_Meeting_Line02_0"), {}, {0});
    Open("Review");
    // Sounds played while the menu and scene were opening are dropped, so the counts below start
    // from zero.
    soundLog.clips.clear();

    Tap("ListenButton");
    EXPECT_EQ(Engine::UIInput::LabelOf(*world->Find("ListenButton")), "Pause");
    EXPECT_TRUE(List().IsPlaying());
    EXPECT_TRUE(log.Contains("Sentence: HighlightDialogue"));
    ASSERT_EQ(soundLog.clips.size(), 1u);
    EXPECT_EQ(soundLog.clips[0], "Audio/Dialogue/EP1_Meeting_Line01_0");
    // A second play request during playback must be turned away with a message instead of starting
    // the line over.
    Bus().Publish(ReviewScreenEvents::PlayPauseEvent(true));
    EXPECT_TRUE(log.Contains("Currently playing. Waiting until it is finished."));

    Frames(2);
    Tap("ListenButton");  // pause on the first card
    EXPECT_FALSE(List().IsPlaying());
    EXPECT_EQ(List().PausedCard(), List().Cards()[0]);
    // A value of 0 or more means that the card remembers the word it stopped at, which is where
    // resuming picks up.
    EXPECT_GE(List().Cards()[0]->PausedWord(), 0);
    // Long enough for the read-through to reach the next line if the pause had not held it; the
    // clip count must stay at one.
    Seconds(5);
    EXPECT_EQ(soundLog.clips.size(), 1u);

    Tap("ListenButton");  // resumes on the same card without playing its audio again
    EXPECT_EQ(soundLog.clips.size(), 1u);
    // Ends as soon as playback does. The limit of 1800 frames, half a minute at 60 a second, makes
    // a stuck read-through fail the next check instead of hanging the test.
    for (int i = 0; i < 60 * 30 && List().IsPlaying(); ++i) Frames(1);
    EXPECT_FALSE(List().IsPlaying());
    // Two clips in all, although the first line was started, paused and resumed.
    EXPECT_EQ(soundLog.clips, (std::vector<std::string>{"Audio/Dialogue/EP1_Meeting_Line01_0",
                                                        "Audio/Dialogue/EP1_Meeting_Line02_0"}));
    EXPECT_EQ(Engine::UIInput::LabelOf(*world->Find("ListenButton")), "Listen");
    // The read-through leaves the right words coloured as before.
    EXPECT_EQ(Colours("Sentence 2 English"), (std::vector<std::string>{Right, Black}));
}

// ---------------------------------------------------------------- the older review

TEST_F(ReviewScreen, OldReviewShowsWordButtonsWithUnderlinedKeyWordsAndTheirGlossWhilePressed) {
    // The longer phrase is listed first because the first match wins; with "meeting" in front,
    // "room" would become a button of its own. The list has to be set before the scene opens and
    // builds the words.
    GameData().SetVocabLearnedList({Line("", "meeting room", "会議室"), Line("", "meeting", "会議")});
    Record(Line("Ken", "Let's book the meeting room", "会議室を予約しましょう"), {}, {});
    Record(Line("Hiroto", "Meeting at ten", "10時に会議"), {}, {});
    Open("Review_Old");

    // Word buttons are named after their text, so a merged phrase is found under its full wording.
    auto& phrase = *world->Find("Word: meeting room")->GetComponent<UI::TMWordButton>();
    EXPECT_TRUE(phrase.IsTouchEventEnabled());
    EXPECT_EQ(phrase.Label()->Text(), "<u>meeting room</u>");
    EXPECT_EQ(phrase.JpText(), "会議室");
    auto& book = *world->Find("Word: book")->GetComponent<UI::TMWordButton>();
    EXPECT_FALSE(book.IsTouchEventEnabled());
    EXPECT_EQ(book.Label()->Text(), "book");
    // The capital keeps this from matching the entry "meeting", so it is an ordinary word that
    // takes no touches.
    auto& capitalised = *world->Find("Word: Meeting")->GetComponent<UI::TMWordButton>();
    EXPECT_FALSE(capitalised.IsTouchEventEnabled());
    EXPECT_EQ(capitalised.Label()->Text(), "<i>Meeting</i>");  // Hiroto is the learner here
    EXPECT_EQ(capitalised.Label()->WordsWithColors().front().color.ToHex(), Grey);

    // The popup is placed from the word's position on the canvas, so the layout has to be up to
    // date before the press.
    Engine::Canvas::UpdateAllLayouts(*world);
    Engine::GameObject* popup = world->Find("Popup", true);
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->ActiveSelf());
    phrase.OnButtonPressed();
    EXPECT_TRUE(popup->ActiveSelf());
    EXPECT_EQ(Label("Text").Text(), "会議室");
    // The popup has just been shown and given its text, so it needs a layout of its own before it
    // can be measured.
    Engine::Canvas::UpdateAllLayouts(*world);
    const Engine::Rect word = Engine::ResolvePlacement(phrase.Owner()).CanvasBounds();
    Engine::Canvas::UpdateAllLayouts(*world);
    const Engine::Rect shown = Engine::ResolvePlacement(*popup).CanvasBounds();
    // y runs down, so the popup is above the word when its bottom edge has the smaller value.
    EXPECT_LT(shown.y + shown.height, word.y);  // above the word
    EXPECT_NEAR(shown.x + shown.width / 2, word.x + word.width / 2, 1.0);
    phrase.OnButtonReleased();
    EXPECT_FALSE(popup->ActiveSelf());

    // The press handler is called directly here, past the disabled touch, so the button itself
    // must refuse to show a gloss.
    book.OnButtonPressed();  // an ordinary word shows nothing
    EXPECT_FALSE(popup->ActiveSelf());
}

TEST_F(ReviewScreen, OldReviewTranslationSwapsTheWordRowForTheJapaneseLine) {
    Record(Line("Ken", "See you soon", "またね"), {}, {});
    Open("Review_Old");
    // The row is reached through one of its words. The pointer stays usable because the swap hides
    // the row and does not rebuild it.
    Engine::GameObject* row = world->Find("Word: See")->Parent();
    Tap("TranslateButton");
    EXPECT_FALSE(row->ActiveSelf());
    EXPECT_TRUE(world->Find("Sentence 1 Japanese", true)->ActiveSelf());
    Tap("TranslateButton");
    EXPECT_TRUE(row->ActiveSelf());
    EXPECT_FALSE(world->Find("Sentence 1 Japanese", true)->ActiveSelf());
    // The older review shows its English as word buttons, so the plain English label must stay
    // hidden even after switching back.
    EXPECT_FALSE(world->Find("Sentence 1 English", true)->ActiveSelf());
}

TEST_F(ReviewScreen, OldReviewNextClearsTheDataAndTheSceneLeavesForTheMenu) {
    Record(Line("Ken", "See you soon", "またね"), {}, {});
    Open("Review_Old");
    Tap("NextButton");
    EXPECT_TRUE(GameData().OnGoingDialogueList().empty());
    // Checks the chosen target right after the tap, without waiting for the scene change.
    EXPECT_EQ(State().TargetSceneName, std::optional<std::string>("Start"));
}

TEST_F(ReviewScreen, WordsAreSetInRowsThatWrapInsideTheCard) {
    // Fourteen words, too many for one row of the card, so the line has to wrap.
    Record(Line("Ken", "Perfect. Please include the delivery schedule and the budget in the agenda for Wednesday",
                "完璧です。"), {}, {});
    Open("Review_Old");
    // Repeated so that word sizes, wrapped positions and the row's own height can settle before
    // they are measured.
    for (int i = 0; i < 3; ++i) Engine::Canvas::UpdateAllLayouts(*world);
    const Engine::GameObject* row = world->Find("Word: Perfect.")->Parent();
    const Engine::Rect rowRect = Engine::ResolvePlacement(*row).CanvasBounds();
    // Starts at the top of the canvas, so the first word always opens row one.
    float lastBottom = 0;
    int rows = 0;
    for (const auto& child : row->Children()) {
        const Engine::Rect r = Engine::ResolvePlacement(*child).CanvasBounds();
        EXPECT_GE(r.x, rowRect.x - 0.5f) << child->Name();
        EXPECT_LE(r.x + r.width, rowRect.x + rowRect.width + 0.5f) << child->Name();
        // Counts a new row whenever a word's bottom edge lies more than half a unit below the
        // lowest one so far. Words are visited in reading order, so words of equal height on one
        // row are counted once. The half unit here and in the bounds checks absorbs rounding.
        if (r.y + r.height > lastBottom + 0.5f) {
            ++rows;
            lastBottom = r.y + r.height;
        }
        EXPECT_LE(r.y + r.height, rowRect.y + rowRect.height + 0.5f) << child->Name();
    }
    // At least two rows prove that the line wrapped; without this, one row that happened to fit
    // would pass the bounds checks.
    EXPECT_GE(rows, 2);
}

}  // namespace

// A panel without a game data manager: the error and an empty list.
TEST(ReviewPanelAlone, WithoutAGameDataManagerTheListStaysEmpty) {
    // This test does without the app's world, so it registers the engine's own UI and text
    // components as well as the review's.
    UI::RegisterEffectsComponents();
    UI::RegisterReviewComponents();
    Engine::RegisterUiComponents();
    Engine::RegisterTextComponents();
    Engine::World world;
    Events::EventController bus;
    // The bus is registered before the scene is attached, while the game data manager is left out
    // on purpose as the one thing the panel lacks.
    bus.Register(world);
    LogCapture log;
    std::string error;
    // Building gives a scene that is not yet part of the world, so a failure can be reported
    // through the error text before anything is attached.
    auto scene = Engine::SceneLoader(world).BuildScene(
        "Test",
        Engine::Json::parse(R"({"objects": [
          {"name": "List", "components": [{"type": "ScrollingDialogue", "sentenceView": "Prefabs/Review/ConvReviewSentence",
                                            "scrollContentPanel": "List"}]},
          {"name": "Panel", "components": [{"type": "ConversationReviewPanel", "_scrollingDialogueView": "List"}]}]})"),
        "test scene", error);
    ASSERT_TRUE(scene) << error;
    world.AttachBuiltScene(std::move(scene));
    // One step is enough for the panel to start, look for the manager and log that there is none.
    world.Step(1.0 / 60);
    EXPECT_TRUE(log.Contains("No GameDataManager specified"));
    EXPECT_TRUE(world.Find("List")->GetComponent<UI::ScrollingDialogue>()->Cards().empty());
}

}  // namespace Vell::Testing
