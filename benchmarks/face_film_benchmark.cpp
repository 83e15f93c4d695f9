// The face film: one engine frame with a playing film over a published face, beside the same
// engine frame without it and one bare full-frame copy pass, timed alternately in the same loop.
//
// Counters (lumobench::timeBesideCopy): effect_copies is what the film adds in full-frame copies,
// one copy of the frame and the face mesh drawn over it (the film's one frame is uploaded once).
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <future>
#include <memory>

#include "BenchSupport.h"
#include "core/FilterManager.h"
#include "core/LumoContext.h"
#include "core/LumoEngine.h"
#include "filters/FilterRef.h"
#include "filters/face_film/FaceFilmFilter.h"
#include "filters/face_film/FrameAnimation.h"
#include "support/GLTestSupport.h"
#include "support/MemoryFileIO.h"
#include "support/ProgramCanvas.h"
#include "support/PublishedFace.h"

namespace {

void BM_FaceFilmBesideCopy(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    lumobench::GLBench bench;
    if (!bench.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    lumotest::TestFace testFace =
        lumotest::canonicalFace(width, height, width * 0.35f, height * 0.2f, width * 0.65f, height * 0.7f);
    testFace.landmarks.faces[0].score = 20.0f;  // films draw on faces scoring above 10
    lumotest::ScopedPublishedFace face(testFace);
    lumotest::MemoryFileIO files;
    const lumotest::Image filmFrame = lumotest::noiseImage(512, 512, 7);
    files.files["film.png"] = lumotest::encodePng(filmFrame.width, filmFrame.height, 4, filmFrame.pixels);
    lumotest::ScopedFileIO scopedFiles(&files);

    GLuint input = lumotest::uploadTexture(lumotest::quadrantPattern(width, height));
    lumobench::CopyPass copy(input, width, height);

    lumo::LumoEngine film;
    film.init(width, height);
    lumo::IFilterRef* refs[3] = {};
    film.createFilter(lumo::FilterType_FaceMesh, &refs[0], nullptr);
    film.createFilter(lumo::FilterType_UVFaceFilm, &refs[1], nullptr);
    auto filter = std::dynamic_pointer_cast<lumo::filter::FaceFilmFilter>(
        film.getFilterManager()->findByType(lumo::FilterType_UVFaceFilm));
    film.getContext()->runOnThread([&] {
        filter->setTarget({"film.png"}, 25);
        filter->setBlendType(9);
        filter->start(0, -1);
    });
    auto decoded = std::make_shared<std::promise<void>>();
    std::future<void> done = decoded->get_future();
    filter->getAnimation()->runOnThreadAsync([decoded] { decoded->set_value(); });
    done.wait();
    lumo::LumoEngine plain;
    plain.init(width, height);
    plain.createFilter(lumo::FilterType_FaceMesh, &refs[2], nullptr);

    lumo::LumoTexture frame(static_cast<int>(input), width, height, 0);
    lumobench::timeBesideCopy(state, film, plain, copy, frame);

    filter.reset();
    for (lumo::IFilterRef* ref : refs) delete ref;
    film.unInit();
    plain.unInit();
    lumotest::deleteTexture(input);
}

BENCHMARK(BM_FaceFilmBesideCopy)->Args({1280, 720})->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
