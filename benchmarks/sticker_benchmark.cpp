// The sample scripted sticker: one engine frame with it (its face film, face cut-out and the game
// engine's frame with the camera picture, a screened glow, the cut-out on a card and a star on
// the nose) over a published face, beside the same engine frame without the sticker and one bare
// full-frame copy pass, timed alternately in the same loop.
//
// Counters (lumobench::timeBesideCopy) and sticker_ratio = frame_ms / plain_ms: how much longer a
// frame takes with the sticker.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchSupport.h"
#include "EffectsManager.h"
#include "core/LumoService.h"
#include "filters/FilterRef.h"
#include "support/GLTestSupport.h"
#include "support/MemoryFileIO.h"
#include "support/PublishedFace.h"

namespace {

void BM_ScriptedStickerBesideCopy(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    lumobench::GLBench bench;
    if (!bench.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    lumotest::TestFace testFace =
        lumotest::canonicalFace(width, height, width * 0.4f, height * 0.2f, width * 0.6f, height * 0.75f);
    testFace.landmarks.faces[0].score = 20.0f;  // films draw on faces scoring above 10
    lumotest::ScopedPublishedFace face(testFace);
    lumo::LumoServiceSettings settings;
    settings.setCommonPath(lumo::CString(QUON_BENCH_DATA_DIR "/resources/common"));
    lumotest::ScopedServiceSettings common(settings);
    lumotest::ScopedFileIO scopedFiles(EffectsManager::getInstance());

    GLuint input = lumotest::uploadTexture(lumotest::quadrantPattern(width, height));
    lumobench::CopyPass copy(input, width, height);
    lumo::LumoEngine sticker;
    sticker.init(width, height);
    sticker.setPendant(QUON_BENCH_DATA_DIR "/stickers/party");
    lumo::LumoEngine plain;
    plain.init(width, height);
    lumo::IFilterRef* ref = nullptr;
    plain.createFilter(lumo::FilterType_FaceMesh, &ref, nullptr);

    lumo::LumoTexture frame(static_cast<int>(input), width, height, 0);
    lumobench::timeBesideCopy(state, sticker, plain, copy, frame);
    state.counters["sticker_ratio"] = state.counters["frame_ms"] / state.counters["plain_ms"];

    delete ref;
    sticker.unInit();
    plain.unInit();
    lumotest::deleteTexture(input);
}

BENCHMARK(BM_ScriptedStickerBesideCopy)->Args({1280, 720})->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
