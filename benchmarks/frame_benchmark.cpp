// One frame through the engine with no effect enabled, beside one bare full-frame copy pass of
// the same size, timed alternately in the same loop so both see the same machine state.
//
// Counters: frame_ms and copy_ms per iteration, and ratio = frame / copy. The frame is at least
// two full-frame passes (the convert filter's copy, which the one-frame delay needs, and the
// transform filter's draw into the caller's texture), so passes_ratio = frame / (2 x copy) is
// the share of what the frame costs beyond its draws.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include "BenchSupport.h"
#include "core/LumoEngine.h"
#include "support/GLTestSupport.h"

namespace {

using lumobench::Clock;
using lumobench::msSince;

void BM_FrameBesideCopy(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    lumobench::GLBench bench;
    if (!bench.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    GLuint input = lumotest::uploadTexture(lumotest::quadrantPattern(width, height));
    lumobench::CopyPass copy(input, width, height);

    lumo::LumoEngine engine;
    engine.init(width, height);
    lumo::LumoTexture frame(static_cast<int>(input), width, height, 0);
    for (int i = 0; i < 3; ++i) engine.render(&frame);  // warm the pool and the programs

    double frameMs = 0, copyMs = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        engine.render(&frame);
        double oneFrame = msSince(start);

        double oneCopy = copy.timeMs();

        frameMs += oneFrame;
        copyMs += oneCopy;
        state.SetIterationTime(oneFrame / 1000.0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = frameMs / n;
    state.counters["copy_ms"] = copyMs / n;
    state.counters["ratio"] = frameMs / copyMs;
    state.counters["passes_ratio"] = frameMs / (2.0 * copyMs);

    engine.unInit();
    lumotest::deleteTexture(input);
}

BENCHMARK(BM_FrameBesideCopy)
    ->Args({640, 480})
    ->Args({1280, 720})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
