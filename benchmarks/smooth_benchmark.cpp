// Skin smoothing at 1280 x 720 over a published face, both variants, alone and with whitening:
// one engine frame with the effects, the same engine frame without them and one bare full-frame
// copy pass, timed alternately in the same loop.
//
// Counters (per iteration): frame_ms (median) and frame_max_ms with the effects, plain_ms
// (median) without them, copy_ms (median); ratio = frame / copy and effect_copies = (frame -
// plain) / copy, what the effects add in full-frame copies. The guided variant reads a
// quarter-size frame back every fifth frame with a face: that shows in the maximum, not in the
// median.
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

using lumobench::Clock;
using lumobench::msSince;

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
    for (int i = 0; i < 5; ++i) {  // warm the pools and the programs
        effect.render(&frame);
        plain.render(&frame);
    }
    lumobench::Samples effectMs, plainMs, copyMs;
    for (auto _ : state) {
        auto start = Clock::now();
        effect.render(&frame);
        effectMs.add(msSince(start));
        start = Clock::now();
        plain.render(&frame);
        plainMs.add(msSince(start));
        copyMs.add(copy.timeMs());
        state.SetIterationTime(effectMs.last() / 1000.0);
    }
    state.counters["frame_ms"] = effectMs.median();
    state.counters["frame_max_ms"] = effectMs.max();
    state.counters["plain_ms"] = plainMs.median();
    state.counters["copy_ms"] = copyMs.median();
    state.counters["ratio"] = effectMs.median() / copyMs.median();
    state.counters["effect_copies"] = (effectMs.median() - plainMs.median()) / copyMs.median();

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
