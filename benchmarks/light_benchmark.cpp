// The light effect over a published face (the canonical mesh over the middle of the frame): an
// engine frame with it, the same frame without it and a bare copy, timed alternately
// (lumobench::timeBesideCopy). The effect is one copy of the frame and the face mesh drawn over it.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "support/GoldenImage.h"
#include "support/PublishedFace.h"

namespace {

void BM_LightBesideCopy(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    lumobench::GLBench bench;
    if (!bench.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    lumotest::ScopedPublishedFace face(lumotest::canonicalFace(width, height, width * 0.35f, height * 0.2f,
                                                               width * 0.65f, height * 0.7f));
    GLuint input = lumotest::uploadTexture(lumotest::quadrantPattern(width, height));
    {
        lumobench::CopyPass copy(input, width, height);
        lumotest::EffectHarness effect(width, height), plain(width, height);
        effect.createFilter(lumo::FilterType_FaceMesh);
        effect.createFilter(lumo::FilterType_MogicLight);
        plain.createFilter(lumo::FilterType_FaceMesh);
        lumo::LumoTexture frame(static_cast<int>(input), width, height, 0);
        lumobench::timeBesideCopy(state, effect.engine(), plain.engine(), copy, frame);
    }
    lumotest::deleteTexture(input);
}

BENCHMARK(BM_LightBesideCopy)
    ->Args({640, 480})
    ->Args({1280, 720})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
