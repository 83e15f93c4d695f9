// Golden-image checks for effect tests. A golden is tests/data/golden/<name>.png; the actual image
// of a check that fails (or has no golden yet) is written to <build>/golden-actual/<name>.png,
// with <name>.diff.png beside it marking the pixels beyond the tolerance, so it can be looked at
// and, once judged right, copied over the golden and committed.
//
// Re-baselining is deliberate: with LUMO_WRITE_GOLDEN=1 in the environment every check writes its
// actual image as the golden instead of comparing (run only the tests whose goldens should change,
// e.g. with --gtest_filter, and review the PNGs before committing). CI never sets it.
//
//     EXPECT_GOLDEN("smooth_intensity_80", portrait,
//                   [](lumotest::EffectHarness& h) { h.createFilter(3002)->setIntensity(80); },
//                   lumotest::Tolerance{2, 0.001});
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/LumoEngine.h"
#include "filters/FilterRef.h"
#include "support/AITestSupport.h"
#include "support/GLTestSupport.h"

namespace lumotest {

// A pixel differs when one of its channels is more than `channel` levels off; the check passes
// while at most `pixels` (a fraction of all pixels) differ.
struct Tolerance {
    int channel = 2;
    double pixels = 0.001;
};

// An engine initialised for frames of width x height, through which effect tests render an input.
// Needs a host context current on the calling thread for its whole life (lumotest::HostContext).
class EffectHarness {
public:
    EffectHarness(int width, int height);
    ~EffectHarness();
    EffectHarness(const EffectHarness&) = delete;
    EffectHarness& operator=(const EffectHarness&) = delete;

    // Creates a filter of the type in the engine's chain; null when the engine refuses it. The
    // handle belongs to the harness.
    lumo::IFilterRef* createFilter(lumo::FilterType type, lumo::FilterInitData* initData = nullptr);

    // Renders `input` through the chain `frames` times, each time in a fresh texture, and returns
    // the last result. The chain draws the frame of the previous call from the second call on, so
    // a still image takes two.
    Image render(const Image& input, int frames = 2);

    lumo::LumoEngine& engine() { return *mEngine; }
    RecordingErrorListener& errors() { return mErrors; }

private:
    RecordingErrorListener mErrors;
    std::unique_ptr<lumo::LumoEngine> mEngine;
    std::vector<std::unique_ptr<lumo::IFilterRef>> mRefs;
};

// Compares `actual` with the golden `name` as the header says.
::testing::AssertionResult matchesGolden(const std::string& name, const Image& actual, Tolerance tolerance = {});

// Renders `input` through a harness of its size after `setup`, then matchesGolden.
::testing::AssertionResult rendersGolden(const std::string& name, const Image& input,
                                         const std::function<void(EffectHarness&)>& setup,
                                         Tolerance tolerance = {});

}  // namespace lumotest

// EXPECT_GOLDEN(name, input, setup[, tolerance])
#define EXPECT_GOLDEN(...) EXPECT_TRUE(::lumotest::rendersGolden(__VA_ARGS__))
