// The makeup filter: one engine frame with the rose package (lip, cheek and both eyeliners, every
// part at full strength) on the portrait as a webcam shows her, with the canonical mesh published
// over her face, beside the same engine frame without it and one
// bare full-frame copy pass, timed alternately in the same loop. The normal face is measured with
// the real face models; without them the benchmark is skipped.
//
// Counters (lumobench::timeBesideCopy): effect_copies is what the makeup adds in full-frame
// copies: every frame the layers are redrawn around the normal face, the lip mask drawn,
// feathered and blurred at half size around the lips, each layer carried onto the face and the
// result drawn over a copy of the frame around the face. Aim: effect_copies <= 4.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "core/LumoEngine.h"
#include "filters/makeup/BeautifulMakeupFilter.h"
#include "support/AITestSupport.h"
#include "support/FaceTestSupport.h"
#include "support/GLTestSupport.h"
#include "support/MemoryFileIO.h"
#include "support/PublishedFace.h"

namespace {

const std::string kCommonPath = std::string(QUON_BENCH_DATA_DIR) + "/resources/common";
const std::string kRose = std::string(QUON_BENCH_DATA_DIR) + "/makeup/rose/";

void BM_MakeupBesideCopy(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    lumobench::GLBench bench;
    if (!bench.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    lumo::LumoServiceSettings settings;
    settings.setCommonPath(kCommonPath.c_str());
    std::string why;
    if (!lumotest::addRealFaceModels(&settings, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    lumotest::ScopedServiceSettings scopedSettings(settings);

    lumotest::MemoryFileIO files;
    for (const std::string& file : {kCommonPath + "/res/normal_face.png", kRose + "config.json", kRose + "lip.png",
                                    kRose + "cheek.png", kRose + "eyeliner_left.png", kRose + "eyeliner_right.png"}) {
        files.files[file] = lumotest::readFileBytes(file);
    }
    lumotest::ScopedFileIO scopedFiles(&files);

    lumotest::TestFace testFace = lumobench::webcamPortraitFace(width, height);
    testFace.landmarks.faces[0].score = 20.0f;
    lumotest::ScopedPublishedFace face(testFace);

    GLuint input = lumotest::uploadTexture(lumobench::webcamPortrait(width, height));
    lumobench::CopyPass copy(input, width, height);

    lumo::LumoEngine makeup;
    makeup.init(width, height);
    lumo::IFilterRef* refs[2] = {};
    makeup.createFilter(lumo::FilterType_BeautifulMakeup, &refs[0], nullptr);
    auto* handle = dynamic_cast<lumo::IBeautifulMakeupFilterRef*>(refs[0]);
    if (handle) {
        handle->setMakeup(lumo::MakeupWrapperType_All, kRose.c_str());
        handle->setEffectIntensity(lumo::MakeupWrapperType_All, 100);
        handle->setIntensity(100);
    }
    lumo::LumoEngine plain;
    plain.init(width, height);
    plain.createFilter(lumo::FilterType_FaceMesh, &refs[1], nullptr);

    lumo::LumoTexture frame(static_cast<int>(input), width, height, 0);
    lumobench::timeBesideCopy(state, makeup, plain, copy, frame);

    for (lumo::IFilterRef* ref : refs) delete ref;
    makeup.unInit();
    plain.unInit();
    lumotest::deleteTexture(input);
}

BENCHMARK(BM_MakeupBesideCopy)->Args({1280, 720})->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
