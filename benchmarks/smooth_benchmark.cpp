// Skin smoothing at 1280 x 720 on the portrait as a webcam shows her, both variants, alone and
// with whitening: one engine frame with the effects, the same engine frame without them and one
// bare full-frame copy pass, timed alternately in the same loop. The face comes either from the
// canonical mesh published over hers (no models) or from the real face analysis, which then runs
// in both engines, so that effect_copies stays the smoothing's own cost and ratio includes the
// analysis (skipped without the models).
//
// Counters (lumobench::timeBesideCopy): effect_copies is what the effects add in full-frame
// copies. The guided variant reads a quarter-size frame back every fifth frame with a face: that
// shows in frame_max_ms, not in the medians. Aim for the guided variant with whitening: ratio
// <= 10 with the published face.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <memory>
#include <string>

#include "BenchSupport.h"
#include "EffectsManager.h"
#include "core/LumoEngine.h"
#include "filters/FilterRef.h"
#include "filters/lookup/LookupFilter.h"
#include "support/FaceTestSupport.h"
#include "support/GLTestSupport.h"
#include "support/PublishedFace.h"

namespace {

// range(0): 0 the guided variant, 1 the bilateral one (performance on); range(1): 1 with
// whitening (the bundled table); range(2): 1 with the real face analysis.
void BM_SmoothBesideCopy(benchmark::State& state) {
    const int width = 1280, height = 720;
    const bool realFaces = state.range(2) == 1;
    EffectsManager::getInstance();  // the file reader for the table (before the bench's log sink)
    lumobench::GLBench bench;
    if (!bench.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    lumo::LumoServiceSettings settings;
    settings.setPerformance(state.range(0) == 1);
    std::string why;
    if (realFaces && !lumotest::addRealFaceModels(&settings, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    lumotest::ScopedServiceSettings scopedSettings(settings);
    std::unique_ptr<lumotest::ScopedPublishedFace> face;
    if (!realFaces) {
        face = std::make_unique<lumotest::ScopedPublishedFace>(lumobench::webcamPortraitFace(width, height));
    }
    GLuint input = lumotest::uploadTexture(lumobench::webcamPortrait(width, height));
    lumobench::CopyPass copy(input, width, height);

    lumo::LumoEngine effect;
    effect.init(width, height);
    lumo::IFilterRef* refs[4] = {};
    effect.createFilter(lumo::FilterType_BeautyFace, &refs[0], nullptr);
    if (refs[0]) refs[0]->setIntensity(80);
    if (state.range(1) == 1) {
        effect.createFilter(lumo::FilterType_FaceWhitening, &refs[1], nullptr);
        if (auto* whiten = dynamic_cast<lumo::ILookupFilterRef*>(refs[1])) {
            whiten->setIntensity(60);
            whiten->setLookupTable(QUON_BENCH_DATA_DIR "/resources/whitening/whitening_lut.png");
        }
    }
    lumo::LumoEngine plain;
    plain.init(width, height);
    if (realFaces) {
        // The guided variant brings the face analysis in with its skin filter; the bilateral one
        // and the plain engine are given it.
        effect.createFilter(lumo::FilterType_FaceMesh, &refs[2], nullptr);
        plain.createFilter(lumo::FilterType_FaceMesh, &refs[3], nullptr);
    }

    lumo::LumoTexture frame(static_cast<int>(input), width, height, 0);
    lumobench::timeBesideCopy(state, effect, plain, copy, frame);

    for (lumo::IFilterRef* ref : refs) delete ref;
    effect.unInit();
    plain.unInit();
    lumotest::deleteTexture(input);
}

BENCHMARK(BM_SmoothBesideCopy)
    ->ArgNames({"bilateral", "whiten", "real_faces"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
