// Sharpening (one 3x3 convolution pass over the frame) and eye brightening over a published face
// (a quarter-size mask, a half-size feather and one pass whose 25 taps run only inside the mask)
// at 1280 x 720, each intensity 100: an engine frame with the effect, the same frame without it and
// a bare copy, timed alternately (lumobench::timeBesideCopy).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "support/GoldenImage.h"
#include "support/PublishedFace.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// range(0): 0 sharpening, 1 eye brightening.
void BM_SharpenOrEyesBesideCopy(benchmark::State& state) {
    const bool eyes = state.range(0) == 1;
    lumobench::GLBench bench;
    if (!bench.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    lumotest::ScopedPublishedFace face(
        lumotest::canonicalFace(kWidth, kHeight, kWidth * 0.4f, kHeight * 0.2f, kWidth * 0.6f, kHeight * 0.75f));
    GLuint input = lumotest::uploadTexture(lumotest::quadrantPattern(kWidth, kHeight));
    {
        lumobench::CopyPass copy(input, kWidth, kHeight);
        lumotest::EffectHarness effect(kWidth, kHeight), plain(kWidth, kHeight);
        if (auto* ref = effect.createFilter(eyes ? lumo::FilterType_BrightEye : lumo::FilterType_Sharpen)) {
            ref->setIntensity(100);
        }
        if (eyes) plain.createFilter(lumo::FilterType_FaceMesh);
        lumo::LumoTexture frame(static_cast<int>(input), kWidth, kHeight, 0);
        lumobench::timeBesideCopy(state, effect.engine(), plain.engine(), copy, frame);
    }
    lumotest::deleteTexture(input);
}

BENCHMARK(BM_SharpenOrEyesBesideCopy)->ArgName("eyes")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
