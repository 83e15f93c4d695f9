// The face film: one engine frame with a playing film over a published face, beside the same
// engine frame without it and one bare full-frame copy pass, timed alternately in the same loop.
//
// Counters: film_ms, plain_ms and copy_ms per iteration; ratio = film / copy, and
// effect_copies = (film - plain) / copy, what the film adds to a frame in full-frame copies (it
// is one copy of the frame and the face mesh drawn over it; the film's frame is uploaded once).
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

using lumobench::Clock;
using lumobench::msSince;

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
    const lumotest::Image frame = lumotest::noiseImage(512, 512, 7);
    files.files["film.png"] = lumotest::encodePng(frame.width, frame.height, 4, frame.pixels);
    lumo::IFileIO* previousFiles = lumo::getService()->getFileIO();
    lumo::getService()->setFileIO(&files);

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

    lumo::LumoTexture texture(static_cast<int>(input), width, height, 0);
    for (int i = 0; i < 3; ++i) {  // warm the pools, the programs and the film's texture
        film.render(&texture);
        plain.render(&texture);
    }

    double filmMs = 0, plainMs = 0, copyMs = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        film.render(&texture);
        const double oneFilm = msSince(start);

        start = Clock::now();
        plain.render(&texture);
        plainMs += msSince(start);

        copyMs += copy.timeMs();

        filmMs += oneFilm;
        state.SetIterationTime(oneFilm / 1000.0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["film_ms"] = filmMs / n;
    state.counters["plain_ms"] = plainMs / n;
    state.counters["copy_ms"] = copyMs / n;
    state.counters["ratio"] = filmMs / copyMs;
    state.counters["effect_copies"] = (filmMs - plainMs) / copyMs;

    filter.reset();
    for (lumo::IFilterRef* ref : refs) delete ref;
    film.unInit();
    plain.unInit();
    lumotest::deleteTexture(input);
    lumo::getService()->setFileIO(previousFiles);
}

BENCHMARK(BM_FaceFilmBesideCopy)->Args({1280, 720})->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
