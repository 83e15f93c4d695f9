// The face mesh filter on the sample portrait with the real models, beside the bare forward pass
// of the mesh model, timed alternately in the same loop so both see the same machine state.
//
// BM_FaceMeshTrackedFrame: the filter on frames where the face is tracked (the clock stands
// still, so detection never runs again). Counters: frame_ms (the filter's render), forward_ms (one
// run of the mesh model's engine alone) and ratio = frame / forward: what a tracked frame costs
// beyond the model itself (crop draw, read-back, normalisation, decoding, publishing). Aim: <= 1.15.
// BM_FaceMeshDetectionFrame: one invoke that starts from nothing (detector, ten-point model, crop
// and mesh), as on the first frame or once a face is lost; counter frame_ms.
//
// Both are skipped with a message when the models are absent (LUMO_MODELS_DIR or ../shared/models).
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ai/face/FaceMeshInterpreter.h"
#include "ai/mnn/AIEngineCache.h"
#include "core/FilterManager.h"
#include "BenchSupport.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "core/LumoEngine.h"
#include "core/LumoService.h"
#include "gl/GLUtils.h"
#include "support/FaceTestSupport.h"
#include "util/TimeUtil.h"

namespace {

using lumobench::Clock;
using lumobench::DroppingLog;
using lumobench::msSince;

// The engine with the real face models as the service's settings, and the sample portrait.
struct Setup {
    explicit Setup(benchmark::State& state) {
        setenv("EGL_PLATFORM", "surfaceless", 0);
        lumo::getService()->setLog(&sink);
        std::string why;
        models = lumotest::realFaceModelSettings(&why);
        if (models.empty()) {
            state.SkipWithError(("skipped: " + why).c_str());
            return;
        }
        host = std::make_unique<lumotest::HostContext>();
        if (!host->ok()) {
            state.SkipWithError("no GL context");
            return;
        }
        lumo::LumoServiceSettings settings;
        lumo::FilterModelSettings face;
        face.setFilterType(lumo::FilterType_FaceMesh);
        face.setModelSettings(models.data(), static_cast<int>(models.size()));
        settings.setFilterModelSettings(&face, 1);
        lumo::getService()->setSettings(settings);

        image = lumotest::loadPng(lumotest::astronautImagePath());
        frame = lumotest::uploadTexture(image);
        engine = std::make_unique<lumo::LumoEngine>();
        engine->init(image.width, image.height);
        context = engine->getContext();
        context->runOnThread([this] { work = create2DTexture(nullptr, image.width, image.height, GL_RGBA); });
        ok = true;
    }
    ~Setup() {
        if (context) context->runOnThread([this] { ::deleteTexture(static_cast<int>(work)); });
        context.reset();
        engine.reset();
        if (frame) lumotest::deleteTexture(frame);
        host.reset();
        lumo::getService()->setSettings(lumo::LumoServiceSettings());
        lumo::getService()->setLog(nullptr);
    }

    lumo::LumoTexture frameTexture() const { return lumo::LumoTexture(static_cast<int>(frame), image.width, image.height, 0); }
    lumo::LumoTexture workTexture() const { return lumo::LumoTexture(static_cast<int>(work), image.width, image.height, 0); }

    DroppingLog sink;
    bool ok = false;
    std::vector<lumo::ModelSetting> models;
    std::unique_ptr<lumotest::HostContext> host;
    lumotest::Image image;
    GLuint frame = 0;
    GLuint work = 0;
    std::unique_ptr<lumo::LumoEngine> engine;
    std::shared_ptr<lumo::LumoContext> context;
};

void BM_FaceMeshTrackedFrame(benchmark::State& state) {
    Setup setup(state);
    if (!setup.ok) return;
    lumo::setFixedTimeMs(1000000.0);
    lumo::IFilterRef* ref = nullptr;
    setup.engine->createFilter(lumo::FilterType_FaceMesh, &ref, nullptr);
    std::shared_ptr<lumo::filter::Filter> filter =
        setup.engine->getFilterManager()->findByType(lumo::FilterType_FaceMesh);
    // The mesh model's engine is the one the filter's interpreter runs (cached per context).
    lumo::AISetting meshSetting(setup.models[2]);
    std::shared_ptr<lumo::AIEngine> mesh =
        setup.context->getAIEngineCache()->makeEngine(setup.context.get(), lumo::AIEngineKey_FaceLandmark, &meshSetting);
    if (!filter || !mesh) {
        state.SkipWithError("face mesh filter did not start");
        delete ref;
        lumo::clearFixedTimeMs();
        return;
    }
    auto input = std::make_shared<lumo::LumoTexture>(setup.frameTexture());
    auto output = std::make_shared<lumo::LumoTexture>(setup.workTexture());
    lumo::filter::RenderParams params;
    params.input = input;
    params.origin = input;
    params.output = output;
    double frameMs = 0, forwardMs = 0;
    int seq = 0;
    auto oneFrame = [&](double* filterTime, double* forwardTime) {
        setup.context->runOnThread([&] {
            params.seq = ++seq;
            auto start = Clock::now();
            filter->render(&params);
            glFinish();
            *filterTime = msSince(start);
            start = Clock::now();
            mesh->run();
            *forwardTime = msSince(start);
        });
    };
    double a = 0, b = 0;
    for (int i = 0; i < 5; ++i) oneFrame(&a, &b);  // the first frame detects; then warm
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
    auto landmarks = std::dynamic_pointer_cast<lumo::FaceLandmarkResult>(
        setup.context->getOutputData(lumo::OutputDataKey_FaceLandmark));
    state.counters["faces"] = landmarks ? landmarks->faceCount : -1;

    filter.reset();
    setup.engine->deleteFilter(ref);
    delete ref;
    lumo::clearFixedTimeMs();
}

void BM_FaceMeshDetectionFrame(benchmark::State& state) {
    Setup setup(state);
    if (!setup.ok) return;
    auto interpreter = std::make_shared<lumo::FaceMeshInterpreter>();
    if (!interpreter->init(setup.context, setup.models.data(), static_cast<int>(setup.models.size()))) {
        state.SkipWithError("face mesh interpreter did not start");
        return;
    }
    lumo::FaceDetectResult detect;
    lumo::FaceLandmarkResult out;
    const lumo::LumoTexture frame = setup.frameTexture();
    const lumo::LumoTexture work = setup.workTexture();
    auto oneFrame = [&] {
        double ms = 0;
        setup.context->runOnThread([&] {
            interpreter->reset();
            bind_fbo(work.id, static_cast<GLuint>(setup.context->getFbo()));
            auto start = Clock::now();
            interpreter->invoke(frame, work, &detect, &out);
            glFinish();
            ms = msSince(start);
        });
        return ms;
    };
    for (int i = 0; i < 3; ++i) oneFrame();
    double frameMs = 0;
    for (auto _ : state) {
        const double one = oneFrame();
        frameMs += one;
        state.SetIterationTime(one / 1000.0);
    }
    state.counters["frame_ms"] = frameMs / static_cast<double>(state.iterations());
    state.counters["faces"] = out.faceCount;
    setup.context->runOnThread([&] { interpreter.reset(); });
}

BENCHMARK(BM_FaceMeshTrackedFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaceMeshDetectionFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
