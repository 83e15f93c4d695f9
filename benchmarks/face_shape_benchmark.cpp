// The face-shape warp's pass with all five parts at 100 on a 1280 x 720 frame with a face, beside
// a bare full-frame copy of the same size, timed alternately in the same loop so both see the same
// machine state.
//
// The face is the canonical mesh over the middle of the frame, its oval the third argument tall
// (160 pixels: the sample portrait's proportion, a face at webcam distance; 360: a close-up
// filling half the frame's height) and three quarters as wide, its region half as large again
// (as the face mesh's crop is); it is published once in the data store and the warp filter
// renders on the benchmark's own GL context. Counters: warp_ms (the filter's render with
// glFinish), copy_ms and ratio = warp / copy. Aim: <= 3 (the per-pixel work of the parts runs
// only inside the face box). The work grows with the face box's area.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <memory>

#include "BenchSupport.h"
#include "core/LumoContext.h"
#include "filters/FilterFactory.h"
#include "filters/facial/FacialMicroAdjustFilter.h"
#include "support/GLTestSupport.h"
#include "support/PublishedFace.h"

namespace {

using lumobench::Clock;
using lumobench::msSince;

void BM_FaceShapeWarpBesideCopy(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const float faceHeight = static_cast<float>(state.range(2));
    const float faceWidth = faceHeight * 0.75f;
    lumobench::GLBench bench;
    if (!bench.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    auto context = std::make_shared<lumo::LumoContext>(nullptr, nullptr);
    context->init(width, height);
    const GLuint frame = lumotest::uploadTexture(lumotest::quadrantPattern(width, height));
    auto input = std::make_shared<lumo::LumoTexture>(static_cast<int>(frame), width, height, 0);
    auto output = std::make_shared<lumo::LumoTexture>(width, height);
    lumobench::CopyPass copy(frame, width, height);

    lumotest::TestFace face =
        lumotest::canonicalFace(width, height, 0.5f * (width - faceWidth), 0.5f * (height - faceHeight),
                                0.5f * (width + faceWidth), 0.5f * (height + faceHeight));
    face.landmarks.faces[0].region.width *= 1.5;
    face.landmarks.faces[0].region.height *= 1.5;
    constexpr int64_t kSeq = 1;
    lumotest::publishFace(*context, face, kSeq, width, height);

    auto warp = std::dynamic_pointer_cast<lumo::filter::FacialMicroAdjustFilter>(
        lumo::FilterFactory::create(context, lumo::FilterType_FacialMicroAdjust));
    warp->create(nullptr);
    warp->init(width, height, nullptr);
    for (int part = 0; part < lumo::FacialIndex_Total; ++part) {
        warp->setEffectIntensity(static_cast<lumo::FacialIndex>(part), 100);
    }
    lumo::filter::RenderParams params{kSeq, input, output, input};
    for (int i = 0; i < 3; ++i) warp->render(&params);  // warm the program
    glFinish();

    double warpMs = 0, copyMs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        warp->render(&params);
        glFinish();
        const double oneWarp = msSince(start);
        warpMs += oneWarp;
        copyMs += copy.timeMs();
        state.SetIterationTime(oneWarp / 1000.0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["warp_ms"] = warpMs / n;
    state.counters["copy_ms"] = copyMs / n;
    state.counters["ratio"] = warpMs / copyMs;

    warp->destroy();
    ::deleteTexture(output->id);
    lumotest::deleteTexture(frame);
    context->release();
}

BENCHMARK(BM_FaceShapeWarpBesideCopy)
    ->Args({1280, 720, 160})
    ->Args({1280, 720, 360})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
