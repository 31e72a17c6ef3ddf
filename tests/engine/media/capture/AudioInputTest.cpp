/*
 * Tests audio sources that are read in periods bounded by Start and Stop, without real hardware.
 * One source is fed by hand or from WAV files, and its clips must land in the right period; the
 * other is a microphone whose device does not exist. ReadAll drains a source, and LogCapture
 * collects the error lines that failures should produce.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/log/Log.h"
#include "engine/media/capture/MicrophoneInput.h"
#include "engine/media/capture/QueuedAudioInput.h"
#include "engine/media/capture/WavFile.h"

namespace Vell::Engine::Media {
namespace {

std::vector<int16_t> ReadAll(IAudioInput& input) {
    std::vector<int16_t> all;
    // Kept small so that longer clips take several reads and partial ones are exercised too.
    int16_t buffer[3];
    // Zero ends the loop but means just that nothing is waiting now; a running period may still
    // deliver more.
    for (std::size_t n; (n = input.Read(buffer)) > 0;) all.insert(all.end(), buffer, buffer + n);
    return all;
}

struct LogCapture {
    std::vector<std::string> errors;
    // The callback holds this object's address, so a LogCapture must stay where it was made. As
    // the later member, the handle ends before errors is destroyed.
    Rx::Subscription observer = Log::AddObserver([this](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
};

TEST(QueuedAudioInput, ClipsBelongToThePeriodTheyArriveIn) {
    QueuedAudioInput input;
    input.Enqueue({1, 2});  // before any period: waits for the next one
    EXPECT_EQ(input.PendingSamples(), 2u);
    ASSERT_TRUE(input.Start());
    input.Enqueue({3, 4, 5, 6, 7});  // during the period: joins it
    EXPECT_FALSE(input.Exhausted());
    EXPECT_EQ(ReadAll(input), (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_FALSE(input.Exhausted()) << "a running period may still get more";
    input.Enqueue({8});
    input.Stop();
    // Arrives between periods, so it is held back: the read below gives 8 alone, and 9 appears
    // after the next Start.
    input.Enqueue({9});  // after the stop: the next period's
    EXPECT_FALSE(input.Exhausted()) << "said before the stop, still to be read";
    EXPECT_EQ(ReadAll(input), (std::vector<int16_t>{8}));
    EXPECT_TRUE(input.Exhausted());
    ASSERT_TRUE(input.Start());
    EXPECT_EQ(ReadAll(input), (std::vector<int16_t>{9}));
}

TEST(QueuedAudioInput, UnreadAudioDoesNotLeakIntoTheNextPeriod) {
    QueuedAudioInput input;
    input.Start();
    input.Enqueue({1, 2, 3});
    input.Stop();
    input.Start();
    // The unread samples belonged to the stopped period, and the new Start drops them.
    EXPECT_TRUE(ReadAll(input).empty());
}

TEST(QueuedAudioInput, WavFilesAreQueuedAndBadOnesLogged) {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string good = (dir / "vell-queued-good.wav").string();
    const std::string bad = (dir / "vell-queued-bad.wav").string();
    ASSERT_TRUE(WriteWavFile(good, std::vector<int16_t>{5, 6, 7}, 16000));
    std::ofstream(bad) << "not audio at all";
    QueuedAudioInput input;
    LogCapture log;
    EXPECT_TRUE(input.EnqueueWavFile(good));
    EXPECT_FALSE(input.EnqueueWavFile(bad));
    EXPECT_FALSE(input.EnqueueWavFile((dir / "vell-no-such-file.wav").string()));
    // The good file logs no error, so the two entries follow the order of the failing calls.
    ASSERT_EQ(log.errors.size(), 2u);
    EXPECT_NE(log.errors[0].find("vell-queued-bad.wav"), std::string::npos);
    EXPECT_NE(log.errors[1].find("vell-no-such-file.wav"), std::string::npos);
    input.Start();
    EXPECT_EQ(ReadAll(input), (std::vector<int16_t>{5, 6, 7}));
    std::filesystem::remove(good);
    std::filesystem::remove(bad);
}

TEST(MicrophoneInput, MissingCaptureDeviceIsLoggedAndSilent) {
    // The dummy driver offers no device by this name.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    LogCapture log;
    MicrophoneInput microphone("no such capture device");
    EXPECT_FALSE(microphone.Start());
    ASSERT_FALSE(log.errors.empty());
    EXPECT_NE(log.errors.back().find("no such capture device"), std::string::npos);
    int16_t buffer[16];
    // After a failed Start, reading gives no samples and stopping is allowed, so a caller needs no
    // special path.
    EXPECT_EQ(microphone.Read(buffer), 0u);
    microphone.Stop();
    EXPECT_TRUE(microphone.Exhausted());
}

}  // namespace
}  // namespace Vell::Engine::Media
