// Shared pieces of the benchmarks: a log sink that drops everything (as the SDK's does for
// info messages, so printing is not measured), a millisecond stopwatch, and the bare full-frame
// copy that frame benchmarks print their figures beside.
#pragma once

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <ctime>
#include <memory>
#include <vector>

#include "core/Log.h"
#include "core/LumoEngine.h"
#include "core/LumoService.h"
#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"
#include "support/FaceTestSupport.h"
#include "support/GLTestSupport.h"
#include "support/ImageTransforms.h"
#include "support/PublishedFace.h"
#include "texture/LumoTexture.h"

namespace lumobench {

class DroppingLog : public lumo::ILog {
public:
    void log(int, const char*, int, const char*, const char*) override {}
};

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What a GL benchmark runs in: the surfaceless platform, a dropping sink as the engine's log and a
// host context current on the calling thread, for the life of the object (declare it first).
class GLBench {
public:
    GLBench() {
        setenv("EGL_PLATFORM", "surfaceless", 0);
        lumo::getService()->setLog(&mSink);
        mHost = std::make_unique<lumotest::HostContext>();
    }
    ~GLBench() {
        mHost.reset();
        lumo::getService()->setLog(nullptr);
    }
    GLBench(const GLBench&) = delete;
    GLBench& operator=(const GLBench&) = delete;
    bool ok() const { return mHost->ok(); }

private:
    DroppingLog mSink;
    std::unique_ptr<lumotest::HostContext> mHost;
};

// One full-frame copy pass of `source` into a texture of its size, on the calling thread's
// context, finished before it returns.
class CopyPass {
public:
    CopyPass(GLuint source, int width, int height)
        : mSource(static_cast<int>(source), width, height, 0),
          mTarget(create2DTexture(nullptr, width, height, GL_RGBA)),
          mFrameBuffer(genFramebuffer()),
          mProgram(makeProgram<FullDrawProgram>()) {}
    ~CopyPass() {
        mProgram.reset();
        deleteFramebuffer(&mFrameBuffer);
        ::deleteTexture(static_cast<int>(mTarget));
    }
    CopyPass(const CopyPass&) = delete;
    CopyPass& operator=(const CopyPass&) = delete;

    // Milliseconds of one copy.
    double timeMs() {
        const auto start = Clock::now();
        bind_fbo(mTarget, static_cast<GLuint>(mFrameBuffer));
        FullDrawProgram::drawTexture(mProgram.get(), &mSource, true);
        glFinish();
        return msSince(start);
    }

private:
    lumo::LumoTexture mSource;
    GLuint mTarget;
    int mFrameBuffer;
    std::unique_ptr<FullDrawProgram> mProgram;
};

// The sample portrait as a webcam shows its user in a width x height frame: her head and
// shoulders (the portrait's top 300 rows) filling the frame's height, so her face is about a
// fifth of a landscape frame wide.
constexpr int kWebcamPortraitRows = 300;

inline lumotest::Image webcamPortrait(int width, int height) {
    const lumotest::Image portrait = lumotest::loadPng(lumotest::astronautImagePath());
    lumotest::Image top(portrait.width, kWebcamPortraitRows);
    std::copy(portrait.pixels.begin(), portrait.pixels.begin() + top.pixels.size(), top.pixels.begin());
    return lumotest::turnedOnCanvas(top, width, height, 0.0, static_cast<double>(height) / kWebcamPortraitRows,
                                    lumotest::Rgba{96, 104, 112, 255});
}

// The canonical face mesh over her face in webcamPortrait (where the mesh lies on the portrait,
// moved with the picture), so face effects run without the models.
inline lumotest::TestFace webcamPortraitFace(int width, int height) {
    const lumotest::TestFace onPortrait = lumotest::canonicalPortraitFace();
    const float* first = onPortrait.landmarks.faces[0].points[0];
    float x0 = first[0], x1 = first[0], y0 = first[1], y1 = first[1];
    for (const auto& p : onPortrait.landmarks.faces[0].points) {
        x0 = std::min(x0, p[0]);
        x1 = std::max(x1, p[0]);
        y0 = std::min(y0, p[1]);
        y1 = std::max(y1, p[1]);
    }
    const float scale = static_cast<float>(height) / kWebcamPortraitRows;
    auto column = [&](float x) { return width * 0.5f + (x - onPortrait.width * 0.5f) * scale; };
    // Face y counts up from the portrait's last row; rows count down from its first.
    auto row = [&](float y) { return height * 0.5f + (onPortrait.height - y - kWebcamPortraitRows * 0.5f) * scale; };
    return lumotest::canonicalFace(width, height, column(x0), row(y1), column(x1), row(y0));
}

// Per-iteration timings of one quantity, for medians and maxima.
class Samples {
public:
    void add(double ms) { mValues.push_back(ms); }
    double last() const { return mValues.empty() ? 0.0 : mValues.back(); }
    double median() const {
        std::vector<double> sorted = mValues;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
    }
    double max() const { return mValues.empty() ? 0.0 : *std::max_element(mValues.begin(), mValues.end()); }

private:
    std::vector<double> mValues;
};

// Milliseconds of processor time the whole process has spent (every thread: llvmpipe's
// rasteriser threads draw what the render thread submits). Under load a frame waits longer for
// its threads, but the work they do stays much the same.
inline double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Renders `frame` through `effect`, through `plain` (the same chain without the effect) and copies
// it once, alternately for the benchmark's iterations, after a few warming frames. Sets the
// counters frame_ms, frame_max_ms, plain_ms and copy_ms (medians, and the effect's maximum), ratio
// = frame / copy and effect_copies = (frame - plain) / copy; and the same two in processor time
// (cpu_ratio, cpu_effect_copies: totals over the iterations), which a loaded machine moves less.
// `beforeFrame`, when given, runs before each of the effect's frames (to move a clock on, say).
inline void timeBesideCopy(benchmark::State& state, lumo::LumoEngine& effect, lumo::LumoEngine& plain,
                           CopyPass& copy, lumo::LumoTexture& frame,
                           const std::function<void()>& beforeFrame = nullptr) {
    for (int i = 0; i < 5; ++i) {  // warm the pools and the programs
        if (beforeFrame) beforeFrame();
        effect.render(&frame);
        plain.render(&frame);
    }
    Samples effectMs, plainMs, copyMs;
    double effectCpu = 0, plainCpu = 0, copyCpu = 0;
    for (auto _ : state) {
        if (beforeFrame) beforeFrame();
        double cpu = processCpuMs();
        auto start = Clock::now();
        effect.render(&frame);
        effectMs.add(msSince(start));
        effectCpu += processCpuMs() - cpu;
        cpu = processCpuMs();
        start = Clock::now();
        plain.render(&frame);
        plainMs.add(msSince(start));
        plainCpu += processCpuMs() - cpu;
        cpu = processCpuMs();
        copyMs.add(copy.timeMs());
        copyCpu += processCpuMs() - cpu;
        state.SetIterationTime(effectMs.last() / 1000.0);
    }
    state.counters["frame_ms"] = effectMs.median();
    state.counters["frame_max_ms"] = effectMs.max();
    state.counters["plain_ms"] = plainMs.median();
    state.counters["copy_ms"] = copyMs.median();
    state.counters["ratio"] = effectMs.median() / copyMs.median();
    state.counters["effect_copies"] = (effectMs.median() - plainMs.median()) / copyMs.median();
    state.counters["cpu_ratio"] = effectCpu / copyCpu;
    state.counters["cpu_effect_copies"] = (effectCpu - plainCpu) / copyCpu;
}

}  // namespace lumobench
