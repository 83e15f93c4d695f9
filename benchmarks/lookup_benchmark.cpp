// One colour filter (lookup table, type 4100) at 1280 x 720: an engine frame with it, the same
// engine frame without it and one bare full-frame copy pass, timed alternately in the same loop.
//
// Counters (lumobench::timeBesideCopy): effect_copies is what the filter adds in full-frame
// copies, one pass that reads the frame and two table texels per pixel.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchSupport.h"
#include "EffectsManager.h"
#include "core/LumoEngine.h"
#include "filters/lookup/LookupFilter.h"
#include "support/GLTestSupport.h"

namespace {

void BM_LookupBesideCopy(benchmark::State& state) {
    const int width = 1280, height = 720;
    EffectsManager::getInstance();  // the file reader for the table (before the bench's log sink)
    lumobench::GLBench bench;
    if (!bench.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    GLuint input = lumotest::uploadTexture(lumotest::quadrantPattern(width, height));
    lumobench::CopyPass copy(input, width, height);

    lumo::LumoEngine effect;
    effect.init(width, height);
    lumo::IFilterRef* ref = nullptr;
    effect.createFilter(lumo::FilterType_Lookup, &ref, nullptr);
    auto* lookup = dynamic_cast<lumo::ILookupFilterRef*>(ref);
    if (!lookup) {
        state.SkipWithError("no lookup filter");
        return;
    }
    lookup->setIntensity(80);
    lookup->setLookupTable(QUON_BENCH_DATA_DIR "/filters/warm");
    lumo::LumoEngine plain;
    plain.init(width, height);

    lumo::LumoTexture frame(static_cast<int>(input), width, height, 0);
    lumobench::timeBesideCopy(state, effect, plain, copy, frame);

    delete ref;
    effect.unInit();
    plain.unInit();
    lumotest::deleteTexture(input);
}

BENCHMARK(BM_LookupBesideCopy)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
