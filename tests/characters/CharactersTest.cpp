// Avatars following each line's emotion, camera focus on the speaker and
// along points, the study-guide panel and lifecycle events.
#include <gtest/gtest.h>

#include "../effects/PresentationTestSupport.h"
#include "challenge/ChallengeComponents.h"
#include "challenge/ConversationReader.h"
#include "characters/CharacterAvatar.h"
#include "characters/CharacterRegistration.h"
#include "characters/EmotionFromDialogue.h"
#include "characters/FocusTargets.h"
#include "characters/StudyGuideAndLifecycle.h"
#include "content/utilities/EaseMenu.h"
#include "content/utilities/UtilityComponents.h"
#include "engine/storage/Resources.h"
#include "engine/ui/Image.h"
#include "services/events/SceneEvents.h"

namespace Vell::Testing {
namespace {

using DataContainers::CharacterEmotion;
using DataContainers::DialogueData;

// The result carries a speaker, an emotion and a fixed English text, and the other fields keep
// their defaults. A test can therefore blame a changed picture or focus on the name and emotion
// alone.
DialogueData Said(std::string speaker, CharacterEmotion emotion) {
    DialogueData line;
    line.Name = std::move(speaker);
    line.Emotion = emotion;
    line.English = "Hello.";
    return line;
}

// Each test gets a fresh scene with two characters, a guide panel, a reader and a stage. Tests
// drive it through Say and read the outcome from Picture for the avatars or from focuses for the
// camera.
class Characters : public PresentationTest {
protected:
    // gtest runs this once, ahead of the suite's first fixture object, so both resource roots are
    // known before a constructor builds sprites from them.
    static void SetUpTestSuite() {
        Engine::Resources::SetRoot(VELL_SOURCE_RESOURCES);
        Engine::Resources::AddRoot(VELL_GENERATED_RESOURCES);
    }
    Characters() {
        // The scene below names its components by type string, so the registrations come before
        // Build.
        UI::RegisterCharacterComponents();
        ChallengeUtility::RegisterChallengeComponents();
        ChallengeUtility::RegisterUtilityComponents();
        // Expected values further down come from this layout. Carter's rect starts at (100, 200)
        // and measures 300 by 400, Ken's starts at (400, 900) and measures 200 by 200. Ken begins
        // inactive. Carter has six pictures and none for nervous or angry, while Ken has all
        // eight. Only Carter's focus entry gives a zoom. Guide's anchors start at x = 1, one full
        // canvas width to the right.
        Build(Engine::Json::parse(R"({"objects": [
  {"name": "Canvas", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
   "components": [{"type": "Canvas"}],
   "children": [
     {"name": "Carter", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "position": [100, 200], "size": [300, 400]},
      "components": [{"type": "Image", "sprite": "Images/EP1/Carter"},
        {"type": "CharacterAvatar", "_neutral": "Images/EP1/Carter", "_annoyed": "Images/EP1/CarterAnnoyed",
         "_shocked": "Images/EP1/CarterShocked", "_happy": "Images/EP1/CarterHappy", "_shy": "Images/EP1/CarterShy",
         "_excited": "Images/EP1/CarterExcited"}]},
     {"name": "Ken", "active": false, "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "position": [400, 900], "size": [200, 200]},
      "components": [{"type": "Image", "sprite": "Images/EP1/Ken"},
        {"type": "CharacterAvatarScript", "_neutral": "Images/EP1/Ken", "_annoyed": "Images/EP1/KenAnnoyed",
         "_shocked": "Images/EP1/KenShocked", "_happy": "Images/EP1/KenHappy", "_shy": "Images/EP1/KenShy",
         "_excited": "Images/EP1/KenExcited", "_nervous": "Images/EP1/KenNervous", "_angry": "Images/EP1/KenAngry"}]},
     {"name": "Guide", "rect": {"anchorMin": [1, 0], "anchorMax": [2, 1], "size": [0, 0]},
      "components": [{"type": "EaseMenu", "EaseAxis": 0, "distance": -1, "duration": 0.5, "EaseType": 1},
                     {"type": "StudyGuidePanel"}]}
   ]},
  {"name": "Reader", "components": [{"type": "ConversationReader"}]},
  {"name": "Stage",
   "components": [
     {"type": "SetEmotionFromDialogue", "reader": "Reader",
      "_targets": [{"_name": "Ms. Carter", "_targetController": "Canvas/Carter"}]},
     {"type": "SetAvatarEmotionFromDialogue", "reader": "Reader",
      "_targets": [{"_name": "Ken", "_targetController": "Canvas/Ken"}]},
     {"type": "SetFocusTargetFromDialogue", "reader": "Reader",
      "_targetData": [{"_targetName": "Ms. Carter", "_targetPoint": "Canvas/Carter", "_zoom": 4},
                      {"_targetName": "Ken", "_targetPoint": "Canvas/Ken"}]}]}
]})"));
        // Subscribing before the first frame means a focus event raised during that frame would be
        // recorded too, so the count of one after the first line in the focus test also shows that
        // the frame raised none.
        bus.SubscribeScoped(Events::EventDelegate<Events::SetCameraFocusPositionEvent>(
                                this, "focus", [this](Events::SetCameraFocusPositionEvent& e) { focuses.push_back(e); }))
            .AddTo(subscriptions);
        Frames(1);
    }
    // The handlers capture this fixture, so they are disposed here while its members and the base
    // class are still alive.
    ~Characters() override { subscriptions.DisposeAll(); }

    // Compares by resource path, so a test sees which picture was chosen and not what was drawn.
    std::string Picture(const std::string& name) { return Get<Engine::Image>(name).Sprite().path; }
    ChallengeUtility::ConversationReader& Reader() { return Get<ChallengeUtility::ConversationReader>("Reader"); }
    // The reader makes the line current; the avatars follow at that frame's end.
    void Say(const DialogueData& line) {
        // Invoking the event directly puts any line through the listeners without a conversation
        // being loaded. The frame after it is required: reading a picture straight after Invoke
        // would be too early, because the avatars change at the end of the frame.
        Reader().OnDialogueChanged().Invoke(line);
        Frames(1);
    }

    // Copies of the focus events in the order they were raised, so an index matches the nth line
    // that moved the camera.
    std::vector<Events::SetCameraFocusPositionEvent> focuses;
    Engine::Rx::DisposeBag subscriptions;
};

// The rows form one running story and not separate cases: a character who is not addressed keeps
// the picture from an earlier row, so moving or removing a row changes what the later ones must
// expect.
TEST_F(Characters, EachLineSetsItsSpeakersPictureAndOnlyTheImageCharacterHasNervousAndAngry) {
    struct Case {
        const char* speaker;
        CharacterEmotion emotion;
        const char* carter;
        const char* ken;
    };
    // Speaker names match here whatever their case, as "MS. CARTER" and "ken" show. Carter's
    // nervous and angry rows keep CarterAnnoyed from the second row, since she has no picture for
    // either. "Narrator" matches no target, so both pictures stay as they were.
    const std::vector<Case> cases = {
        {"Ms. Carter", CharacterEmotion::Happy, "Images/EP1/CarterHappy", "Images/EP1/Ken"},
        {"MS. CARTER", CharacterEmotion::Annoyed, "Images/EP1/CarterAnnoyed", "Images/EP1/Ken"},
        {"Ms. Carter", CharacterEmotion::Nervous, "Images/EP1/CarterAnnoyed", "Images/EP1/Ken"},
        {"Ms. Carter", CharacterEmotion::Angry, "Images/EP1/CarterAnnoyed", "Images/EP1/Ken"},
        {"Ms. Carter", CharacterEmotion::Excited, "Images/EP1/CarterExcited", "Images/EP1/Ken"},
        {"ken", CharacterEmotion::Nervous, "Images/EP1/CarterExcited", "Images/EP1/KenNervous"},
        {"Ken", CharacterEmotion::Angry, "Images/EP1/CarterExcited", "Images/EP1/KenAngry"},
        {"Ken", CharacterEmotion::Shy, "Images/EP1/CarterExcited", "Images/EP1/KenShy"},
        {"Narrator", CharacterEmotion::Shocked, "Images/EP1/CarterExcited", "Images/EP1/KenShy"},
        {"Ms. Carter", CharacterEmotion::Neutral, "Images/EP1/Carter", "Images/EP1/KenShy"},
    };
    for (const Case& c : cases) {
        Say(Said(c.speaker, c.emotion));
        EXPECT_EQ(Picture("Carter"), c.carter) << c.speaker << " " << int(c.emotion);
        EXPECT_EQ(Picture("Ken"), c.ken) << c.speaker << " " << int(c.emotion);
    }
    // The stored emotions agree with the last picture each one showed: Carter's from the final
    // row, Ken's from the "Shy" row two lines earlier.
    EXPECT_EQ(Get<UI::CharacterAvatar>("Carter").CurrentEmotion(), CharacterEmotion::Neutral);
    EXPECT_EQ(Get<UI::CharacterAvatarScript>("Ken").CurrentEmotion(), CharacterEmotion::Shy);
}

TEST_F(Characters, TheEmotionPictureReplacesAPictureSetAsTheLineChanges) {
    // This listener puts the neutral picture back while the event is being raised. If the emotion
    // were applied during the event as well, the result would depend on which listener ran last;
    // applying it at the end of the frame lets it win either way.
    Reader().OnDialogueChanged().AddListener([this](const DialogueData&) {
        Get<Engine::Image>("Carter").SetSprite(Engine::ResourcePath{"Images/EP1/Carter"});  // as the staging does
    }).AddTo(subscriptions);
    Say(Said("Ms. Carter", CharacterEmotion::Shy));
    EXPECT_EQ(Picture("Carter"), "Images/EP1/CarterShy");
}

TEST_F(Characters, AnImageCharacterBecomesVisibleWithItsFirstEmotion) {
    // Confirms the starting state, as otherwise the later check for an active object would prove
    // nothing.
    EXPECT_FALSE(Object("Ken").ActiveSelf());
    Say(Said("Ken", CharacterEmotion::Happy));
    EXPECT_TRUE(Object("Ken").ActiveSelf());
    EXPECT_EQ(Picture("Ken"), "Images/EP1/KenHappy");
    // A direct call does not look at the speaker, so a line said by "anyone" still changes Ken. It
    // also takes effect at once, with no frame run in between.
    Get<UI::CharacterAvatarScript>("Ken").setAvatarEmotion(Said("anyone", CharacterEmotion::Shocked));
    EXPECT_EQ(Picture("Ken"), "Images/EP1/KenShocked");
}

TEST_F(Characters, TheCameraFocusesOnTheSpeakerByExactName) {
    Say(Said("Ms. Carter", CharacterEmotion::Neutral));
    ASSERT_EQ(focuses.size(), 1u);
    // The target is the centre of the rect, not its corner: 100 + 300 / 2 = 250 across and 200 +
    // 400 / 2 = 400 up.
    EXPECT_FLOAT_EQ(focuses[0].TargetPosition().x, 250);
    EXPECT_FLOAT_EQ(focuses[0].TargetPosition().y, 400);
    EXPECT_FLOAT_EQ(focuses[0].Zoom(), 4);
    EXPECT_TRUE(focuses[0].MustFocus());
    // Halfway through the time the move is halfway along. This pins the midpoint alone, which a
    // symmetrical ease would also meet.
    EXPECT_FLOAT_EQ(focuses[0].PositionTimeCurve().Evaluate(0.5f), 0.5f);

    // The avatars would accept this spelling, but the focus does not, so the count stays at one.
    Say(Said("ms. carter", CharacterEmotion::Neutral));  // focus names are exact
    EXPECT_EQ(focuses.size(), 1u);

    // Moving Ken from (400, 900) to (500, 1000) shows that the point is read when the line arrives
    // and not when the scene is built. The centre becomes 500 + 200 / 2 = 600 and 1000 + 200 / 2 =
    // 1100.
    Object("Ken").Rect().anchoredPosition = {500, 1000};  // the point as it is at the time of the line
    Say(Said("Ken", CharacterEmotion::Neutral));
    ASSERT_EQ(focuses.size(), 2u);
    EXPECT_FLOAT_EQ(focuses[1].TargetPosition().x, 600);
    EXPECT_FLOAT_EQ(focuses[1].TargetPosition().y, 1100);
    // Ken's entry has no _zoom, and the event then carries the KeepZoom marker in place of a
    // number from the scene.
    EXPECT_FLOAT_EQ(focuses[1].Zoom(), UI::SetFocusTarget::KeepZoom);
}

TEST_F(Characters, TheStudyGuideSlidesInAndOut) {
    auto& guide = Get<UI::StudyGuidePanel>("Guide");
    // The panel works through the EaseMenu on the same object, so there is no point in going on
    // without it.
    ASSERT_NE(guide.Slider(), nullptr);
    // Measured against the starting anchor, 1 in this scene. With distance -1 on axis 0, opening
    // brings it to 0 and closing returns it to 1.
    const float rest = Object("Guide").Rect().anchorMin.x;
    guide.OpenStudyGuideButtonCallback();
    // One second is twice the slide's 0.5 duration, so the movement has ended before the anchor is
    // read.
    Seconds(1);
    EXPECT_NEAR(Object("Guide").Rect().anchorMin.x, rest - 1, 1e-3);
    guide.CloseStudyGuideButtonCallback();
    Seconds(1);
    EXPECT_NEAR(Object("Guide").Rect().anchorMin.x, rest, 1e-3);
}

// ---------------------------------------------------------------- points and lifecycle

class FocusPoints : public PresentationTest {
protected:
    FocusPoints() {
        UI::RegisterCharacterComponents();
        bus.SubscribeScoped(Events::EventDelegate<Events::SetCameraFocusPositionEvent>(
                                this, "focus", [this](Events::SetCameraFocusPositionEvent& e) {
                                    // The points made below have x values 0, 1 and 2, so x alone
                                    // tells which point was focused.
                                    xs.push_back(e.TargetPosition().x);
                                }))
            .AddTo(subscriptions);
    }
    ~FocusPoints() override { subscriptions.DisposeAll(); }
    // Builds a three-point series and counts its events. The tests pass 0 as method for a linear
    // series and 1 for a random one. The reference returned belongs to the built scene.
    UI::SetFocusTargetFromPoints& Make(int method, bool repeat) {
        // In this brace form a list whose items are all pairs starting with a string becomes an
        // object, and other lists become arrays. That is why _points needs one more level of
        // braces than its entries.
        Build({{"objects",
                {{{"name", "Points"},
                  {"components",
                   {{{"type", "SetFocusTargetFromPoints"},
                     {"_selectionMethod", method},
                     {"_repeat", repeat},
                     {"_points",
                      {{{"_point", {{"x", 0}, {"y", 1}, {"z", 0}}}},
                       {{"_point", {{"x", 1}, {"y", 1}, {"z", 0}}}, {"_zoom", 3}},
                       {{"_point", {{"x", 2}, {"y", 1}, {"z", 0}}}}}}}}}}}}});
        auto& points = Get<UI::SetFocusTargetFromPoints>("Points");
        points._onEndReached.AddListener([this] { ++endsReached; }).AddTo(subscriptions);
        points._onPointFocused.AddListener([this] { ++pointsFocused; }).AddTo(subscriptions);
        return points;
    }
    std::vector<float> xs;
    // Counts how often the end was reported, so a second report would show up where a flag would
    // hide it.
    int endsReached = 0;
    int pointsFocused = 0;
    Engine::Rx::DisposeBag subscriptions;
};

TEST_F(FocusPoints, ALinearSeriesWithRepeatGoesRoundAndRound) {
    auto& points = Make(0, true);
    // Seven calls over three points go twice round and one further, giving 0, 1, 2, 0, 1, 2, 0.
    // Wrapping back to the first point does not count as reaching the end.
    for (int i = 0; i < 7; ++i) points.DoFocus();
    EXPECT_EQ(xs, (std::vector<float>{0, 1, 2, 0, 1, 2, 0}));
    EXPECT_EQ(pointsFocused, 7);
    EXPECT_EQ(endsReached, 0);
}

TEST_F(FocusPoints, ALinearSeriesWithoutRepeatStopsAfterItsLastPoint) {
    auto& points = Make(0, false);
    // Two calls more than there are points: the extra ones focus nothing and do not report the end
    // again.
    for (int i = 0; i < 5; ++i) points.DoFocus();
    EXPECT_EQ(xs, (std::vector<float>{0, 1, 2}));
    EXPECT_EQ(endsReached, 1);
    EXPECT_FALSE(points.CurrentPoint().has_value());
    points.AdvancePoint();
    // After the last point the index rests at 3, one past the final valid index 2. Advancing again
    // leaves it there, so it cannot run on.
    EXPECT_EQ(points.CurrentIndex(), 3);
}

TEST_F(FocusPoints, ARandomSeriesPicksAmongItsPointsAndCannotBeAdvanced) {
    auto& points = Make(1, true);
    // A fixed seed makes the draws repeat, so the check that each point turns up gives the same
    // answer on each run of a build.
    points.SeedRandom(7);
    for (int i = 0; i < 60; ++i) points.DoFocus();
    ASSERT_EQ(xs.size(), 60u);
    for (int x = 0; x <= 2; ++x) EXPECT_NE(std::count(xs.begin(), xs.end(), float(x)), 0) << x;
    // Random picks leave the linear index where it began, even after sixty of them.
    EXPECT_EQ(points.CurrentIndex(), 0);
    // The exception is caught by hand so that its exact message can be compared. FAIL covers the
    // case where nothing is thrown.
    try {
        points.AdvancePoint();
        FAIL() << "advancing a random series must fail";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Trying to advance point when we are not using a linear selection method");
    }
}

TEST_F(FocusPoints, LifecycleEventsRaiseAtTheirMoments) {
    UI::RegisterCharacterComponents();
    Build({{"objects", {{{"name", "Hooks"}, {"components", {{{"type", "LifecycleEvents"}}}}}}}});
    auto& hooks = Get<UI::LifecycleEvents>("Hooks");
    std::vector<std::string> seen;
    // Listeners are attached after Build and before the first frame, which is early enough to see
    // the start event.
    hooks._onStart.AddListener([&] { seen.push_back("start"); }).AddTo(subscriptions);
    hooks._onUpdate.AddListener([&] { seen.push_back("update"); }).AddTo(subscriptions);
    hooks._onEnable.AddListener([&] { seen.push_back("enable"); }).AddTo(subscriptions);
    // The first frame gives "start" and then "update", the second gives "update" alone. The single
    // "enable" comes from the explicit call that follows.
    Frames(2);
    hooks.Enable();
    EXPECT_EQ(seen, (std::vector<std::string>{"start", "update", "update", "enable"}));
}

}  // namespace
}  // namespace Vell::Testing
