// The realistic beauty chain through the C functions with the real models, at 1280 x 720: skin
// smoothing, whitening, face lift and big eyes, a lookup table, a background image behind the
// segmented person and the scripted sample sticker party, all at once, on the sample portrait
// scaled into a landscape frame (a fresh copy of it every frame, as a camera delivers them).
// Beside it one bare full-frame copy pass, timed alternately in the same loop.
//
// Counters: frame_ms (median of quon_effects_process_texture), frame_max_ms, copy_ms (median of
// the copy) and ratio = frame / copy, cpu_ratio the same in processor time (the frame's includes
// writing the picture into the texture, the model runs' worker threads and the sticker's); per
// timed frame, what the GL object counter saw inside
// quon_effects_process_texture (support/GLObjectCounter.h): gl_names (objects made),
// gl_texture_storage (textures given storage), gl_buffer_storage and gl_finish.
//
// Each filter's share of the frame is printed after the run, from a second set of frames in which
// a log sink finishes the GL work at every filter's start and finish lines (the engine logs both
// around each filter's render), so a filter's time covers its whole drawing, not only the
// submission that the engine's own "time cost" figure measures. The shares are of those frames'
// own time, which differs from the timed frames' (nothing overlaps in them); "outside the
// filters" is the rest of it: waiting for the face analysis, the hand-over to the render thread.
//
// Skipped with a message when the real models are absent (LUMO_MODELS_DIR or ../shared/models).
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "EffectsManager.h"
#include "quon_effects.h"
#include "support/AITestSupport.h"
#include "support/BeautyChain.h"
#include "support/FaceTestSupport.h"
#include "support/GLObjectCounter.h"
#include "support/GLTestSupport.h"

namespace {

using lumobench::Clock;
using lumobench::msSince;

// Render times of the filters by name, from the engine's render log lines, while switched on.
class FilterTimes : public lumo::ILog {
public:
    void log(int, const char*, int, const char*, const char* message) override {
        if (!mOn) return;
        // Both lines come from the render thread, inside Filter::render, with the engine's
        // context current there.
        const char* start = std::strstr(message, "Filter::render， start name=");
        const char* finish = start ? nullptr : std::strstr(message, "Filter::render name=");
        if (!start && !finish) return;
        glFinish();
        const Clock::time_point now = Clock::now();
        std::lock_guard<std::mutex> lock(mMutex);
        if (start) {
            mStarted = now;
            return;
        }
        // "lumo:filter:SegmentFilter, input=..." is listed as "SegmentFilter".
        std::string name(finish + std::strlen("Filter::render name="));
        name = name.substr(0, name.find(','));
        name = name.substr(name.rfind(':') + 1);
        mMs[name] += std::chrono::duration<double, std::milli>(now - mStarted).count();
    }
    void setOn(bool on) { mOn = on; }
    std::map<std::string, double> times() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mMs;
    }

private:
    std::atomic<bool> mOn{false};
    std::mutex mMutex;
    Clock::time_point mStarted;
    std::map<std::string, double> mMs;
};

void printShares(const std::map<std::string, double>& filterMs, double frameMs, int frames) {
    std::vector<std::pair<std::string, double>> rows(filterMs.begin(), filterMs.end());
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    double inside = 0;
    for (const auto& row : rows) inside += row.second;
    std::printf("Each filter's share of the frame (%d frames with the GL work finished around every filter, "
                "%.1f ms a frame):\n",
                frames, frameMs / frames);
    for (const auto& row : rows) {
        std::printf("  %-32s %7.2f ms %5.1f %%\n", row.first.c_str(), row.second / frames,
                    100.0 * row.second / frameMs);
    }
    std::printf("  %-32s %7.2f ms %5.1f %%\n", "(outside the filters)", (frameMs - inside) / frames,
                100.0 * (frameMs - inside) / frameMs);
}

void BM_BeautyChainBesideCopy(benchmark::State& state) {
    const int width = 1280, height = 720;
    std::string why;
    if (!lumotest::setBeautyChainModels("SegmentationLandscape", &why)) {
        state.SkipWithError(("skipped: " + why).c_str());
        return;
    }
    EffectsManager::getInstance();  // made first: it makes itself the log sink
    lumobench::GLBench bench;
    if (!bench.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    FilterTimes times;
    lumo::ILog* previousLog = lumo::getService()->getLog();
    lumo::getService()->setLog(&times);

    quon_effects_handle handle = nullptr;
    quon_effects_create(&handle);
    lumotest::turnOnBeautyChain(handle);
    const std::string data = QUON_BENCH_DATA_DIR;
    quon_effects_set_pendant(handle, (data + "/stickers/party").c_str());
    quon_effects_init_env(handle, width, height);

    const lumotest::Image picture = lumobench::webcamPortrait(width, height);
    const GLuint texture = lumotest::uploadTexture(picture);
    const quon_effects_video_frame_param param{width, height, 2};
    // What the frames since the warming ones made, inside quon_effects_process_texture.
    int64_t names = 0, textureStorage = 0, bufferStorage = 0, finishes = 0;
    auto frame = [&] {
        lumotest::writeTexture(texture, picture);
        glFinish();
        const lumotest::GLObjectCounts before = lumotest::glObjectCounts();
        const Clock::time_point start = Clock::now();
        quon_effects_process_texture(handle, static_cast<int>(texture), param);
        const double ms = msSince(start);
        const lumotest::GLObjectCounts made = lumotest::glObjectCounts() - before;
        names += made.namesMade();
        textureStorage += made.textureStorage;
        bufferStorage += made.bufferStorage;
        finishes += made.finishes;
        return ms;
    };
    lumobench::CopyPass copy(texture, width, height);

    // Warm: the models loaded, the face found and tracked, the masks settled.
    for (int i = 0; i < 10; ++i) frame();
    names = textureStorage = bufferStorage = finishes = 0;
    lumobench::Samples frameMs, copyMs;
    double frameCpu = 0, copyCpu = 0;
    for (auto _ : state) {
        double cpu = lumobench::processCpuMs();
        frameMs.add(frame());
        frameCpu += lumobench::processCpuMs() - cpu;
        cpu = lumobench::processCpuMs();
        copyMs.add(copy.timeMs());
        copyCpu += lumobench::processCpuMs() - cpu;
        state.SetIterationTime(frameMs.last() / 1000.0);
    }
    state.counters["frame_ms"] = frameMs.median();
    state.counters["frame_max_ms"] = frameMs.max();
    state.counters["copy_ms"] = copyMs.median();
    state.counters["ratio"] = frameMs.median() / copyMs.median();
    state.counters["cpu_ratio"] = frameCpu / copyCpu;
    const double n = static_cast<double>(state.iterations());
    state.counters["gl_names"] = static_cast<double>(names) / n;
    state.counters["gl_texture_storage"] = static_cast<double>(textureStorage) / n;
    state.counters["gl_buffer_storage"] = static_cast<double>(bufferStorage) / n;
    state.counters["gl_finish"] = static_cast<double>(finishes) / n;

    const int profiled = 20;
    double profiledMs = 0;
    times.setOn(true);
    for (int i = 0; i < profiled; ++i) profiledMs += frame();
    times.setOn(false);
    printShares(times.times(), profiledMs, profiled);

    quon_effects_uninit_env(handle);
    quon_effects_destroy(&handle);
    lumotest::deleteTexture(texture);
    lumo::getService()->setLog(previousLog);
}

BENCHMARK(BM_BeautyChainBesideCopy)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
