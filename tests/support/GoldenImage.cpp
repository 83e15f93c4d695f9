/*
 * Renders a test image through an engine and judges the result against a stored PNG.
 * rendersGolden() makes a harness of the input's size, lets the setup callback add filters,
 * renders, and passes the last frame to matchesGolden(). That either stores the frame as the new
 * golden or counts the pixels beyond the tolerance. Each failed comparison tries to save the
 * actual image before it reports, so the message can say where to look.
 */
#include "support/GoldenImage.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace lumotest {

namespace {

std::string goldenPath(const std::string& name) { return std::string(LUMO_TEST_DATA_DIR) + "/golden/" + name + ".png"; }

std::string actualPath(const std::string& name, const char* suffix) {
    const std::string dir = std::string(LUMO_BINARY_DIR) + "/golden-actual";
    std::filesystem::create_directories(dir);
    return dir + "/" + name + suffix;
}

bool writingGoldens() {
    const char* value = std::getenv("LUMO_WRITE_GOLDEN");
    // Just the exact value 1 switches writing on; "0", "true" or an empty value still compares.
    return value && std::string(value) == "1";
}

}  // namespace

EffectHarness::EffectHarness(int width, int height) : mEngine(std::make_unique<lumo::LumoEngine>()) {
    // Set before init() so that errors raised there are recorded too. mErrors is declared ahead of
    // mEngine and therefore outlives it.
    mEngine->setErrorListener(&mErrors);
    mEngine->init(width, height);
}

EffectHarness::~EffectHarness() {
    // The handles go while the engine is still up; left to the member destructors, they would be
    // released after destroy().
    mRefs.clear();
    mEngine->destroy();
}

lumo::IFilterRef* EffectHarness::createFilter(lumo::FilterType type, lumo::FilterInitData* initData) {
    lumo::IFilterRef* ref = nullptr;
    mEngine->createFilter(type, &ref, initData);
    // The returned pointer is borrowed and ends with the harness, so a test must not delete it or
    // keep it longer.
    if (ref) mRefs.emplace_back(ref);
    return ref;
}

Image EffectHarness::render(const Image& input, int frames) {
    // Stays an empty image when frames is 0 or less.
    Image result;
    // A fresh texture per call: the engine writes its result into the texture it is handed.
    for (int i = 0; i < frames; ++i) {
        GLuint id = uploadTexture(input);
        lumo::LumoTexture texture(static_cast<int>(id), input.width, input.height, 0);
        mEngine->render(&texture);
        // The earlier frames only advance the chain; the last is read back before its texture is
        // deleted.
        if (i == frames - 1) result = readTexture(id, input.width, input.height);
        deleteTexture(id);
    }
    return result;
}

::testing::AssertionResult matchesGolden(const std::string& name, const Image& actual, Tolerance tolerance) {
    const std::string golden = goldenPath(name);
    if (writingGoldens()) {
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
        if (!writePng(golden, actual)) return ::testing::AssertionFailure() << "could not write " << golden;
        std::cout << "wrote golden " << golden << "\n";
        return ::testing::AssertionSuccess();
    }
    const Image expected = loadPng(golden);
    // A width of 0 is how an image that could not be loaded shows.
    if (expected.width == 0) {
        const std::string out = actualPath(name, ".png");
        writePng(out, actual);
        return ::testing::AssertionFailure() << "no golden image " << golden << "; the actual image is " << out
                                             << ": look at it and, if it is right, copy it there and commit it "
                                                "(or run with LUMO_WRITE_GOLDEN=1)";
    }
    // Must come before the pixel loop, which uses the actual image's coordinates to read both
    // images.
    if (expected.width != actual.width || expected.height != actual.height) {
        const std::string out = actualPath(name, ".png");
        writePng(out, actual);
        return ::testing::AssertionFailure() << "golden " << name << " is " << expected.width << " x "
                                             << expected.height << ", the actual image " << actual.width << " x "
                                             << actual.height << " (written to " << out << ")";
    }
    // The diff image: differing pixels red, the rest a faded grey of the actual image.
    Image diff(actual.width, actual.height);
    long differing = 0;
    int worst = 0, worstX = 0, worstY = 0;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const Rgba a = actual.at(x, y), e = expected.at(x, y);
            // The channels widen to int before subtracting, so 10 against 250 gives 240 and
            // doesn't wrap. Alpha counts like the colours.
            const int d = std::max({std::abs(a.r - e.r), std::abs(a.g - e.g), std::abs(a.b - e.b), std::abs(a.a - e.a)});
            // Strictly greater, so among equal differences the first in row order is the one
            // reported.
            if (d > worst) {
                worst = d;
                worstX = x;
                worstY = y;
            }
            // Runs from 128 for black to 191 for white (765 / 12 = 63), pale enough for the red to
            // stand out.
            const uint8_t grey = static_cast<uint8_t>(128 + (a.r + a.g + a.b) / 12);
            diff.set(x, y, d > tolerance.channel ? Rgba{255, 0, 0, 255} : Rgba{grey, grey, grey, 255});
            // With a tolerance of 2, a difference of 2 passes and 3 counts.
            if (d > tolerance.channel) ++differing;
        }
    }
    // Computed as double, so a large image can't overflow int.
    const double total = static_cast<double>(actual.width) * actual.height;
    // At 0.001, an image of 100 x 100 may have 10 differing pixels; the 11th fails it.
    if (differing <= tolerance.pixels * total) return ::testing::AssertionSuccess();
    const std::string out = actualPath(name, ".png");
    writePng(out, actual);
    writePng(actualPath(name, ".diff.png"), diff);
    return ::testing::AssertionFailure() << "golden " << name << ": " << differing << " pixels ("
                                         << 100.0 * differing / total << "%) differ by more than "
                                         << tolerance.channel << " levels, " << tolerance.pixels * 100.0
                                         << "% allowed; largest difference " << worst << " at (" << worstX << ", "
                                         << worstY << "); actual image " << out;
}

::testing::AssertionResult rendersGolden(const std::string& name, const Image& input,
                                         const std::function<void(EffectHarness&)>& setup, Tolerance tolerance) {
    EffectHarness harness(input.width, input.height);
    // An empty callback is allowed. Filter handles it obtains die with the harness when this
    // function returns.
    if (setup) setup(harness);
    return matchesGolden(name, harness.render(input), tolerance);
}

}  // namespace lumotest
