// The face film playing a changing film over the portrait as a webcam shows her (the canonical
// mesh published over her face): one engine frame with the film, beside the same engine frame
// without it and one bare full-frame copy pass, timed alternately in the same loop. The film has
// eight frames of 512 x 512 at 25 a second and the clock moves on a film frame before each
// engine frame, so every frame uploads a new film frame into the film's texture, as a playing
// sticker does. Both kinds: the built-in texture layout (10100) and the layout measured on the
// normal face (10101, which needs the real face models; skipped without them).
//
// Counters (lumobench::timeBesideCopy): effect_copies is what the film adds in full-frame copies:
// the frame copied, the film frame uploaded and the face mesh drawn over the face.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "core/FilterManager.h"
#include "core/LumoContext.h"
#include "core/LumoEngine.h"
#include "filters/FilterRef.h"
#include "filters/face_film/FaceFilmFilter.h"
#include "filters/face_film/FrameAnimation.h"
#include "support/AITestSupport.h"
#include "support/FaceTestSupport.h"
#include "support/GLTestSupport.h"
#include "support/MemoryFileIO.h"
#include "support/ProgramCanvas.h"
#include "support/PublishedFace.h"
#include "util/TimeUtil.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kFilmFrames = 8;
constexpr int kFilmFps = 25;
const std::string kCommonPath = std::string(QUON_BENCH_DATA_DIR) + "/resources/common";

// Returns once the film's thread and then the render thread have run what was posted so far.
void settle(lumo::LumoEngine& engine, lumo::filter::FaceFilmFilter& film) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> drained = done->get_future();
    film.getAnimation()->runOnThreadAsync([done] { done->set_value(); });
    drained.wait();
    engine.getContext()->runOnThread([] {});
}

// range(0): the film's filter type.
void BM_FaceFilmBesideCopy(benchmark::State& state) {
    const auto type = static_cast<lumo::FilterType>(state.range(0));
    lumobench::GLBench bench;
    if (!bench.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    lumo::LumoServiceSettings settings;
    settings.setCommonPath(kCommonPath.c_str());
    lumotest::MemoryFileIO files;
    if (type == lumo::FilterType_FaceFilm) {
        std::string why;
        if (!lumotest::addRealFaceModels(&settings, &why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        const std::string normalFace = kCommonPath + "/res/normal_face.png";
        files.files[normalFace] = lumotest::readFileBytes(normalFace);
    }
    lumotest::ScopedServiceSettings scopedSettings(settings);
    lumotest::TestFace testFace = lumobench::webcamPortraitFace(kWidth, kHeight);
    testFace.landmarks.faces[0].score = 20.0f;  // films draw on faces scoring above 10
    lumotest::ScopedPublishedFace face(testFace);
    std::vector<std::string> film;
    for (int i = 0; i < kFilmFrames; ++i) {
        const lumotest::Image image = lumotest::noiseImage(512, 512, 11 + i);
        film.push_back("film" + std::to_string(i) + ".png");
        files.files[film.back()] = lumotest::encodePng(image.width, image.height, 4, image.pixels);
    }
    lumotest::ScopedFileIO scopedFiles(&files);

    GLuint input = lumotest::uploadTexture(lumobench::webcamPortrait(kWidth, kHeight));
    lumobench::CopyPass copy(input, kWidth, kHeight);

    lumo::LumoEngine filmEngine;
    filmEngine.init(kWidth, kHeight);
    lumo::IFilterRef* refs[3] = {};
    filmEngine.createFilter(lumo::FilterType_FaceMesh, &refs[0], nullptr);
    filmEngine.createFilter(type, &refs[1], nullptr);
    auto filter = std::dynamic_pointer_cast<lumo::filter::FaceFilmFilter>(
        filmEngine.getFilterManager()->findByType(type));
    double clock = 1000.0;
    lumo::setFixedTimeMs(clock);
    if (filter) {
        filmEngine.getContext()->runOnThread([&] {
            filter->setTarget(film, kFilmFps);
            filter->setBlendType(9);
            filter->start(0, -1);
        });
        settle(filmEngine, *filter);
    }
    if (!filter || !filter->isSourceReady() || !filter->getAnimation()->isLoaded()) {
        state.SkipWithError("the film did not start");
    } else {
        lumo::LumoEngine plain;
        plain.init(kWidth, kHeight);
        plain.createFilter(lumo::FilterType_FaceMesh, &refs[2], nullptr);
        lumo::LumoTexture frame(static_cast<int>(input), kWidth, kHeight, 0);
        lumobench::timeBesideCopy(state, filmEngine, plain, copy, frame, [&] {
            clock += 1000.0 / kFilmFps;
            lumo::setFixedTimeMs(clock);
        });
        plain.unInit();
    }
    lumo::clearFixedTimeMs();
    filter.reset();
    for (lumo::IFilterRef* ref : refs) delete ref;
    filmEngine.unInit();
    lumotest::deleteTexture(input);
}

BENCHMARK(BM_FaceFilmBesideCopy)
    ->ArgName("type")
    ->Arg(lumo::FilterType_UVFaceFilm)
    ->Arg(lumo::FilterType_FaceFilm)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
