// The segmentation filter with the real models, beside the bare forward pass of the same model,
// timed alternately in the same loop so both see the same machine state.
//
// BM_SegmentFrame/0: the square model on the 512 x 512 portrait. BM_SegmentFrame/1: the landscape
// model on a 1280 x 720 frame (a webcam's). Counters: frame_ms (the filter's render: input draw,
// read-back, normalisation, run, upload, turn back and smoothing), forward_ms (one run of the
// model's engine alone) and ratio = frame / forward: what a frame costs beyond the model itself.
// Aim: <= 1.15.
//
// Skipped with a message when the models are absent (LUMO_MODELS_DIR or ../shared/models).
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ai/mnn/AIEngineCache.h"
#include "core/FilterManager.h"
#include "core/LumoContext.h"
#include "core/LumoEngine.h"
#include "core/LumoService.h"
#include "gl/GLUtils.h"
#include "support/FaceTestSupport.h"
#include "support/SegmentTestSupport.h"
#include "util/AIUtil.h"

namespace {

using lumobench::Clock;
using lumobench::msSince;

struct Shape {
    const char* folder;
    int width, height;
};

const Shape kShapes[] = {{"Segmentation", 512, 512}, {"SegmentationLandscape", 1280, 720}};

void BM_SegmentFrame(benchmark::State& state) {
    const Shape& shape = kShapes[state.range(0)];
    lumobench::GLBench bench;
    std::string why;
    std::vector<lumo::ModelSetting> models = lumotest::realModelSettings(shape.folder, 1, &why);
    if (models.empty() || !bench.ok()) {
        state.SkipWithError(models.empty() ? ("skipped: " + why).c_str() : "no GL context");
        return;
    }
    {
        lumo::getService()->setSettings(lumotest::segmentSettings(models));
        lumotest::Image image(shape.width, shape.height);
        const lumotest::Image portrait = lumotest::loadPng(lumotest::astronautImagePath());
        for (int y = 0; y < shape.height; ++y)
            for (int x = 0; x < shape.width; ++x)
                image.set(x, y, portrait.at(x * portrait.width / shape.width, y * portrait.height / shape.height));
        const GLuint frame = lumotest::uploadTexture(image);

        lumo::LumoEngine engine;
        engine.init(shape.width, shape.height);
        std::shared_ptr<lumo::LumoContext> context = engine.getContext();
        lumo::IFilterRef* ref = nullptr;
        engine.createFilter(lumo::FilterType_Segment, &ref, nullptr);
        std::shared_ptr<lumo::filter::Filter> filter = engine.getFilterManager()->findByType(lumo::FilterType_Segment);
        // The model's engine is the one the filter runs (cached per context).
        lumo::AISetting setting(models[0]);
        std::shared_ptr<lumo::AIEngine> model =
            context->getAIEngineCache()->makeEngine(context.get(), lumo::AIEngineKey_Segment, &setting);
        if (!filter || !model) {
            state.SkipWithError("segmentation filter did not start");
        } else {
            GLuint work = 0;
            context->runOnThread(
                [&] { work = create2DTexture(nullptr, engine.getInnerWidth(), engine.getInnerHeight(), GL_RGBA); });
            lumo::filter::RenderParams params;
            params.input = std::make_shared<lumo::LumoTexture>(static_cast<int>(frame), shape.width, shape.height, 0);
            params.origin = params.input;
            params.output = std::make_shared<lumo::LumoTexture>(static_cast<int>(work), engine.getInnerWidth(),
                                                                engine.getInnerHeight(), 0);
            auto oneFrame = [&](double* frameTime, double* forwardTime) {
                context->runOnThread([&] {
                    ++params.seq;
                    auto start = Clock::now();
                    filter->render(&params);
                    glFinish();
                    *frameTime = msSince(start);
                    start = Clock::now();
                    model->run();
                    *forwardTime = msSince(start);
                });
            };
            double a = 0, b = 0;
            for (int i = 0; i < 5; ++i) oneFrame(&a, &b);
            double frameMs = 0, forwardMs = 0;
            for (auto _ : state) {
                double oneFilter = 0, oneForward = 0;
                oneFrame(&oneFilter, &oneForward);
                frameMs += oneFilter;
                forwardMs += oneForward;
                state.SetIterationTime(oneFilter / 1000.0);
            }
            const double n = static_cast<double>(state.iterations());
            state.counters["frame_ms"] = frameMs / n;
            state.counters["forward_ms"] = forwardMs / n;
            state.counters["ratio"] = frameMs / forwardMs;
            context->runOnThread([&] { ::deleteTexture(static_cast<int>(work)); });
        }
        filter.reset();
        model.reset();
        engine.deleteFilter(ref);
        delete ref;
        context.reset();
        engine.destroy();
        lumotest::deleteTexture(frame);
    }
    lumo::getService()->setSettings(lumo::LumoServiceSettings());
}

BENCHMARK(BM_SegmentFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
