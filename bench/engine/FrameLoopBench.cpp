// Steps a frame loop with 1,000 updating objects and 1,000 waiting frame
// tasks and prints the mean time per frame.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/core/World.h"

using namespace Vell::Engine;

namespace {

// A delta of 1/60 s adds 1.5 to angle, which is never wrapped.
struct Spinner : Component {
    float angle = 0;
    void Update() override { angle += static_cast<float>(GetWorld().Clock().DeltaTime()) * 90.0f; }
};

// seed % 7 gives seven wait lengths from 0.25 s to 0.55 s, so the wake-ups fall on different
// frames. The loop has no exit, so no task finishes while frames are being timed.
Task Pulse(int seed) {
    for (;;) {
        co_await WaitForSeconds{0.25 + (seed % 7) * 0.05};
        co_await NextFrame{};
    }
}

void BM_FrameLoop(benchmark::State& state) {
    World world;
    std::vector<Spinner*> spinners;
    for (int i = 0; i < 1000; ++i) {
        // Called for every i, so ten calls in a row pass the same name: 10 to 19 all pass Group1.
        GameObject& parent = world.CreateObject("Group" + std::to_string(i / 10));
        spinners.push_back(&parent.CreateChild("Object" + std::to_string(i)).AddComponent<Spinner>());
    }
    for (int i = 0; i < 1000; ++i) spinners[static_cast<size_t>(i)]->StartTask(Pulse(i));
    for (auto _ : state) world.Step(1.0 / 60.0);
    state.counters["tasks"] = static_cast<double>(world.Tasks().RunningCount());
}
BENCHMARK(BM_FrameLoop)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

class Collect : public benchmark::ConsoleReporter {
public:
    double meanMicroseconds = 0;
    void ReportRuns(const std::vector<Run>& runs) override {
        // The last run's value is kept. It is in the unit set at registration, so the printed "us"
        // depends on kMicrosecond staying there.
        for (const Run& run : runs) meanMicroseconds = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("frame_time_us %.2f us\n", reporter.meanMicroseconds);
    return 0;
}
