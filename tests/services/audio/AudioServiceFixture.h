#pragma once
// A world with the event bus, the audio system on the virtual output (driven
// by the frame loop) and an AudioController on "Game Controller", stepped at
// 1/60 s. The built-in resources root is the build's test audio folder
// (Audio/Dialogue/TestLineNN, Audio/SFX), the persistent folder a temp folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../../engine/media/playback/AudioTestSupport.h"
#include "engine/core/World.h"
#include "engine/media/playback/AudioSystem.h"
#include "engine/media/playback/VirtualAudioOutput.h"
#include "engine/storage/Resources.h"
#include "services/audio/AudioController.h"
#include "services/audio/AudioEngineNative.h"
#include "services/events/AudioEvents.h"
#include "services/events/EventController.h"

namespace Vell::Controllers::Testing {

using Engine::Testing::LogCapture;

class AudioServiceTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    LogCapture log;  // first: sees the engine's start-up lines
    Engine::Testing::TempFolder dataFolder;
    Engine::World world;
    Events::EventController bus;
    Engine::AudioSystem audio{world.Messages(), true};
    AudioController* controller = nullptr;
    std::vector<double> finishedAt;  // game time of each AudioFinishedPlayingEvent
    Engine::Rx::Subscription advance;  // after audio: ends before it

    void SetUp() override {
        Engine::Resources::SetRoot(Engine::Testing::AudioTestRoot());
        Engine::DataFolder::SetPath(dataFolder.Path());
        ASSERT_TRUE(bus.Register(world));
        advance = world.AddSystem(Engine::FramePhase::Input, [this] { audio.Advance(world.Clock().UnscaledDeltaTime()); });
        bus.Subscribe(Events::EventDelegate<Events::AudioFinishedPlayingEvent>(
            this, "OnFinished", [this](Events::AudioFinishedPlayingEvent&) { finishedAt.push_back(Now()); }));
        MakeController(AudioEngineKind::Native);
    }

    void TearDown() override { Engine::Resources::SetRoot({}); }

    void MakeController(AudioEngineKind kind) {
        controller = &world.CreateObject("Game Controller")
                          .AddComponent<AudioController>(kind, AudioServices{&bus, &audio});
        world.Step(kFrame);  // Start
    }

    AudioEngineNative& Engine() {
        auto* engine = dynamic_cast<AudioEngineNative*>(controller->AudioEngine());
        EXPECT_NE(engine, nullptr);
        return *engine;
    }
    Engine::VirtualAudioOutput& Output() { return dynamic_cast<Engine::VirtualAudioOutput&>(audio.Output()); }

    double Now() { return world.Clock().Time(); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(kFrame);
    }
    void StepFor(double seconds) { Step(static_cast<int>(seconds / kFrame + 0.5)); }
    // Steps until `count` finished events have arrived (limit in seconds); true when they did.
    bool StepUntilFinished(size_t count, double limit = 10.0) {
        for (double t = 0; finishedAt.size() < count && t < limit; t += kFrame) Step();
        return finishedAt.size() >= count;
    }

    float Play(const std::string& name) {
        Events::PlayAudioEvent e(name);
        bus.Publish(e);
        return e.AudioLength();
    }
    void Preload(const std::string& name) { bus.Publish(Events::PreloadAudioEvent(name)); }
    // Loads finish on the loader thread; this waits for them (no game time passes).
    void WaitForLoads() { audio.Players().WaitForLoads(); }

    // Player ids of the loaded dialogue players, by path.
    std::vector<std::string> LoadedPaths() {
        std::vector<std::string> paths;
        for (const auto& [id, path] : Engine().PreloadedFiles()) paths.push_back(path);
        return paths;
    }
    std::vector<std::string> QueuedPaths() {
        return {Engine().AudioFiles().begin(), Engine().AudioFiles().end()};
    }
    int IdOf(const std::string& path) {
        for (const auto& [id, p] : Engine().PreloadedFiles()) {
            if (p == path) return id;
        }
        return 0;
    }
};

inline std::string Line(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "TestLine%02d", n);
    return name;
}
inline std::string DialoguePath(int n) { return "Audio/Dialogue/" + Line(n); }

}  // namespace Vell::Controllers::Testing
