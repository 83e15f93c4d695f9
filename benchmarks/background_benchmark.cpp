// The background filters on a 1280 x 720 frame beside one bare full-frame copy pass of the same
// size, timed alternately in the same loop so both see the same machine state: the background
// image (the bundled hills, centre-filled), the blur and the mosaic. The frame comes with its
// person alpha already in it (a disc), so the figures are the background filter's own; the
// segmentation that writes that alpha in a real chain is timed apart, on the same frame, when the
// landscape segmentation model is present.
//
// Args: the filter type (4013 image, 4015 blur, 4014 mosaic) and the intensity. Counters:
// filter_ms (the filter's render), copy_ms, ratio = filter / copy, cpu_ratio the same in
// processor time, and segment_ms (the segmentation filter's render with its model forward;
// absent without the model). Aim for the blur: ratio <= 4.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "EffectsManager.h"
#include "core/FilterManager.h"
#include "core/LumoContext.h"
#include "core/LumoEngine.h"
#include "core/LumoService.h"
#include "filters/segment_filter/BackgroundFilter.h"
#include "support/FaceTestSupport.h"
#include "support/GLTestSupport.h"
#include "support/SegmentTestSupport.h"

namespace {

using lumobench::Clock;
using lumobench::msSince;

constexpr int kWidth = 1280, kHeight = 720;

// The portrait stretched over the frame, opaque inside a disc around her and clear outside.
lumotest::Image frameWithPerson() {
    const lumotest::Image portrait = lumotest::loadPng(lumotest::astronautImagePath());
    lumotest::Image image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            lumotest::Rgba c = portrait.at(x * portrait.width / kWidth, y * portrait.height / kHeight);
            c.a = (x - 640) * (x - 640) + (y - 400) * (y - 400) < 300 * 300 ? 255 : 0;
            image.set(x, y, c);
        }
    return image;
}

// Milliseconds of one render of `filter` on the render thread, finished; `cpuMs` gains the
// processor time it took.
double timeRender(lumo::LumoContext& context, lumo::filter::Filter& filter, lumo::filter::RenderParams& params,
                  double* cpuMs = nullptr) {
    double ms = 0;
    const double cpu = lumobench::processCpuMs();
    context.runOnThread([&] {
        ++params.seq;
        const auto start = Clock::now();
        filter.render(&params);
        glFinish();
        ms = msSince(start);
    });
    if (cpuMs) *cpuMs += lumobench::processCpuMs() - cpu;
    return ms;
}

void BM_BackgroundBesideCopy(benchmark::State& state) {
    const auto type = static_cast<lumo::FilterType>(state.range(0));
    EffectsManager::getInstance();  // the file reader for the background image (before the bench's log sink)
    lumobench::GLBench bench;
    if (!bench.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    std::string why;
    const std::vector<lumo::ModelSetting> models = lumotest::realModelSettings("SegmentationLandscape", 1, &why);
    lumo::getService()->setSettings(lumotest::segmentSettings(models));
    const GLuint input = lumotest::uploadTexture(frameWithPerson());
    lumobench::CopyPass copy(input, kWidth, kHeight);
    {
        lumo::LumoEngine engine;
        engine.init(kWidth, kHeight);
        std::shared_ptr<lumo::LumoContext> context = engine.getContext();
        std::vector<lumo::IFilterRef*> refs;
        auto make = [&](lumo::FilterType made) {
            lumo::IFilterRef* ref = nullptr;
            engine.createFilter(made, &ref, nullptr);
            refs.push_back(ref);
            return engine.getFilterManager()->findByType(made);
        };
        std::shared_ptr<lumo::filter::Filter> filter = make(type);
        std::shared_ptr<lumo::filter::Filter> segment = models.empty() ? nullptr : make(lumo::FilterType_Segment);
        if (!filter) {
            state.SkipWithError("background filter did not start");
        } else {
            filter->setIntensity(static_cast<int>(state.range(1)));
            if (auto* image = dynamic_cast<lumo::filter::BackgroundFilter*>(filter.get())) {
                context->runOnThread([&] { image->setBackgroundPath(QUON_BENCH_DATA_DIR "/backgrounds/hills.png"); });
            }
            GLuint work = 0;
            context->runOnThread(
                [&] { work = create2DTexture(nullptr, engine.getInnerWidth(), engine.getInnerHeight(), GL_RGBA); });
            lumo::filter::RenderParams params;
            params.input = std::make_shared<lumo::LumoTexture>(static_cast<int>(input), kWidth, kHeight, 0);
            params.origin = params.input;
            params.output = std::make_shared<lumo::LumoTexture>(static_cast<int>(work), engine.getInnerWidth(),
                                                                engine.getInnerHeight(), 0);
            for (int i = 0; i < 3; ++i) timeRender(*context, *filter, params);
            double filterMs = 0, copyMs = 0, segmentMs = 0, filterCpu = 0, copyCpu = 0;
            for (auto _ : state) {
                const double one = timeRender(*context, *filter, params, &filterCpu);
                filterMs += one;
                const double cpu = lumobench::processCpuMs();
                copyMs += copy.timeMs();
                copyCpu += lumobench::processCpuMs() - cpu;
                if (segment) segmentMs += timeRender(*context, *segment, params);
                state.SetIterationTime(one / 1000.0);
            }
            const double n = static_cast<double>(state.iterations());
            state.counters["filter_ms"] = filterMs / n;
            state.counters["copy_ms"] = copyMs / n;
            state.counters["ratio"] = filterMs / copyMs;
            state.counters["cpu_ratio"] = filterCpu / copyCpu;
            if (segment) state.counters["segment_ms"] = segmentMs / n;
            context->runOnThread([&] { ::deleteTexture(static_cast<int>(work)); });
        }
        filter.reset();
        segment.reset();
        for (lumo::IFilterRef* ref : refs) {
            engine.deleteFilter(ref);
            delete ref;
        }
        context.reset();
        engine.destroy();
    }
    lumotest::deleteTexture(input);
    lumo::getService()->setSettings(lumo::LumoServiceSettings());
}

BENCHMARK(BM_BackgroundBesideCopy)
    ->Args({lumo::FilterType_Background, 100})
    ->Args({lumo::FilterType_BackgroundBlur, 0})
    ->Args({lumo::FilterType_BackgroundBlur, 50})
    ->Args({lumo::FilterType_BackgroundBlur, 100})
    ->Args({lumo::FilterType_BackgroundMosaic, 50})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
