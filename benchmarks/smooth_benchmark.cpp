// Skin smoothing at 1280 x 720 over a published face, both variants: one engine frame with the
// effect, the same engine frame without it and one bare full-frame copy pass, timed alternately in
// the same loop.
//
// Counters (per iteration): frame_ms (median) and frame_max_ms with the effect, plain_ms (median)
// without it, copy_ms (median); ratio = frame / copy and effect_copies = (frame - plain) / copy,
// what the effect adds in full-frame copies. The guided variant reads a quarter-size frame back
// every fifth frame with a face: that shows in the maximum, not in the median.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <vector>

#include "BenchSupport.h"
#include "core/LumoEngine.h"
#include "filters/FilterRef.h"
#include "support/GLTestSupport.h"
#include "support/PublishedFace.h"

namespace {

using lumobench::Clock;
using lumobench::msSince;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// range(0): 0 the guided variant, 1 the bilateral one (performance on).
void BM_SmoothBesideCopy(benchmark::State& state) {
    const int width = 1280, height = 720;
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
    lumo::IFilterRef* smooth = nullptr;
    effect.createFilter(lumo::FilterType_BeautyFace, &smooth, nullptr);
    if (smooth) smooth->setIntensity(80);
    lumo::LumoEngine plain;
    plain.init(width, height);

    lumo::LumoTexture frame(static_cast<int>(input), width, height, 0);
    for (int i = 0; i < 5; ++i) {  // warm the pools and the programs
        effect.render(&frame);
        plain.render(&frame);
    }
    std::vector<double> effectMs, plainMs, copyMs;
    for (auto _ : state) {
        auto start = Clock::now();
        effect.render(&frame);
        effectMs.push_back(msSince(start));
        start = Clock::now();
        plain.render(&frame);
        plainMs.push_back(msSince(start));
        copyMs.push_back(copy.timeMs());
        state.SetIterationTime(effectMs.back() / 1000.0);
    }
    const double effectMedian = median(effectMs), plainMedian = median(plainMs), copyMedian = median(copyMs);
    state.counters["frame_ms"] = effectMedian;
    state.counters["frame_max_ms"] = *std::max_element(effectMs.begin(), effectMs.end());
    state.counters["plain_ms"] = plainMedian;
    state.counters["copy_ms"] = copyMedian;
    state.counters["ratio"] = effectMedian / copyMedian;
    state.counters["effect_copies"] = (effectMedian - plainMedian) / copyMedian;

    delete smooth;
    effect.unInit();
    plain.unInit();
    lumotest::deleteTexture(input);
}

BENCHMARK(BM_SmoothBesideCopy)->ArgName("bilateral")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
