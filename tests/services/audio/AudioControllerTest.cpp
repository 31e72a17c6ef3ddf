/*
 * Drives the audio controller through the fixture's event bus and steps its time by hand, then
 * compares what happened with the log, the loaded and queued paths, the mixer and the finish times
 * in finishedAt. The first group uses an engine that really decodes and mixes, and covers the
 * window of three loaded lines, lengths, silences, seeking, effects, unloading and bad files. A
 * later group swaps in engines that only log, or leaves out the audio system, and the last tests
 * cover settings and how a world finds its controller. Since finishedAt keeps growing within a
 * test, waits are given a total count, not a count per play.
 */
#include <cmath>

#include "AudioServiceFixture.h"
#include "engine/media/playback/AudioDecoder.h"
#include "engine/media/playback/SoundPool.h"
#include "engine/core/ComponentRegistry.h"
#include "services/audio/AudioComponents.h"
#include "services/audio/AudioEngineDesktopTest.h"
#include "services/audio/AudioEngineNone.h"

namespace Vell::Controllers::Testing {
namespace {

// Decodes the test clip directly, without the controller, so that expected lengths come from the
// file itself. A clip that cannot be opened fails the test and counts as 0 seconds.
double ClipSeconds(int line) {
    std::string error;
    auto decoder = Engine::AudioDecoder::OpenFile(Engine::Testing::TestLine(line), error);
    EXPECT_TRUE(decoder) << error;
    return decoder ? static_cast<double>(decoder->DurationMs()) / 1000.0 : 0.0;
}

TEST_F(AudioServiceTest, InitialiseLoadsTheSixEffectsAndNoDialogue) {
    ASSERT_EQ(Engine().FxFiles().size(), 6u);
    // Ties iteration order to the file names: the first entry must be AudioFX_ID1, the sixth
    // AudioFX_ID6.
    int n = 1;
    for (const auto& [id, path] : Engine().FxFiles()) {
        EXPECT_EQ(path, "Audio/SFX/AudioFX_ID" + std::to_string(n));
        EXPECT_TRUE(log.Contains("Preloaded FX: " + path + ", fileID " + std::to_string(id)));
        ++n;
    }
    EXPECT_TRUE(Engine().PreloadedFiles().empty());
    EXPECT_EQ(AudioController::Instance(world), controller);
}

// Preloading five lines loads 1-3 and queues 4 and 5; line 1 finishing
// releases nothing; line 2 finishing releases 1 and loads 4; line 2 again
// releases nothing; line 3 finishing releases 2 and loads 5.
TEST_F(AudioServiceTest, FiveLinesSlideThroughThreePlayers) {
    for (int i = 1; i <= 5; ++i) Preload(Line(i));
    // The split is checked before WaitForLoads: a line counts as loaded or queued as soon as it is
    // preloaded.
    EXPECT_EQ(LoadedPaths(), (std::vector<std::string>{DialoguePath(1), DialoguePath(2), DialoguePath(3)}));
    EXPECT_EQ(QueuedPaths(), (std::vector<std::string>{DialoguePath(4), DialoguePath(5)}));
    EXPECT_TRUE(log.Contains("Initial preloadedFiles dict contents: "));
    EXPECT_TRUE(log.Contains("Key: " + std::to_string(IdOf(DialoguePath(1))) + " Value: " + DialoguePath(1)));
    WaitForLoads();
    const int id1 = IdOf(DialoguePath(1));
    const int id2 = IdOf(DialoguePath(2));

    struct Step {
        int play;
        std::vector<int> loadedAfter;
        std::vector<int> queuedAfter;
    } steps[] = {
        {1, {1, 2, 3}, {4, 5}},
        {2, {2, 3, 4}, {5}},
        {2, {2, 3, 4}, {5}},
        {3, {3, 4, 5}, {}},
    };
    size_t finished = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE("playing line " + std::to_string(step.play));
        EXPECT_GT(Play(Line(step.play)), 0.0f);
        // The counter runs over the whole test, so the third play waits for the third finish.
        ASSERT_TRUE(StepUntilFinished(++finished));
        // A finish can start the load of the next queued line, so that load is awaited before the
        // lists are compared.
        WaitForLoads();
        std::vector<std::string> loaded, queued;
        for (int i : step.loadedAfter) loaded.push_back(DialoguePath(i));
        for (int i : step.queuedAfter) queued.push_back(DialoguePath(i));
        EXPECT_EQ(LoadedPaths(), loaded);
        EXPECT_EQ(QueuedPaths(), queued);
        EXPECT_LE(audio.Players().Count(), 3u);
    }
    EXPECT_TRUE(log.Contains("Released player: " + DialoguePath(1) + " ID " + std::to_string(id1)));
    EXPECT_TRUE(log.Contains("Released player: " + DialoguePath(2) + " ID " + std::to_string(id2)));
    EXPECT_TRUE(log.Contains("preloaded dict contents after remove old, load next: "));
    EXPECT_TRUE(log.Contains("PlaybackFinishedCallback: fileID " + std::to_string(id2) + "lastFileIDPlayed: " +
                             std::to_string(id1)));
    EXPECT_TRUE(log.Contains("playersLoaded: 5 playersReleased: 2"));
    // The window went on: line 4 and 5 play through.
    Play(Line(4));
    ASSERT_TRUE(StepUntilFinished(++finished));
    Play(Line(5));
    ASSERT_TRUE(StepUntilFinished(++finished));
}

TEST_F(AudioServiceTest, LineFinishesAtItsLengthAndPlayAnswersTheLength) {
    for (int line : {1, 25}) {
        SCOPED_TRACE(Line(line));
        Preload(Line(line));
        const double expected = ClipSeconds(line);
        const double start = Now();
        const float length = Play(Line(line));
        // Play returns the length in seconds as a float, hence a small tolerance instead of
        // equality.
        EXPECT_NEAR(length, expected, 1e-6);
        EXPECT_FLOAT_EQ(controller->GetAudioFileLength(DialoguePath(line)), length);
        // The finish of the first clip is still in the list during the second round, so the wait
        // is for one more than there are now.
        const size_t before = finishedAt.size();
        ASSERT_TRUE(StepUntilFinished(before + 1));
        // Time moves in frames, so a finish may be seen up to one frame away from the exact
        // length.
        EXPECT_GE(finishedAt.back() - start, expected - kFrame);
        EXPECT_LE(finishedAt.back() - start, expected + kFrame);
        // Empties the window, so that the next clip starts with nothing loaded.
        bus.Publish(Events::UnloadDialogueAudioEvent());
    }
}

TEST_F(AudioServiceTest, QueuedLineIsSkippedAndFinishesOneSecondLater) {
    for (int i = 1; i <= 5; ++i) Preload(Line(i));
    const double start = Now();
    EXPECT_EQ(Play(Line(5)), 0.0f);
    EXPECT_TRUE(log.Contains("GetAudioFileLength error: could not find file " + DialoguePath(5) + " in dictionary"));
    EXPECT_TRUE(log.Contains("Audio playback error - skip this file"));
    // Stops two frames short of the second, which is outside the one frame of tolerance, so a
    // finish here would be too early.
    StepFor(1.0 - 2 * kFrame);
    EXPECT_TRUE(finishedAt.empty()) << "finished before the second was up";
    ASSERT_TRUE(StepUntilFinished(1, 0.1));
    EXPECT_NEAR(finishedAt[0] - start, 1.0, kFrame + 1e-9);
    // Two more seconds show that the skip reports its finish once and does not repeat it.
    StepFor(2.0);
    EXPECT_EQ(finishedAt.size(), 1u);
    EXPECT_EQ(audio.GetMixer().VoiceCount(), 0u) << "a skipped line plays nothing";
}

TEST_F(AudioServiceTest, SilencesWaitTheirSecondsWithoutAFile) {
    // The seconds are read out of the name: "Silence_2.5seconds" waits 2.5. With "abc" there is no
    // number, so a parse error is logged and the finish comes with no wait.
    struct Case {
        const char* name;
        double seconds;
        bool parses;
    } cases[] = {{"Silence_2.5seconds", 2.5, true}, {"Silence_1seconds", 1.0, true}, {"Silence_abcseconds", 0.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A capture for each case, so that a message from an earlier silence cannot satisfy or
        // spoil the checks of this one.
        LogCapture caseLog;
        Preload(c.name);
        EXPECT_TRUE(Engine().PreloadedFiles().empty());
        const double start = Now();
        const size_t before = finishedAt.size();
        EXPECT_EQ(Play(c.name), 0.0f);
        EXPECT_FALSE(caseLog.Contains("Audio playback error"));
        EXPECT_EQ(caseLog.Contains("Could not parse input string"), !c.parses);
        // The unparsed case has a wait of 0, so there is no time before its finish to look at, and
        // the step would be negative.
        if (c.seconds > 0) {
            StepFor(c.seconds - 2 * kFrame);
            EXPECT_EQ(finishedAt.size(), before);
        }
        ASSERT_TRUE(StepUntilFinished(before + 1, 1.0));
        EXPECT_NEAR(finishedAt.back() - start, c.seconds, kFrame + 1e-9);
    }
}

TEST_F(AudioServiceTest, JumpToTimeSeeksToWholeSeconds) {
    Preload(Line(25));
    Play(Line(25));
    Step();
    const int id = Engine().CurrentDialogueID();
    ASSERT_GT(id, 0);
    // The fraction is cut off, not rounded: 3.99 seeks to 3000 ms and 2.7 to 2000 ms, while the
    // log shows the time as it was asked for. The times fall from case to case, so seeking
    // backwards is covered as well.
    struct Case {
        float time;
        int64_t ms;
        const char* logged;
    } cases[] = {{3.99f, 3000, "JumpTo: 3.99 secs"}, {2.7f, 2000, "JumpTo: 2.7 secs"}, {0.0f, 0, "JumpTo: 0 secs"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        bus.Publish(Events::JumpToTimeEvent(c.time));
        EXPECT_EQ(audio.Players().Position(id), c.ms);
        EXPECT_TRUE(log.Contains(c.logged));
    }
    bus.Publish(Events::JumpToTimeEvent(3.99f));
    const double start = Now();
    ASSERT_TRUE(StepUntilFinished(1));
    // What remains to play is the length less 3 seconds, not less 3.99, because the seek went to
    // the whole second.
    EXPECT_NEAR(finishedAt[0] - start, ClipSeconds(25) - 3.0, kFrame + 1e-9);
}

TEST_F(AudioServiceTest, BackgroundMusicIsNeverLoadedAndItsRequestsOnlyLog) {
    Preload("Audio/BGM/OfficeTheme");
    EXPECT_TRUE(Engine().PreloadedFiles().empty());
    EXPECT_TRUE(Engine().AudioFiles().empty());
    // The bare name is looked up under Audio/BGM/, as the logged path shows; the pause below gives
    // the full path and ends at the same one.
    bus.Publish(Events::StopAudioEvent("OfficeTheme"));
    EXPECT_TRUE(log.Contains("Stop error: could not find file Audio/BGM/OfficeTheme in dictionary"));
    bus.Publish(Events::PauseAudioEvent("Audio/BGM/OfficeTheme"));
    EXPECT_TRUE(log.Contains("Pause error: could not find file Audio/BGM/OfficeTheme in dictionary"));
    bus.Publish(Events::ResumeAudioEvent("Audio/BGM/OfficeTheme"));
    // Longer than the one second after which a skipped line reports its finish, so a music request
    // taken for a skipped line would show up here.
    StepFor(1.5);
    EXPECT_TRUE(finishedAt.empty());
    EXPECT_EQ(audio.GetMixer().VoiceCount(), 0u);
}

TEST_F(AudioServiceTest, PreloadedEffectPlaysOnceAndOthersPlayNothing) {
    std::vector<float> mixed;
    // Each of the n frames has two samples, one per channel, so n * 2 floats are copied.
    Output().SetCapture([&](const float* s, size_t n) { mixed.insert(mixed.end(), s, s + n * 2); });
    // The loudest sample since mixed was last cleared; clearing it before a stretch limits the
    // check to that stretch.
    auto peak = [&] {
        float p = 0;
        for (float s : mixed) p = std::max(p, std::fabs(s));
        return p;
    };
    // Not preloaded: nothing at all, and no skip either.
    EXPECT_EQ(Play("Audio/SFX/AudioFX_ID7"), 0.0f);
    // The preloaded effects end at ID6, so ID7 opens no stream.
    EXPECT_EQ(Engine().GetSoundPool()->ActiveStreams(), 0);
    StepFor(0.5);
    EXPECT_EQ(peak(), 0.0f);

    mixed.clear();
    EXPECT_EQ(Play("Audio/SFX/AudioFX_ID5"), 0.0f);
    EXPECT_EQ(Engine().GetSoundPool()->ActiveStreams(), 1);
    // One second is enough for the effect to end, so its stream must be gone afterwards and the
    // next stretch exactly silent.
    StepFor(1.0);
    EXPECT_GT(peak(), 0.05f);
    EXPECT_EQ(Engine().GetSoundPool()->ActiveStreams(), 0) << "played once, not looped";
    mixed.clear();
    StepFor(0.2);
    EXPECT_EQ(peak(), 0.0f);
    EXPECT_TRUE(finishedAt.empty()) << "effects report no completion";
    EXPECT_FALSE(log.Contains("Audio playback error"));
}

TEST_F(AudioServiceTest, NothingPlaysAfterAnUnload) {
    Preload(Line(1));
    Preload(Line(2));
    Play(Line(1));
    // Half a second in, the line is still playing, so the unload has to stop a running voice and
    // not just forget loaded files.
    StepFor(0.5);
    bus.Publish(Events::UnloadDialogueAudioEvent());
    EXPECT_EQ(audio.Players().Count(), 0u);
    EXPECT_EQ(audio.GetMixer().VoiceCount(), 0u);
    EXPECT_TRUE(log.Contains("After unload, preloadedFiles dict contents: "));
    EXPECT_TRUE(log.Contains("Unload complete"));
    EXPECT_EQ(Engine().LastFileIDPlayed(), -1);

    // With no current line, these three requests must do nothing. A "PlayCurrentDialogue" line in
    // the log would mean that the unloaded one was still remembered.
    bus.Publish(Events::PlayCurrentDialogueEvent());
    bus.Publish(Events::PauseCurrentDialogueEvent());
    bus.Publish(Events::JumpToTimeEvent(1.0f));
    EXPECT_FALSE(log.Contains("PlayCurrentDialogue, path: "));
    // Nor may the interrupted line report a finish later on.
    StepFor(5.0);
    EXPECT_TRUE(finishedAt.empty());
    EXPECT_EQ(audio.GetMixer().VoiceCount(), 0u);
}

TEST_F(AudioServiceTest, PauseAndPlayCurrentDialogue) {
    Preload(Line(3));
    const double length = Play(Line(3));
    const double start = Now();
    StepFor(1.0);
    bus.Publish(Events::PauseCurrentDialogueEvent());
    EXPECT_TRUE(log.Contains("PauseCurrentDialogue, path: " + DialoguePath(3)));
    StepFor(2.0);
    EXPECT_TRUE(finishedAt.empty());
    bus.Publish(Events::PlayCurrentDialogueEvent());
    EXPECT_TRUE(log.Contains("PlayCurrentDialogue, path: " + DialoguePath(3)));
    ASSERT_TRUE(StepUntilFinished(1));
    // The pause lasted 2 seconds and pushes the finish back by as much. Two frames are allowed
    // here, twice the tolerance of an unpaused play.
    EXPECT_NEAR(finishedAt[0] - start, length + 2.0, 2 * kFrame);
}

TEST_F(AudioServiceTest, DownloadedLinesComeFromThePersistentFolder) {
    std::filesystem::create_directories(dataFolder.Path() / "EP01" / "Dialogue");
    std::filesystem::copy_file(Engine::Testing::TestLine(2), dataFolder.Path() / "EP01" / "Dialogue" / "EP01Line1.m4a");
    const std::string path = "Audio/DLC/EP01/Dialogue/EP01Line1";
    Preload(path);
    ASSERT_EQ(LoadedPaths(), std::vector<std::string>{path});
    const double length = Play(path);
    EXPECT_NEAR(length, ClipSeconds(2), 1e-6);
    StepFor(1.0);
    // Stop rewinds and pauses (a DLC path keeps its folder in StopAudioEvent).
    const int id = IdOf(path);
    bus.Publish(Events::StopAudioEvent(path));
    EXPECT_EQ(audio.Players().Position(id), 0);
    EXPECT_FALSE(audio.Players().IsPlaying(id));
    bus.Publish(Events::ResumeAudioEvent(path));
    const double start = Now();
    ASSERT_TRUE(StepUntilFinished(1));
    // The second already played does not count: after the rewind the resumed line takes its full
    // length.
    EXPECT_NEAR(finishedAt[0] - start, length, kFrame + 1e-9);
}

// Bad files and paths: the load fails with a log line and a play of the line
// takes the skip path (length 0, finished 1 second later).
TEST_F(AudioServiceTest, BadFilesAndPathsTakeTheSkipPath) {
    std::filesystem::create_directories(dataFolder.Path() / "EP02" / "Dialogue");
    // Three files that exist but cannot be loaded: plain text, nothing at all, and a real clip cut
    // short. They must fail in loading, with a different message from a missing file.
    dataFolder.Write("EP02/Dialogue/Text.m4a", "This is not an audio file.\n");
    dataFolder.Write("EP02/Dialogue/Empty.m4a", "");
    dataFolder.WriteTruncated("EP02/Dialogue/Cut.m4a", Engine::Testing::TestLine(3), 0.5);
    const std::string folder = dataFolder.Path().string();
    // The cases run from missing files, through files that fail to load, to paths refused before
    // any file is looked for because they hold ".." or an empty segment. In each of them the log
    // must name the exact path.
    struct Case {
        std::string path;
        std::string logged;
    } cases[] = {
        {"Audio/Dialogue/NoSuchLine", "File does not exist. Load failed: Audio/Dialogue/NoSuchLine.m4a"},
        {"Audio/DLC/EP02/Dialogue/Missing", "(DLC) File does not exist. Load failed: " + folder + "/EP02/Dialogue/Missing.m4a"},
        {"Audio/DLC/EP02/Dialogue/Text", "Audio load failed: " + folder + "/EP02/Dialogue/Text.m4a"},
        {"Audio/DLC/EP02/Dialogue/Empty", "Audio load failed: " + folder + "/EP02/Dialogue/Empty.m4a"},
        {"Audio/DLC/EP02/Dialogue/Cut", "Audio load failed: " + folder + "/EP02/Dialogue/Cut.m4a"},
        {"Audio/DLC/../../x", "Refused audio path that leaves its folder: Audio/DLC/../../x"},
        {"Audio/DLC/EP02/Dialogue/../../../../x", "Refused audio path that leaves its folder: Audio/DLC/EP02/Dialogue/../../../../x"},
        {"Audio/Dialogue/../../../etc/hosts", "Refused audio path that leaves its folder: Audio/Dialogue/../../../etc/hosts"},
        // The path rule makes this "Audio/Dialogue//etc/...": an empty segment.
        {"/etc/Dialogue/hosts", "Refused audio path that leaves its folder: Audio/Dialogue//etc/Dialogue/hosts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture caseLog;
        Preload(c.path);
        // The failure may be logged only when the load ends, so the log is read after this wait.
        WaitForLoads();
        EXPECT_TRUE(caseLog.Contains(c.logged));
        const size_t before = finishedAt.size();
        const double start = Now();
        EXPECT_EQ(Play(c.path), 0.0f);
        EXPECT_TRUE(caseLog.Contains("Audio playback error - skip this file"));
        ASSERT_TRUE(StepUntilFinished(before + 1, 2.0));
        EXPECT_NEAR(finishedAt.back() - start, 1.0, kFrame + 1e-9);
        // Clears what the case left behind, so that the next bad path starts from an empty window.
        bus.Publish(Events::UnloadDialogueAudioEvent());
    }
    EXPECT_EQ(audio.GetMixer().VoiceCount(), 0u);
}

TEST_F(AudioServiceTest, NativeMessageEntryPointFinishes) {
    // No line was played: the message alone, addressed by object and method name, must lead to one
    // finish event.
    world.Messages().PostNamed("Game Controller", "AEcallback_SentenceAudioDidFinishPlayback", "done");
    Step();
    EXPECT_EQ(finishedAt.size(), 1u);
    EXPECT_TRUE(log.Contains("AudioController_OnSentenceAudioDidFinishPlayback()"));
}

TEST_F(AudioServiceTest, SecondControllerRemovesItsOwnObject) {
    auto& second = world.CreateObject("Second Audio");
    second.AddComponent<AudioController>(AudioEngineKind::Native, AudioServices{&bus, &audio});
    // The second controller notices the first and has its whole object removed within these two
    // steps, while the first stays the world's instance.
    Step(2);
    EXPECT_EQ(world.Find("Second Audio"), nullptr);
    EXPECT_EQ(AudioController::Instance(world), controller);
    Preload(Line(1));
    EXPECT_EQ(Engine().PreloadedFiles().size(), 1u) << "only one controller handles the events";
}

// The engines chosen by the setting that do not play.
// Each test makes its controller itself.
class LoggingEngineTest : public AudioServiceTest {
protected:
    // Does not call the base SetUp, so no controller exists until a test makes one. The bus is
    // registered and the finish handler subscribed here, since both must be in place before a
    // controller publishes.
    void SetUp() override {
        Engine::Resources::SetRoot(Engine::Testing::AudioTestRoot());
        ASSERT_TRUE(bus.Register(world));
        bus.Subscribe(Events::EventDelegate<Events::AudioFinishedPlayingEvent>(
            this, "OnFinished", [this](Events::AudioFinishedPlayingEvent&) { finishedAt.push_back(Now()); }));
    }
    void Make(AudioEngineKind kind) { MakeController(kind); }
};

TEST_F(LoggingEngineTest, DesktopTestEngineLogsEveryRequestAndNeverFinishes) {
    Make(AudioEngineKind::DesktopTest);
    // Checks the engine's actual type, because the two logging engines both answer 0 to Play.
    ASSERT_NE(dynamic_cast<AudioEngineDesktopTest*>(controller->AudioEngine()), nullptr);
    Preload(Line(1));
    EXPECT_EQ(Play(Line(1)), 0.0f);
    bus.Publish(Events::JumpToTimeEvent(1.5f));
    bus.Publish(Events::UnloadDialogueAudioEvent());
    for (const char* line : {"AudioEngineDesktopTest Initialise()", "AudioEngineDesktopTest Preload(): Audio/Dialogue/TestLine01",
                             "AudioEngineDesktopTest Play(): Audio/Dialogue/TestLine01",
                             "AudioEngineDesktopTest GetAudioFileLength(): Audio/Dialogue/TestLine01",
                             "AudioEngineDesktopTest JumpTo(): 1.5 secs", "AudioEngineDesktopTest UnloadDialogueAudio()"}) {
        EXPECT_TRUE(log.Contains(line)) << line;
    }
    // Well past the one second of the skip path, so this engine reports neither a real finish nor
    // a skipped one.
    StepFor(5.0);
    EXPECT_TRUE(finishedAt.empty());
    EXPECT_FALSE(log.Contains("Audio playback error"));
}

TEST_F(LoggingEngineTest, NoEngineLogsDeviceNotSupported) {
    Make(AudioEngineKind::None);
    ASSERT_NE(dynamic_cast<AudioEngineNone*>(controller->AudioEngine()), nullptr);
    EXPECT_TRUE(log.Contains("Device not supported, using no AudioEngine."));
    // The request is still logged, but it has no length and, unlike a skipped line, no finish
    // follows.
    EXPECT_EQ(Play(Line(1)), 0.0f);
    EXPECT_TRUE(log.Contains("Play audio: Audio/Dialogue/TestLine01"));
    StepFor(2.0);
    EXPECT_TRUE(finishedAt.empty());
}

TEST_F(LoggingEngineTest, WithoutAnAudioSystemPlaysAreSkipped) {
    controller = &world.CreateObject("Game Controller")
                      .AddComponent<AudioController>(AudioEngineKind::Native, AudioServices{&bus, nullptr});
    // The failed start is logged during this first step, not when the component is added.
    Step();
    EXPECT_TRUE(log.Contains("Could not initialise audio engine!"));
    EXPECT_EQ(Play(Line(1)), 0.0f);
    EXPECT_TRUE(log.Contains("Audio playback error - skip this file"));
    // The native engine has no audio system to work with, yet the skip path still reports a finish
    // after a second, so whoever waits for the line is not held up.
    EXPECT_TRUE(StepUntilFinished(1, 1.1));
}

// A scene's "AudioController" gets the engine kind its own world's settings chose.
TEST_F(LoggingEngineTest, SceneComponentUsesTheEngineKindOfItsWorld) {
    RegisterAudioComponents();
    RegisterAudioComponents();  // a second registration is harmless
    // The registry is shared by the whole process and both worlds use this one type, so the engine
    // kind cannot be stored in it; it has to come from the world the component is added to.
    const auto* type = Engine::ComponentRegistry::Instance().Find("AudioController");
    ASSERT_NE(type, nullptr);
    Engine::World other;
    world.Services().Emplace<AudioControllerSettings>(AudioControllerSettings{AudioEngineKind::DesktopTest});
    other.Services().Emplace<AudioControllerSettings>(AudioControllerSettings{AudioEngineKind::None});
    auto* here = dynamic_cast<AudioController*>(&world.CreateObject("Game Controller").AddComponent(type->Create()));
    auto* there = dynamic_cast<AudioController*>(&other.CreateObject("Game Controller").AddComponent(type->Create()));
    ASSERT_NE(here, nullptr);
    ASSERT_NE(there, nullptr);
    EXPECT_EQ(here->EngineKind(), AudioEngineKind::DesktopTest);
    EXPECT_EQ(there->EngineKind(), AudioEngineKind::None);
    // Each world finds its own controller, although the two objects have the same name.
    EXPECT_EQ(AudioController::Instance(world), here);
    EXPECT_EQ(AudioController::Instance(other), there);
}

TEST(AudioControllerInstance, WorldWithoutSettingsGetsTheNativeEngineKindAndForgetsItsController) {
    RegisterAudioComponents();
    Engine::World world;
    auto& object = world.CreateObject("Game Controller");
    auto* made = dynamic_cast<AudioController*>(
        &object.AddComponent(Engine::ComponentRegistry::Instance().Find("AudioController")->Create()));
    ASSERT_NE(made, nullptr);
    // Without AudioControllerSettings in the world, the kind falls back to Native.
    EXPECT_EQ(made->EngineKind(), AudioEngineKind::Native);
    EXPECT_EQ(AudioController::Instance(world), made);
    world.Destroy(&object);
    // Destroy is followed by a flush, after which the object is gone; the lookup must then give
    // nullptr and not a pointer to the dead controller.
    world.FlushDestroyed();
    EXPECT_EQ(AudioController::Instance(world), nullptr);
}

TEST(AudioEngineKind, ParsesTheSettingValues) {
    EXPECT_EQ(ParseAudioEngineKind("native"), AudioEngineKind::Native);
    EXPECT_EQ(ParseAudioEngineKind("desktop-test"), AudioEngineKind::DesktopTest);
    EXPECT_EQ(ParseAudioEngineKind("none"), AudioEngineKind::None);
    // An unknown word gives nullopt, not a default, so the caller can tell a bad setting from
    // "none".
    EXPECT_EQ(ParseAudioEngineKind("android"), std::nullopt);
    // ToString and the parser must agree: a kind written out as text reads back as the same kind.
    for (auto kind : {AudioEngineKind::Native, AudioEngineKind::DesktopTest, AudioEngineKind::None}) {
        EXPECT_EQ(ParseAudioEngineKind(ToString(kind)), kind);
    }
}

}  // namespace
}  // namespace Vell::Controllers::Testing
