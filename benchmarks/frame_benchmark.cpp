// One frame through the engine with no effect enabled, beside one bare full-frame copy pass of
// the same size, timed alternately in the same loop so both see the same machine state.
//
// Counters: frame_ms and copy_ms per iteration, and ratio = frame / copy. The frame is at least
// two full-frame passes (the convert filter's copy, which the one-frame delay needs, and the
// transform filter's draw into the caller's texture), so passes_ratio = frame / (2 x copy) is
// the share of what the frame costs beyond its draws.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <chrono>
#include <cstdlib>

#include "BenchSupport.h"
#include "core/Log.h"
#include "core/LumoEngine.h"
#include "core/LumoService.h"
#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"
#include "support/GLTestSupport.h"

namespace {

using lumobench::Clock;
using lumobench::DroppingLog;
using lumobench::msSince;

void BM_FrameBesideCopy(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    setenv("EGL_PLATFORM", "surfaceless", 0);
    DroppingLog sink;
    lumo::getService()->setLog(&sink);
    {
        lumotest::HostContext host;
        if (!host.ok()) {
            state.SkipWithError("no GL context");
            lumo::getService()->setLog(nullptr);
            return;
        }
        GLuint input = lumotest::uploadTexture(lumotest::quadrantPattern(width, height));
        GLuint copyTarget = create2DTexture(nullptr, width, height, GL_RGBA);
        int fbo = genFramebuffer();
        auto copyProgram = makeProgram<FullDrawProgram>();

        lumo::LumoEngine engine;
        engine.init(width, height);
        lumo::LumoTexture frame(static_cast<int>(input), width, height, 0);
        lumo::LumoTexture copySource(static_cast<int>(input), width, height, 0);
        for (int i = 0; i < 3; ++i) engine.render(&frame);  // warm the pool and the programs

        double frameMs = 0, copyMs = 0;
        for (auto _ : state) {
            auto start = Clock::now();
            engine.render(&frame);
            double oneFrame = msSince(start);

            start = Clock::now();
            bind_fbo(copyTarget, static_cast<GLuint>(fbo));
            FullDrawProgram::drawTexture(copyProgram.get(), &copySource, true);
            glFinish();
            double oneCopy = msSince(start);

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
        copyProgram.reset();
        deleteFramebuffer(&fbo);
        ::deleteTexture(static_cast<int>(copyTarget));
        lumotest::deleteTexture(input);
    }
    lumo::getService()->setLog(nullptr);
}

BENCHMARK(BM_FrameBesideCopy)
    ->Args({640, 480})
    ->Args({1280, 720})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
