// Line staging: mid-sentence dimming ticks, model-audio pause/resume/restart,
// preloading, pictures, slides and the frame animation, on the stepped game clock.
#include <gtest/gtest.h>

#include <map>

#include "../../effects/PresentationTestSupport.h"
#include "challenge/ChallengeComponents.h"
#include "challenge/ConversationReader.h"
#include "challenge/staging/ConversationStaging.h"
#include "challenge/staging/StagingRegistration.h"
#include "engine/ui/Image.h"
#include "store/State.h"

namespace Vell::Testing {
namespace {

using ChallengeControllers::ConversationStaging;
using DataContainers::DialogueData;
using DataContainers::HighlightDelay;

// Records the word effects the staging asks for, with the game time.
class RecordingText : public ChallengeUtility::ITextAnimationContainer {
public:
    // Keeps a reference to the world for its clock, so the world has to outlive the recorder; in
    // the fixture it belongs to the base class and does.
    explicit RecordingText(Engine::World& world) : _world(world) {}
    // One FadeWordColor call. The time is the absolute game time in seconds; Ticks turns it into
    // milliseconds since a given start.
    struct Fade {
        double time;
        int word;
        std::string color;
        float duration;
    };
    std::vector<Fade> fades;
    // The remaining effects as text, in call order. Fades of single words go to the other list, so
    // the order between the two kinds is not recorded.
    std::vector<std::string> others;

    void FadeWordColor(int k, Engine::Color c, float d) override { fades.push_back({_world.Clock().Time(), k, c.ToHex(), d}); }
    // std::to_string writes six decimals, so a duration of 0.1 is expected as "0.100000" in the
    // tests.
    void FadeAllWordColor(Engine::Color c, float d) override { others.push_back("fadeAll " + c.ToHex() + " " + std::to_string(d)); }
    void FlashWordColor(int k, Engine::Color base, Engine::Color c, float) override {
        others.push_back("flash " + std::to_string(k) + " " + base.ToHex() + "->" + c.ToHex());
    }
    void ShakeIncorrectWord(int k) override { others.push_back("shake " + std::to_string(k)); }
    void StopAllAnimations() override { others.push_back("stopAll"); }

    // Dimmed words by the time (since start) of their tick: {time in ms -> words}.
    std::map<int, std::vector<int>> Ticks(double start) const {
        std::map<int, std::vector<int>> ticks;
        // Rounds to whole milliseconds, so that frame times can be written as integers: frame 47
        // is at 783.33 ms and becomes 783. Words of the same tick keep the order of their calls.
        for (const auto& f : fades) ticks[static_cast<int>(std::lround((f.time - start) * 1000))].push_back(f.word);
        return ticks;
    }

private:
    Engine::World& _world;
};

// A line with an audio name, so that playing it publishes PlayAudio; the staging puts
// "Audio/Dialogue/" in front of "EP1_Line".
DialogueData Line(std::string english, std::vector<HighlightDelay> delays = {}) {
    DialogueData line;
    line.Name = "Carter";
    line.English = std::move(english);
    line.AudioLocation = "EP1_Line";
    line.HighlightDelays = std::move(delays);
    return line;
}

class Staging : public PresentationTest {
protected:
    Staging() {
        ChallengeUtility::RegisterChallengeComponents();
        ChallengeControllers::RegisterStagingComponents();
        // A small scene with one image layer for each kind of picture. The slide-in layer starts
        // inactive at (800, 40): 800 is the distance the slide tests measure, and 40 is the height
        // they expect to be kept.
        Build({{"objects",
                {{{"name", "Challenge"},
                  {"components",
                   {{{"type", "ConversationReader"}},
                    {{"type", "ConversationStaging"},
                     {"bgLayerObject", "Layers/Background"},
                     {"characterLayerObject", "Layers/Character"},
                     {"animLayerObject", "Layers/Animation"},
                     {"slideInCharacterLayer", "Layers/SlideIn"}}}}},
                 {{"name", "Layers"},
                  {"children",
                   {{{"name", "Background"}, {"components", {{{"type", "Image"}}}}},
                    {{"name", "Character"}, {"components", {{{"type", "Image"}}}}},
                    {{"name", "Animation"}, {"components", {{{"type", "Image"}}}}},
                    {{"name", "SlideIn"}, {"active", false}, {"rect", {{"position", {800, 40}}}},
                     {"components", {{{"type", "Image"}}}}}}}}}}});
        reader = &Get<ChallengeUtility::ConversationReader>("Challenge");
        staging = &Get<ConversationStaging>("Challenge");
        // The conversation controller forwards the play request to its staging half.
        bus.SubscribeScoped(Events::EventDelegate<Events::PlayViaConvStructEvent>(
                                this, "forward", [this](auto&) { staging->OnPlayViaConvStructEvent(); }))
            .AddTo(subscriptions);
    }
    // The forwarding handler captures this fixture, so it is dropped while the fixture's members
    // still exist.
    ~Staging() override { subscriptions.DisposeAll(); }

    // Makes the first line current without playing it. The conversation is filled before the
    // reader and the staging receive it, and the staging is initialised before it preloads. The
    // lines replace those of an earlier call, while the images are added to the ones already
    // there.
    void Start(std::vector<DialogueData> lines, std::vector<std::string> images = {}) {
        for (auto& path : images) conversation.ImageReferenceList.push_back({path});
        conversation.Dialogue = std::move(lines);
        reader->InitialiseReader(conversation);
        staging->Initialise({reader, &text, &conversation});
        staging->PreloadAssets();
        reader->NextDialogue();
        Frames(1);
    }
    Engine::Image& ImageOf(const std::string& name) { return Get<Engine::Image>(name); }

    // Handed to the staging by address, so it lives in the fixture and not in Start.
    DataContainers::RuntimeConversation conversation;
    RecordingText text{world};
    ChallengeUtility::ConversationReader* reader = nullptr;
    ConversationStaging* staging = nullptr;
    Engine::Rx::DisposeBag subscriptions;
};

struct DimmingCase {
    const char* name;
    std::string english;
    std::vector<HighlightDelay> delays;
    std::map<int, std::vector<int>> ticks;  // ms after play -> dimmed words
};

TEST_F(Staging, DimmingStepsFireOnTheirAuthoredTimesToTheFrame) {
    // An entry is a number of words and the seconds to wait before they dim, counted from the
    // entry before it. In the first case {2, 1.0} dims words 0 and 1 at 1000 ms and {3, 0.4} dims
    // words 2 to 4 at 1400 ms; word 5 has no entry and stays as it is.
    const std::vector<DimmingCase> cases = {
        {"two entries", "one two three four five six", {{2, 1.0f}, {3, 0.4f}}, {{1000, {0, 1}}, {1400, {2, 3, 4}}}},
        // A recording's delays: the first frame at or after each authored time
        // (frames of 1/60 s), the part of a frame past it counted for the next.
        {"recorded delays of 0.77 s", "one two three four", {{1, 0.77f}, {1, 0.77f}, {1, 0.77f}, {1, 0.77f}},
         {{783, {0}}, {1550, {1}}, {2317, {2}}, {3083, {3}}}},
        {"a zero delay fires with the entry before it", "one two three four", {{1, 0.5f}, {2, 0}},
         {{500, {0, 1, 2}}}},
        {"a first entry of zero fires when the line starts", "one two three", {{2, 0}, {1, 1.0f}},
         {{0, {0, 1}}, {1000, {2}}}},
        {"a delay between half seconds fires on its own time", "one two", {{1, 0.7f}}, {{700, {0}}}},
        {"entries naming too many words dim every word once", "one two three", {{2, 0.5f}, {5, 0.5f}},
         {{500, {0, 1}}, {1000, {2}}}},
        {"words are counted as the display numbers them", "Well, it's <u>fine</u>, thanks!", {{9, 0.5f}},
         {{500, {0, 1, 2, 3}}}},
        {"no entries dim nothing", "one two", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        text.fades.clear();
        // The cases share one fixture, so the reader is returned to its beginning before Start
        // loads the next line.
        reader->ResetDialougeReader();
        Start({Line(c.english, c.delays)});
        const double start = Now();
        staging->OnPlayViaConvStructEvent();
        // Longer than the longest case, whose last tick comes at 3083 ms.
        Seconds(4);
        // Compares whole maps, so a missing, extra or repeated word fails too. For 0.77 s the
        // first tick is at frame 47 (46.2 rounded up) and the second at frame 93 (92.4 rounded
        // up), which is 1550 ms. Without the carried part of a frame it would be frame 94, or 1567
        // ms.
        EXPECT_EQ(text.Ticks(start), c.ticks);
        for (const auto& fade : text.fades) {
            EXPECT_EQ(fade.color, "#A0A0A0FF");
            EXPECT_FLOAT_EQ(fade.duration, 0.1f);
        }
        // The dimming has to have ended by itself, or it would run on into the next case.
        EXPECT_FALSE(staging->IsDimming());
    }
}

TEST_F(Staging, PlayingAfterAPauseKeepsTheCountedSecondsAndTheWordsAlreadyDimmed) {
    Start({Line("one two three four five six", {{2, 0.5f}, {2, 1.5f}})});
    staging->OnPlayViaConvStructEvent();
    EXPECT_EQ(events.Count("PlayAudio:Audio/Dialogue/EP1_Line"), 1);
    Seconds(1.6);  // words 0-1 at 0.5 s; 1.1 s counted for the second entry
    staging->OnPauseViaConvStructEvent();
    EXPECT_EQ(events.Count("PauseAudio:Audio/Dialogue/EP1_Line"), 1);
    EXPECT_TRUE(staging->IsAudioPaused());
    Seconds(3);
    EXPECT_FALSE(staging->IsDimming()) << "it saw the pause on its next frame and ended";
    // Index 1 is the second entry, the one that was being counted when the pause came.
    EXPECT_EQ(staging->ShadowingDialogueIndex(), 1);
    EXPECT_NEAR(staging->ShadowingCurrentDelayCountdown(), 1.1f, 1e-3);
    ASSERT_EQ(text.fades.size(), 2u);

    const double resumed = Now();
    staging->OnPlayViaConvStructEvent();
    EXPECT_FALSE(staging->IsAudioPaused());
    // Resuming publishes PlayAudio for the same clip again; there is no separate resume event.
    EXPECT_EQ(events.Count("PlayAudio:Audio/Dialogue/EP1_Line"), 2);
    Seconds(1);
    // Two new fades on top of the two before the pause: words 0 and 1 are not dimmed a second
    // time.
    ASSERT_EQ(text.fades.size(), 4u);
    EXPECT_EQ(text.fades[2].word, 2);
    EXPECT_EQ(text.fades[3].word, 3);
    EXPECT_NEAR(text.fades[2].time - resumed, 0.4, 1e-6) << "the remaining 0.4 s of the entry";
}

TEST_F(Staging, PlayingAgainInTheFrameOfThePauseStillContinuesFromItsPosition) {
    Start({Line("one two three", {{1, 1.5f}})});
    staging->OnPlayViaConvStructEvent();
    Seconds(0.6);  // 0.6 s counted
    staging->OnPauseViaConvStructEvent();
    const double resumed = Now();
    staging->OnPlayViaConvStructEvent();  // before the dimming has seen the pause
    Seconds(2);
    // A single fade shows that the dimming from before the pause and the resumed one do not both
    // run to the end.
    ASSERT_EQ(text.fades.size(), 1u);
    // 1.5 s less the 0.6 s already counted. Starting over would give 1.5 here.
    EXPECT_NEAR(text.fades[0].time - resumed, 0.9, 1e-6);
}

TEST_F(Staging, RestartAfterAPauseDimsFromTheFirstWordAgain) {
    Start({Line("one two three four", {{2, 0.5f}, {2, 0.5f}})});
    staging->OnPlayViaConvStructEvent();
    // Words 0 and 1 have dimmed at 0.5 s and 0.2 s of the second entry are counted, so a restart
    // can be told from a resume.
    Seconds(0.7);
    staging->OnPauseViaConvStructEvent();
    events.Clear();
    staging->OnResetViaConvStructEvent();
    EXPECT_FALSE(staging->IsAudioPaused());
    // The order matters. The staging publishes PlayViaConvStruct itself, and the fixture hands it
    // back to OnPlayViaConvStructEvent, which then publishes PlayAudio; the jump to 0 therefore
    // comes before the clip starts.
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"ShowPauseBtn", "JumpToTime:0.000000", "PlayViaConvStruct",
                                                         "PlayAudio:Audio/Dialogue/EP1_Line"}));
    EXPECT_EQ(text.others, (std::vector<std::string>{"fadeAll #000000FF 0.100000"}));
    const double restarted = Now();
    text.fades.clear();
    Seconds(1.2);
    ASSERT_EQ(text.fades.size(), 4u);
    EXPECT_EQ(text.fades[0].word, 0);
    // Half a second is the full first entry. A resume would have come after the remaining 0.3 s,
    // and with word 2.
    EXPECT_NEAR(text.fades[0].time - restarted, 0.5, 1e-6);
}

TEST_F(Staging, WithoutACurrentLinePlayAndPauseDoNothingAndTheAudioEndClearsThePause) {
    Start({Line("one two", {{1, 0.5f}})});
    staging->OnPlayViaConvStructEvent();
    Seconds(0.6);
    staging->OnPauseViaConvStructEvent();
    staging->ClearReferenceAudioPause();
    EXPECT_FALSE(staging->IsAudioPaused());
    // With the entry position back at 0, nothing of the paused line is carried over to a later
    // one.
    EXPECT_EQ(staging->ShadowingDialogueIndex(), 0);
    reader->NextDialogue();  // finished: no line
    events.Clear();
    staging->OnPlayViaConvStructEvent();
    staging->OnPauseViaConvStructEvent();
    EXPECT_TRUE(events.Events().empty());
    staging->OnResetViaConvStructEvent();
    // A restart still sends its play request, but the forwarded call finds no line and stops
    // there, so no PlayAudio follows.
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"PlayViaConvStruct"}));
}

TEST_F(Staging, TheGameClockStandingStillHoldsTheTicks) {
    Start({Line("one two", {{1, 1.0f}})});
    staging->OnPlayViaConvStructEvent();
    Seconds(0.6);
    world.Clock().SetTimeScale(0);
    // Frames go on being stepped while the game time stands still. If the dimming counted frames
    // instead of game time, the word would dim here.
    Seconds(3);
    EXPECT_TRUE(text.fades.empty());
    world.Clock().SetTimeScale(1);
    // 0.6 s were counted before the stop, so 0.4 s are left and half a second is enough.
    Seconds(0.5);
    EXPECT_EQ(text.fades.size(), 1u);
}

TEST_F(Staging, PreloadingLooksEachNameUpOnceAndKeepsMissingOnesEmpty) {
    DialogueData first = Line("one");
    first.backgroundAssets = "Office";
    first.characterAssets = "Carter";
    first.SlideInData = {true, "Ken"};
    first.animationLayerAssets = {"Calendar_1", "Calendar_2"};
    DialogueData second = Line("two");
    second.backgroundAssets = "Office";
    second.SlideInData = {false, "Ken"};
    second.animationLayerAssets = {"Calendar_2", "Nowhere"};
    // A name is matched with the last part of an image path, so "Office" finds
    // "Images/EP1/Office". Ken is listed twice here and named by both lines, yet gives one entry.
    Start({first, second}, {"Images/EP1/Office", "Images/EP1/Carter", "Images/EP1/Ken", "Images/EP1/Calendar_1",
                            "Images/EP1/Calendar_2", "Images/EP1/Ken"});
    EXPECT_EQ(staging->PreloadedBackgrounds(), (std::map<std::string, std::string>{{"Office", "Images/EP1/Office"}}));
    EXPECT_EQ(staging->PreloadedCharacterAnimations(), (std::map<std::string, std::string>{{"Carter", "Images/EP1/Carter"}}));
    EXPECT_EQ(staging->PreloadedSlideInSprites(), (std::map<std::string, std::string>{{"Ken", "Images/EP1/Ken"}}));
    // "Nowhere" keeps its key with an empty path, so a name that was looked up without success
    // stays visible in the map.
    EXPECT_EQ(staging->PreloadedAnimationLayerAssets(),
              (std::map<std::string, std::string>{
                  {"Calendar_1", "Images/EP1/Calendar_1"}, {"Calendar_2", "Images/EP1/Calendar_2"}, {"Nowhere", ""}}));
}

TEST_F(Staging, StagingALineSetsItsPicturesKeepsThemForEmptyNamesAndLeavesMissingOnesEmpty) {
    DialogueData first = Line("one");
    first.backgroundAssets = "Office";
    first.characterAssets = "Carter";
    DialogueData second = Line("two");
    second.characterAssets = "Missing";
    Start({first, second}, {"Images/EP1/Office", "Images/EP1/Carter"});
    staging->playAnimationForCurrentDialogue(first);
    EXPECT_EQ(ImageOf("Background").Sprite().path, "Images/EP1/Office");
    EXPECT_EQ(ImageOf("Character").Sprite().path, "Images/EP1/Carter");
    EXPECT_TRUE(ImageOf("Character").Enabled());
    // The line is passed in, so its pictures are staged although the reader still stands on the
    // first one.
    staging->playAnimationForCurrentDialogue(second);
    EXPECT_EQ(ImageOf("Background").Sprite().path, "Images/EP1/Office") << "an empty name keeps the picture";
    EXPECT_FALSE(ImageOf("Character").Enabled()) << "a name with no image leaves the layer empty";
    // A picture that cannot be found is an accepted case and does not log an error.
    EXPECT_EQ(log.Errors(), 0);
}

TEST_F(Staging, ASlideInComesFromTheRightToTheCentreInOneSecondAndASlideOutLeavesAfterTwo) {
    DialogueData in = Line("hello");
    in.SlideInData = {true, "Ken"};
    DialogueData out = Line("bye");
    out.SlideInData = {false, "Ken"};
    Start({in, out}, {"Images/EP1/Ken"});
    auto& rect = Object("SlideIn").Rect();
    staging->playAnimationForCurrentDialogue(in);
    EXPECT_TRUE(Object("SlideIn").ActiveSelf());
    EXPECT_EQ(ImageOf("SlideIn").Sprite().path, "Images/EP1/Ken");
    EXPECT_EQ(events.Count("PlayAudio:Audio/SFX/AudioFX_ID12"), 1);
    EXPECT_TRUE(staging->IsSliding());
    Seconds(0.5);
    // Halfway through the second the layer has covered half of the 800 units.
    EXPECT_NEAR(rect.anchoredPosition.x, 400, 1e-3);
    // Were this call to restart the slide, the layer would be at 400 and not at 0 half a second
    // later.
    staging->playAnimationForCurrentDialogue(in);  // during a slide: dropped
    Seconds(0.5);
    EXPECT_NEAR(rect.anchoredPosition.x, 0, 1e-3);
    EXPECT_EQ(rect.anchoredPosition.y, 40) << "the vertical placement is kept";
    // Gives the slide the frames it needs to end and clear its flag after reaching the centre.
    Frames(2);
    EXPECT_FALSE(staging->IsSliding());
    EXPECT_NEAR(rect.anchoredPosition.x, 0, 1e-3);

    staging->playAnimationForCurrentDialogue(out);
    Seconds(1.9);
    EXPECT_NEAR(rect.anchoredPosition.x, 0, 1e-3) << "a slide out first waits 2 s";
    // 3.1 s in all: 2 s of waiting, 1 s of sliding and a small margin. The layer leaves on the
    // left, opposite the side it came from.
    Seconds(1.2);
    EXPECT_NEAR(rect.anchoredPosition.x, -800, 1e-3);

    staging->playAnimationForCurrentDialogue(in);  // back in, from the right again
    Frames(1);
    // The layer was left at -800, so the slide has to set it back to 800 first. One frame moves it
    // about 13 units, to roughly 787.
    EXPECT_GT(rect.anchoredPosition.x, 700);
    Seconds(1.1);
    EXPECT_NEAR(rect.anchoredPosition.x, 0, 1e-3);
}

TEST_F(Staging, FramesCycleEveryPointThreeSecondsForTheCurrentLineAndStopWithAFramelessLine) {
    DialogueData framed = Line("one");
    framed.animationLayerAssets = {"F1", "F2", "F3", "F4"};
    DialogueData plain = Line("two");
    Start({framed, plain}, {"Images/F1", "Images/F2", "Images/F3", "Images/F4"});
    staging->RestartFrameAnimation();
    std::vector<std::string> shown;
    // The picture is read before the frame is stepped, so each pass sees the state after that many
    // frames. A picture lasts 0.3 s, or 18 frames: F2 comes at 18, F3 at 36, F4 at 54, F1 again at
    // 72 and F2 at 90, the last pass.
    for (int frame = 0; frame <= 90; ++frame) {
        const std::string sprite = ImageOf("Animation").Sprite().path;
        // Notes a picture when it changes, so the list holds the order and not the length of each.
        if (shown.empty() || shown.back() != sprite) shown.push_back(sprite);
        if (frame == 72) {  // 1.2 s: the first frame again
            EXPECT_EQ(sprite, "Images/F1");
        }
        Frames(1);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Images/F1", "Images/F2", "Images/F3", "Images/F4", "Images/F1",
                                               "Images/F2"}));
    EXPECT_TRUE(Object("Animation").ActiveSelf());
    EXPECT_FALSE(Object("SlideIn").ActiveSelf());
    reader->NextDialogue();
    // Longer than a full round of 1.2 s, which leaves the running animation time to notice that
    // the current line has no frames.
    Seconds(1.3);
    EXPECT_FALSE(staging->IsFrameAnimationRunning());
    staging->RestartFrameAnimation();
    EXPECT_FALSE(staging->IsFrameAnimationRunning()) << "a line without frames ends it at once";
}

TEST_F(Staging, FramesOfALineWithASlideInCharacterShowOnTheSlideInLayer) {
    DialogueData line = Line("one");
    line.animationLayerAssets = {"F1", "F2"};
    line.SlideInData = {true, "Ken"};
    Start({line}, {"Images/F1", "Images/F2", "Images/EP1/Ken"});
    staging->OnPlayViaConvStructEvent();  // a line with frames restarts the animation when it plays
    EXPECT_TRUE(staging->IsFrameAnimationRunning());
    // The first picture is there at once, before a frame is stepped. It comes from the line's
    // frames; playing does not start the slide that would show Ken.
    EXPECT_EQ(ImageOf("SlideIn").Sprite().path, "Images/F1");
    EXPECT_FALSE(Object("Animation").ActiveSelf());
    Seconds(0.3);
    EXPECT_EQ(ImageOf("SlideIn").Sprite().path, "Images/F2");
    // Pausing the model audio also ends the frame animation, not just the dimming.
    staging->OnPauseViaConvStructEvent();
    EXPECT_FALSE(staging->IsFrameAnimationRunning());
}

TEST_F(Staging, TheSentenceColourResetAndTheFirstWordFlashUseTheTextAnimations) {
    Start({Line("one two")});
    staging->ResetSentenceColor();
    staging->FlashFirstWord();
    // Neither call needs the line to be playing. Black is the resting colour in both: the sentence
    // fades back to it, and the flash of word 0 starts from it.
    EXPECT_EQ(text.others, (std::vector<std::string>{"fadeAll #000000FF 0.100000", "flash 0 #000000FF->#F08000FF"}));
}

}  // namespace
}  // namespace Vell::Testing
