// The chroma key filter on a 1280 x 720 green-screen frame beside one bare full-frame copy pass
// of the same size, timed alternately in the same loop so both see the same machine state.
//
// Arg: the border size setting (10 = the default window of one texel, 100 = ten texels).
// Counters: key_ms (the filter's render), copy_ms and ratio = key / copy. Aim at the default
// border: <= 4.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <memory>

#include "BenchSupport.h"
#include "core/FilterManager.h"
#include "core/LumoContext.h"
#include "core/LumoEngine.h"
#include "filters/chroma_key/ChromaKeyFilter.h"
#include "support/GLTestSupport.h"

namespace {

using lumobench::Clock;
using lumobench::msSince;

constexpr int kWidth = 1280, kHeight = 720;

// The copy runs on the calling thread's context and the filter on the engine's render thread. Each
// timing ends in glFinish, so the two figures cover finished drawing and can be divided.
void BM_ChromaKeyBesideCopy(benchmark::State& state) {
    lumobench::GLBench bench;
    if (!bench.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    lumotest::Image image(kWidth, kHeight);
    // An orange disc on pure green, centred at (640, 360). The test is strict: x = 839 on the
    // middle row gives 199 * 199 = 39601 < 40000 and is orange, while x = 840 gives exactly 40000
    // and is green.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.set(x, y, (x - 640) * (x - 640) + (y - 360) * (y - 360) < 200 * 200 ? lumotest::Rgba{220, 90, 60, 255}
                                                                                  : lumotest::Rgba{0, 255, 0, 255});
    const GLuint input = lumotest::uploadTexture(image);
    lumobench::CopyPass copy(input, kWidth, kHeight);
    {
        lumo::LumoEngine engine;
        engine.init(kWidth, kHeight);
        lumo::IFilterRef* ref = nullptr;
        engine.createFilter(lumo::FilterType_ChromaKey, &ref, nullptr);
        // A null ref casts to null, so a failed creation ends in the skip branch, which still runs
        // the clean-up below.
        auto* key = dynamic_cast<lumo::IChromaKeyFilterRef*>(ref);
        std::shared_ptr<lumo::filter::Filter> filter =
            engine.getFilterManager()->findByType(lumo::FilterType_ChromaKey);
        std::shared_ptr<lumo::LumoContext> context = engine.getContext();
        if (!key || !filter) {
            state.SkipWithError("chroma key filter did not start");
        } else {
            key->setBorderSize(static_cast<int>(state.range(0)));
            GLuint work = 0;
            // Made and later deleted on the render thread, where the engine's context is current.
            // The handle is read just below, so this relies on runOnThread returning only after
            // the lambda has run.
            context->runOnThread([&] { work = create2DTexture(nullptr, kWidth, kHeight, GL_RGBA); });
            lumo::filter::RenderParams params;
            params.input = std::make_shared<lumo::LumoTexture>(static_cast<int>(input), kWidth, kHeight, 0);
            params.output = std::make_shared<lumo::LumoTexture>(static_cast<int>(work), kWidth, kHeight, 0);
            auto oneKey = [&] {
                double ms = 0;
                context->runOnThread([&] {
                    ++params.seq;
                    const auto start = Clock::now();
                    filter->render(&params);
                    // Without this the time would cover little more than submitting the commands.
                    glFinish();
                    ms = msSince(start);
                });
                return ms;
            };
            // Untimed renders keep first-use costs out of the mean.
            for (int i = 0; i < 3; ++i) oneKey();
            double keyMs = 0, copyMs = 0;
            for (auto _ : state) {
                const double one = oneKey();
                keyMs += one;
                copyMs += copy.timeMs();
                // Manual time is in seconds: 5 ms is passed as 0.005. The copy runs in the loop
                // but stays out of the reported time.
                state.SetIterationTime(one / 1000.0);
            }
            const double n = static_cast<double>(state.iterations());
            state.counters["key_ms"] = keyMs / n;
            state.counters["copy_ms"] = copyMs / n;
            // Both totals cover the same iterations, so this equals the ratio of the means.
            state.counters["ratio"] = keyMs / copyMs;
            context->runOnThread([&] { ::deleteTexture(static_cast<int>(work)); });
        }
        // The local shared pointers go first, so they don't keep the filter or context alive past
        // the engine's teardown.
        filter.reset();
        context.reset();
        engine.deleteFilter(ref);
        delete ref;
        engine.destroy();
    }
    lumotest::deleteTexture(input);
}

BENCHMARK(BM_ChromaKeyBesideCopy)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
