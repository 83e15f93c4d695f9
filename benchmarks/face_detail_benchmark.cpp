// Sharpening (one 3x3 convolution pass over the frame), eye brightening (a quarter-size mask, a
// half-size feather and the 25-tap pass, each around the eyes alone, over a copy of the frame)
// and teeth whitening with the mouth open (a full-size mask, its feather, a two-pass blur and
// the table pass, each around the mouth alone, over a copy) at 1280 x 720, each intensity 100, on
// the portrait as a webcam shows her with the canonical mesh published over her face: an engine
// frame with the effect, the same frame without it and a bare copy, timed alternately
// (lumobench::timeBesideCopy). Aim for eyes and teeth: effect_copies <= 2.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "EffectsManager.h"
#include "filters/lookup/LookupFilter.h"
#include "support/GoldenImage.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

constexpr lumo::FilterType kEffects[] = {lumo::FilterType_Sharpen, lumo::FilterType_BrightEye,
                                         lumo::FilterType_TeethWhitening};

// range(0): 0 sharpening, 1 eye brightening, 2 teeth whitening.
void BM_SharpenEyesTeethBesideCopy(benchmark::State& state) {
    const lumo::FilterType type = kEffects[state.range(0)];
    EffectsManager::getInstance();  // the file reader for the teeth table (before the bench's log sink)
    lumobench::GLBench bench;
    if (!bench.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    lumotest::TestFace testFace = lumobench::webcamPortraitFace(kWidth, kHeight);
    lumotest::openMouth(&testFace, 20);
    lumotest::ScopedPublishedFace face(testFace);
    GLuint input = lumotest::uploadTexture(lumobench::webcamPortrait(kWidth, kHeight));
    {
        lumobench::CopyPass copy(input, kWidth, kHeight);
        lumotest::EffectHarness effect(kWidth, kHeight), plain(kWidth, kHeight);
        lumo::IFilterRef* ref = effect.createFilter(type);
        if (ref) ref->setIntensity(100);
        if (auto* teeth = dynamic_cast<lumo::ILookupFilterRef*>(ref)) {
            teeth->setLookupTable(QUON_BENCH_DATA_DIR "/resources/teeth_whitening/teeth_whitening_lut.png");
        }
        if (type != lumo::FilterType_Sharpen) plain.createFilter(lumo::FilterType_FaceMesh);
        lumo::LumoTexture frame(static_cast<int>(input), kWidth, kHeight, 0);
        lumobench::timeBesideCopy(state, effect.engine(), plain.engine(), copy, frame);
    }
    lumotest::deleteTexture(input);
}

BENCHMARK(BM_SharpenEyesTeethBesideCopy)
    ->ArgName("effect")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
