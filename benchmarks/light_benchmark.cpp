// The light effect: one engine frame with the light effect over a published face, beside the same
// engine frame without it and one bare full-frame copy pass, timed alternately in the same loop.
//
// Counters: light_ms, plain_ms and copy_ms per iteration; ratio = light / copy, and
// effect_copies = (light - plain) / copy, what the effect adds to a frame in full-frame copies
// (it is one copy of the frame and the face mesh drawn over it).
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>


#include "BenchSupport.h"
#include "core/LumoEngine.h"
#include "filters/FilterRef.h"
#include "support/GLTestSupport.h"
#include "support/PublishedFace.h"

namespace {

using lumobench::Clock;
using lumobench::msSince;

void BM_LightBesideCopy(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    lumobench::GLBench bench;
    if (!bench.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    // The canonical face over the middle of the frame.
    lumotest::ScopedPublishedFace face(lumotest::canonicalFace(width, height, width * 0.35f, height * 0.2f,
                                                               width * 0.65f, height * 0.7f));
    GLuint input = lumotest::uploadTexture(lumotest::quadrantPattern(width, height));
    lumobench::CopyPass copy(input, width, height);

    lumo::LumoEngine light;
    light.init(width, height);
    lumo::IFilterRef* refs[3] = {};
    light.createFilter(lumo::FilterType_FaceMesh, &refs[0], nullptr);
    light.createFilter(lumo::FilterType_MogicLight, &refs[1], nullptr);
    lumo::LumoEngine plain;
    plain.init(width, height);
    plain.createFilter(lumo::FilterType_FaceMesh, &refs[2], nullptr);

    lumo::LumoTexture frame(static_cast<int>(input), width, height, 0);
    for (int i = 0; i < 3; ++i) {  // warm the pools and the programs
        light.render(&frame);
        plain.render(&frame);
    }

    double lightMs = 0, plainMs = 0, copyMs = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        light.render(&frame);
        const double oneLight = msSince(start);

        start = Clock::now();
        plain.render(&frame);
        plainMs += msSince(start);

        copyMs += copy.timeMs();

        lightMs += oneLight;
        state.SetIterationTime(oneLight / 1000.0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["light_ms"] = lightMs / n;
    state.counters["plain_ms"] = plainMs / n;
    state.counters["copy_ms"] = copyMs / n;
    state.counters["ratio"] = lightMs / copyMs;
    state.counters["effect_copies"] = (lightMs - plainMs) / copyMs;

    for (lumo::IFilterRef* ref : refs) delete ref;
    light.unInit();
    plain.unInit();
    lumotest::deleteTexture(input);
}

BENCHMARK(BM_LightBesideCopy)
    ->Args({640, 480})
    ->Args({1280, 720})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
