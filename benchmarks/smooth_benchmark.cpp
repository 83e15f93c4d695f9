// Skin smoothing at 1280 x 720 over a published face, both variants, alone and with whitening:
// one engine frame with the effects, the same engine frame without them and one bare full-frame
// copy pass, timed alternately in the same loop.
//
// Counters (lumobench::timeBesideCopy): effect_copies is what the effects add in full-frame
// copies. The guided variant reads a quarter-size frame back every fifth frame with a face: that
// shows in frame_max_ms, not in the medians.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include "BenchSupport.h"
#include "EffectsManager.h"
#include "core/LumoEngine.h"
#include "filters/FilterRef.h"
#include "filters/lookup/LookupFilter.h"
#include "support/GLTestSupport.h"
#include "support/PublishedFace.h"

namespace {

// range(0): 0 the guided variant, 1 the bilateral one (performance on); range(1): 1 with
// whitening (the bundled table).
void BM_SmoothBesideCopy(benchmark::State& state) {
    const int width = 1280, height = 720;
    EffectsManager::getInstance();  // the file reader for the table (before the bench's log sink)
    lumobench::GLBench bench;
    if (!bench.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    lumo::LumoServiceSettings settings;
    settings.setPerformance(state.range(0) == 1);
    lumotest::ScopedServiceSettings scopedSettings(settings);
    lumotest::ScopedPublishedFace face(
        lumotest::canonicalFace(width, height, width * 0.4f, height * 0.2f, width * 0.6f, height * 0.75f));
    GLuint input = lumotest::uploadTexture(lumotest::quadrantPattern(width, height));
    lumobench::CopyPass copy(input, width, height);

    lumo::LumoEngine effect;
    effect.init(width, height);
    lumo::IFilterRef* refs[2] = {};
    effect.createFilter(lumo::FilterType_BeautyFace, &refs[0], nullptr);
    if (refs[0]) refs[0]->setIntensity(80);
    if (state.range(1) == 1) {
        effect.createFilter(lumo::FilterType_FaceWhitening, &refs[1], nullptr);
        if (auto* whiten = dynamic_cast<lumo::ILookupFilterRef*>(refs[1])) {
            whiten->setIntensity(60);
            whiten->setLookupTable(QUON_BENCH_DATA_DIR "/resources/whitening/whitening_lut.png");
        }
    }
    lumo::LumoEngine plain;
    plain.init(width, height);

    lumo::LumoTexture frame(static_cast<int>(input), width, height, 0);
    lumobench::timeBesideCopy(state, effect, plain, copy, frame);

    for (lumo::IFilterRef* ref : refs) delete ref;
    effect.unInit();
    plain.unInit();
    lumotest::deleteTexture(input);
}

BENCHMARK(BM_SmoothBesideCopy)
    ->ArgNames({"bilateral", "whiten"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
