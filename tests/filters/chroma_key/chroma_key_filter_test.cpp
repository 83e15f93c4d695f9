// The chroma key on real GL: the alpha it writes against a CPU reference of its formula on a
// gradient from the key colour away from it, and a green-screen frame made here keyed over a new
// background.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/LumoService.h"
#include "filters/chroma_key/ChromaKeyFilter.h"
#include "filters/segment_filter/BackgroundFilter.h"
#include "support/FaceTestSupport.h"
#include "support/GoldenImage.h"
#include "support/MemoryFileIO.h"

namespace {

using lumotest::Image;
using lumotest::Rgba;

// Frames are 640 x 480, the engine's inner size for them, so the filter sees them texel for texel.
constexpr int kW = 640, kH = 480;

double chromaDistance(Rgba c, const float key[2]) {
    const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
    const double cb = -0.100644 * r - 0.338572 * g + 0.439216 * b + 0.501961;
    const double cr = 0.439216 * r - 0.398942 * g - 0.040274 * b + 0.501961;
    return std::hypot(cb - key[0], cr - key[1]);
}

// The alpha the key writes at (x, y): the mean distance over both diagonals (clamped at the
// frame's edges, the centre on each), the smaller of the means over 1 and borderSize texels,
// then ((d - similarity) / smoothness) clamped to 0..1 to the power 1.5, times the opacity.
double referenceAlpha(const Image& image, int x, int y, const ChromaKeyState& s) {
    auto at = [&](int px, int py) {
        return chromaDistance(image.at(std::clamp(px, 0, image.width - 1), std::clamp(py, 0, image.height - 1)),
                              s.keyChroma);
    };
    auto windowed = [&](int n) {
        double sum = 0;
        for (int i = -n; i <= n; ++i) sum += at(x + i, y + i) + at(x + i, y - i);
        return sum / (2 * n + 1) / 2;
    };
    const double d = std::min(windowed(1), windowed(s.borderSize));
    const double mask = std::pow(std::clamp((d - s.similarity) / s.smoothness, 0.0, 1.0), 1.5);
    return image.at(x, y).a / 255.0 * s.color[3] * mask;
}

// Green at the left to magenta at the right (the chroma distance rises evenly along x), crossed
// by a red column every 37 pixels and a white row every 29, where the border size matters.
Image gradientFrame() {
    Image image(kW, kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const auto m = static_cast<uint8_t>(255 * x / (kW - 1));
            Rgba c{m, static_cast<uint8_t>(255 - m), m, 255};
            if (x % 37 == 0) c = Rgba{255, 0, 0, 255};
            if (y % 29 == 0) c = lumotest::kWhite;
            image.set(x, y, c);
        }
    }
    return image;
}

struct KeyCase {
    const char* name;
    float similarity, smoothness;
    int opacity, borderSetting;
    // Alpha levels of difference allowed. GL samples the window's texels with a little sub-texel
    // error, which a narrow smoothness band multiplies where a column or row stands out.
    int tolerance = 2;
};
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class ChromaKeyFilterTest : public ::testing::TestWithParam<KeyCase> {
protected:
    void SetUp() override { ASSERT_TRUE(host.ok()); }
    lumotest::HostContext host;
};

// Similarity moves the edge, smoothness widens it, the border size widens the window, opacity
// scales the alpha, and the colours stay as they were.
TEST_P(ChromaKeyFilterTest, AlphaFollowsTheFormulaOnAGradient) {
    const KeyCase& c = GetParam();
    lumotest::EffectHarness harness(kW, kH);
    auto* key = dynamic_cast<lumo::IChromaKeyFilterRef*>(harness.createFilter(lumo::FilterType_ChromaKey));
    ASSERT_NE(key, nullptr);
    key->setSimilarity(c.similarity);
    key->setSmoothness(c.smoothness);
    key->setOpacity(c.opacity);
    key->setBorderSize(c.borderSetting);
    ChromaKeyState state;
    state.setSimilarity(c.similarity);
    state.setSmoothness(c.smoothness);
    state.setOpacity(c.opacity);
    state.setBorderSize(c.borderSetting);

    const Image frame = gradientFrame();
    harness.render(frame, 1);
    const Image out = harness.render(frame, 1);
    int worst = 0, transparent = 0, opaque = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const int expected = static_cast<int>(std::lround(referenceAlpha(frame, x, y, state) * 255));
            const Rgba p = out.at(x, y), f = frame.at(x, y);
            worst = std::max(worst, std::abs(p.a - expected));
            ASSERT_TRUE(p.r == f.r && p.g == f.g && p.b == f.b) << x << "," << y;
            if (expected == 0) ++transparent;
            if (expected == 255) ++opaque;
        }
    }
    EXPECT_LE(worst, c.tolerance);
    EXPECT_GT(transparent, kW * kH / 20);  // the case keys a real part of the frame
    if (c.opacity == 100) {
        EXPECT_GT(opaque, kW * kH / 20);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ChromaKeyFilterTest,
    ::testing::Values(KeyCase{"Defaults", 67, 80, 100, 10}, KeyCase{"LowSimilarity", 30, 80, 100, 10},
                      KeyCase{"HighSimilarity", 90, 80, 100, 10}, KeyCase{"SharpEdge", 67, 5, 100, 10, 16},
                      KeyCase{"SoftEdge", 40, 100, 100, 10}, KeyCase{"BorderOfThree", 67, 80, 100, 35},
                      KeyCase{"BorderOfTen", 67, 80, 100, 100}, KeyCase{"BorderOfNone", 67, 80, 100, 0},
                      KeyCase{"HalfOpacity", 67, 80, 50, 10}, KeyCase{"NoSmoothnessIsAHardEdge", 67, 0, 100, 10}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// A green-screen frame: a red disc and a white block with soft edges on green. Keyed over a
// striped background, the green becomes the background and the figure stays.
Image greenScreen() {
    Image image(kW, kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const double disc = std::clamp(80.0 - std::hypot(x - 220.0, y - 240.0), 0.0, 2.0) / 2.0;
            const double block = (x >= 380 && x < 520 && y >= 120 && y < 380) ? 1.0 : 0.0;
            const double r = 255 * std::max(disc, block), g = 255 * (1 - disc), b = 255 * block;
            image.set(x, y, Rgba{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255});
        }
    }
    return image;
}

TEST(ChromaKeyBackgroundTest, GreenBecomesTheBackground) {
    lumotest::HostContext host;
    ASSERT_TRUE(host.ok());
    lumotest::MemoryFileIO files;
    lumo::IFileIO* previous = lumo::getService()->getFileIO();
    lumo::getService()->setFileIO(&files);
    Image stripes(160, 90);
    for (int y = 0; y < stripes.height; ++y)
        for (int x = 0; x < stripes.width; ++x)
            stripes.set(x, y, (x / 20) % 2 ? Rgba{30, 60, 200, 255} : Rgba{240, 200, 40, 255});
    files.files["stripes.png"] = lumotest::encodePng(stripes.width, stripes.height, 4, stripes.pixels);
    Image out;
    {
        lumotest::EffectHarness harness(kW, kH);
        ASSERT_NE(harness.createFilter(lumo::FilterType_ChromaKey), nullptr);
        auto* background = dynamic_cast<lumo::IBackgroundFilterRef*>(harness.createFilter(lumo::FilterType_Background));
        ASSERT_NE(background, nullptr);
        background->setBackgroundClipType(lumo::BackgroundClipType_Stretch);
        background->setBackgroundPath("stripes.png");
        const Image frame = greenScreen();
        harness.render(frame, 1);
        out = harness.render(frame, 1);
        EXPECT_TRUE(harness.errors().errors().empty());
    }
    lumo::getService()->setFileIO(previous);
    EXPECT_EQ(out.at(10, 10), (Rgba{240, 200, 40, 255}));    // green: stripe 0 of the background
    EXPECT_EQ(out.at(620, 470), (Rgba{30, 60, 200, 255}));   // stripe 7
    EXPECT_EQ(out.at(220, 240), (Rgba{255, 0, 0, 255}));     // the disc
    EXPECT_EQ(out.at(450, 250), (Rgba{255, 255, 255, 255})); // the block
    EXPECT_TRUE(lumotest::matchesGolden("chroma_key_green_screen", out, lumotest::Tolerance{2, 0.001}));
}

}  // namespace
