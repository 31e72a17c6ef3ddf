/*
 * Checks loading, playing, pausing, seeking and releasing clips through MusicPlayers, with game
 * time stepped by hand instead of by a sound device. Loads run in the background, while their
 * callbacks and the completions of finished clips wait in the message queue until it is drained.
 * Each Step moves the clock, pulls that much audio through the mixer and then delivers messages,
 * so a completion can be timed to about one frame of 1/60 s. Tests that need a message held back
 * pull the output directly or wait for loads without stepping.
 */
#include "engine/media/playback/MusicPlayers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AudioTestSupport.h"
#include "engine/media/playback/AudioDecoder.h"
#include "engine/storage/Resources.h"

namespace Vell::Engine {
namespace {

using Testing::LogCapture;
using Testing::SteppedAudio;
using Testing::TempFolder;
using Testing::TestLine;

class MusicPlayersTest : public ::testing::Test {
protected:
    SteppedAudio audio;
    // Must stay declared after audio: members are built in order and destroyed in reverse, so the
    // mixer and queue exist before the players that use them and outlive them.
    MusicPlayers players{audio.mixer, audio.queue};

    // Loads and waits for the load; the loaded callback still comes through the queue.
    int LoadReady(const std::filesystem::path& file) {
        const int id = players.LoadFile(file);
        EXPECT_GT(id, 0);
        players.WaitForLoads();
        return id;
    }

    // Plays `id` and steps until its completion; answers the game time it came at (-1: never).
    double PlayToCompletion(int id, double limit = 20.0) {
        double at = -1;
        EXPECT_TRUE(players.Play(id, [&](int finished) {
            EXPECT_EQ(finished, id);
            // Step advances the time before it mixes and drains, so this is the end of the frame
            // in which the clip ran out.
            at = audio.time;
        }));
        audio.StepUntil([&] { return at >= 0; }, limit);
        return at;
    }
};

TEST_F(MusicPlayersTest, LoadIsAsynchronousAndReportsThroughTheMainThreadQueue) {
    std::vector<std::pair<int, bool>> loaded;
    const int first = players.LoadFile(TestLine(1), [&](int id, bool ok) { loaded.emplace_back(id, ok); });
    const int second = players.LoadFile(TestLine(2), [&](int id, bool ok) { loaded.emplace_back(id, ok); });
    EXPECT_GT(first, 0);
    EXPECT_GT(second, 0);
    EXPECT_NE(first, second);
    players.WaitForLoads();
    EXPECT_TRUE(loaded.empty()) << "callbacks wait for the main thread";
    audio.queue.Drain(nullptr);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0], std::make_pair(first, true));
    EXPECT_EQ(loaded[1], std::make_pair(second, true));

    std::string error;
    auto decoder = AudioDecoder::OpenFile(TestLine(1), error);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(players.Duration(first), decoder->DurationMs());
    EXPECT_EQ(players.Count(), 2u);
}

TEST_F(MusicPlayersTest, CompletionArrivesAtTheClipDurationWithinOneFrame) {
    for (int line : {1, 5}) {
        SCOPED_TRACE("line " + std::to_string(line));
        const int id = LoadReady(TestLine(line));
        const double start = audio.time;
        const double duration = players.Duration(id) / 1000.0;
        const double at = PlayToCompletion(id);
        ASSERT_GE(at, 0) << "no completion";
        // Completions come only at frame ends: a 1.005 s clip is unfinished after 60 steps (1.000
        // s) and reported after 61 (1.017 s), inside the one-frame margin.
        EXPECT_GE(at - start, duration - SteppedAudio::kFrame);
        EXPECT_LE(at - start, duration + SteppedAudio::kFrame);
        EXPECT_FALSE(players.IsPlaying(id));
    }
}

TEST_F(MusicPlayersTest, PlayerActuallyMixesTheClip) {
    const int id = LoadReady(TestLine(3));
    std::string error;
    auto decoder = AudioDecoder::OpenFile(TestLine(3), error);
    ASSERT_TRUE(decoder);
    std::vector<float> expected(4800 * kMixChannels);
    ASSERT_EQ(decoder->Read(expected.data(), 4800), 4800u);

    std::vector<float> mixed;
    audio.output.SetCapture([&](const float* s, size_t n) { mixed.insert(mixed.end(), s, s + n * kMixChannels); });
    ASSERT_TRUE(players.Play(id));
    // Pulls 0.1 s at 48 kHz in one go, without moving the game clock, so the capture lines up with
    // the decoder's first 4800 frames.
    audio.output.Pull(4800);
    ASSERT_EQ(mixed.size(), expected.size());
    // Noise substitution in AAC differs by noise-level amounts between decoder runs.
    for (size_t i = 0; i < mixed.size(); ++i) ASSERT_NEAR(mixed[i], std::clamp(expected[i], -1.0f, 1.0f), 2e-3f) << i;
}

TEST_F(MusicPlayersTest, PauseHoldsThePositionAndPlayContinues) {
    const int id = LoadReady(TestLine(1));
    const double duration = players.Duration(id) / 1000.0;
    int completions = 0;
    double at = -1;
    ASSERT_TRUE(players.Play(id, [&](int) { ++completions; at = audio.time; }));
    audio.StepFor(1.0);
    ASSERT_TRUE(players.Pause(id));
    EXPECT_FALSE(players.IsPlaying(id));
    const int64_t pausedAt = players.Position(id);
    EXPECT_NEAR(pausedAt, 1000, 20);
    // Waits longer than the whole clip, so a pause that let the audio run on would show up as a
    // completion or a moved position.
    audio.StepFor(2.0 + duration);
    EXPECT_EQ(players.Position(id), pausedAt);
    EXPECT_EQ(completions, 0);

    const double resumedAt = audio.time;
    ASSERT_TRUE(players.Play(id, [&](int) { ++completions; at = audio.time; }));
    audio.StepUntil([&] { return completions > 0; }, 10.0);
    ASSERT_EQ(completions, 1);
    // Only the rest of the clip should play: 3 s paused at 1000 ms leaves 2 s. Starting over would
    // overshoot by about a second, far more than the two-frame margin.
    EXPECT_NEAR(at - resumedAt, duration - pausedAt / 1000.0, 2 * SteppedAudio::kFrame);
}

TEST_F(MusicPlayersTest, SeekMovesThePlayPosition) {
    const int id = LoadReady(TestLine(2));
    const double duration = players.Duration(id) / 1000.0;
    // Seeking works before the first Play, and PlayToCompletion then starts from the new position,
    // not from zero.
    ASSERT_TRUE(players.Seek(id, 1500));
    EXPECT_EQ(players.Position(id), 1500);
    const double start = audio.time;
    const double at = PlayToCompletion(id);
    EXPECT_NEAR(at - start, duration - 1.5, SteppedAudio::kFrame);
    // A seek past the end is held at the end; the next play completes at once.
    ASSERT_TRUE(players.Seek(id, 999999));
    EXPECT_EQ(players.Position(id), players.Duration(id));
}

TEST_F(MusicPlayersTest, PlayAfterCompletionStartsAgainFromTheBeginning) {
    const int id = LoadReady(TestLine(4));
    const double duration = players.Duration(id) / 1000.0;
    // The first run only brings the player to its end. If the second Play carried on from there,
    // it would complete almost at once instead of after the full duration.
    ASSERT_GE(PlayToCompletion(id), 0);
    const double start = audio.time;
    const double at = PlayToCompletion(id);
    EXPECT_NEAR(at - start, duration, SteppedAudio::kFrame);
}

TEST_F(MusicPlayersTest, ReleasedPlayerIsSilentAndItsCompletionIsDropped) {
    const int id = LoadReady(TestLine(1));
    int completions = 0;
    ASSERT_TRUE(players.Play(id, [&](int) { ++completions; }));
    audio.StepFor(0.5);
    players.Release(id);
    // Nothing is mixed between Release and this check, so Release itself has to take the voice out
    // of the mixer.
    EXPECT_EQ(audio.mixer.VoiceCount(), 0u);
    EXPECT_FALSE(players.Play(id));
    EXPECT_EQ(players.Duration(id), -1);
    audio.StepFor(5.0);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(players.Count(), 0u);
}

TEST_F(MusicPlayersTest, CompletionPostedBeforeReleaseIsDropped) {
    const int id = LoadReady(TestLine(1));
    int completions = 0;
    ASSERT_TRUE(players.Play(id, [&](int) { ++completions; }));
    // Milliseconds times 48 gives frames at 48 kHz, and 4800 more carry the pull past the end: a
    // 2000 ms clip pulls 96000 + 4800 frames.
    audio.output.Pull(players.Duration(id) * 48 + 4800);  // finished; completion queued, not delivered
    ASSERT_EQ(audio.queue.Pending(), 1u);
    // The voice has already finished, so taking it out of the mixer is not enough here; the queued
    // completion has to be dropped when it is delivered.
    players.Release(id);
    audio.queue.Drain(nullptr);
    EXPECT_EQ(completions, 0);
}

TEST_F(MusicPlayersTest, BadFilesFailTheirLoadWithALogLine) {
    TempFolder folder;
    struct Case {
        const char* name;
        std::filesystem::path file;
    } cases[] = {
        {"missing", folder.Path() / "missing.m4a"},
        {"empty", folder.Write("empty.m4a", "")},
        {"not audio", folder.Write("text.m4a", "Hello, this is a text file pretending to be audio.\n")},
        {"truncated", folder.WriteTruncated("cut.m4a", TestLine(6), 0.6)},
        {"truncated header", folder.WriteTruncated("cut-head.m4a", TestLine(6), 0.01)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        std::vector<std::pair<int, bool>> loaded;
        const int id = players.LoadFile(c.file, [&](int i, bool ok) { loaded.emplace_back(i, ok); });
        // A file that cannot be loaded still gets a valid id; the failure shows in the callback's
        // false and in the log line.
        ASSERT_GT(id, 0);
        // Asked straight after LoadFile, so Play has to give the failed answer without the queue
        // having been drained.
        EXPECT_FALSE(players.Play(id, [](int) { ADD_FAILURE() << "completion of a failed load"; }));
        EXPECT_FALSE(players.IsLoaded(id));
        EXPECT_EQ(players.Duration(id), -1);
        EXPECT_FALSE(players.Seek(id, 0));
        EXPECT_FALSE(players.Pause(id));
        audio.StepFor(0.1);
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0], std::make_pair(id, false));
        EXPECT_TRUE(log.Contains("Audio load failed: " + c.file.string())) << c.file;
        players.Release(id);
    }
}

TEST_F(MusicPlayersTest, PathsLeavingTheirFolderAreRefused) {
    TempFolder folder;
    DataFolder::SetPath(folder.Path());
    // With this copy in place "./line.m4a" names a real file, so its refusal comes from the form
    // of the path and not from a missing file.
    std::filesystem::copy_file(TestLine(1), folder.Path() / "line.m4a");
    // Some of these would end up inside the folder, such as "Audio/DLC/../../x.m4a" with two
    // levels down and two up; they are refused all the same.
    for (const char* path : {"../line.m4a", "Audio/DLC/../../x.m4a", "/etc/passwd", "a//b.m4a", "./line.m4a"}) {
        SCOPED_TRACE(path);
        LogCapture log;
        // A refused path gets 0 and no player, unlike a missing file, which gets an id whose load
        // then fails.
        EXPECT_EQ(players.Load(path, AudioLocation::Persistent), 0);
        EXPECT_TRUE(log.Contains(std::string("Refused audio path that leaves its folder: ") + path));
    }
    const int id = players.Load("line.m4a", AudioLocation::Persistent);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(players.IsLoaded(id));
}

TEST_F(MusicPlayersTest, PlayRightAfterLoadWaitsForTheLoad) {
    const int id = players.LoadFile(TestLine(7));
    // No WaitForLoads: the answer must still be definite.
    EXPECT_GT(players.Duration(id), 1000);
    EXPECT_TRUE(players.Play(id));
    // One step mixes 800 frames, about 16.7 ms, enough for the millisecond position to leave zero.
    audio.Step();
    EXPECT_GT(players.Position(id), 0);
}

}  // namespace
}  // namespace Vell::Engine
