// The golden-image helper: an engine without effects gives its input back as the golden shows,
// the tolerance counts what it says, and a failed or missing golden leaves the actual image in
// the build tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "support/GoldenImage.h"

namespace {

using lumotest::Image;
using lumotest::Rgba;
using lumotest::Tolerance;

// The quadrant pattern, 64 x 48, through the engine's inner size 640 x 480 and back: the
// quadrants' edges are resampled.
constexpr const char* kGolden = "harness_quadrants";

std::string actualFile(const std::string& name) { return std::string(LUMO_BINARY_DIR) + "/golden-actual/" + name; }

class GoldenImageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.ok()); }
    lumotest::HostContext host;
};

TEST_F(GoldenImageTest, AnEngineWithoutEffectsRendersTheGolden) {
    EXPECT_GOLDEN(kGolden, lumotest::quadrantPattern(64, 48), nullptr, Tolerance{0, 0});
}

// 64 x 48 is 3072 pixels: 0.001 of them allows 3.
TEST_F(GoldenImageTest, ToleranceCountsPixelsBeyondTheChannelDifference) {
    struct Case {
        const char* what;
        int changed;  // pixels changed
        int by;       // levels, in green
        bool passes;
    };
    const Case cases[] = {
        {"within the channel tolerance everywhere", 3072, 2, true},
        {"three pixels beyond it", 3, 3, true},
        {"four pixels beyond it", 4, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image image = lumotest::loadPng(std::string(LUMO_TEST_DATA_DIR) + "/golden/" + kGolden + ".png");
        ASSERT_EQ(image.width, 64);
        for (int i = 0; i < c.changed; ++i) {
            const int x = i % 64, y = i / 64;
            Rgba p = image.at(x, y);
            p.g = static_cast<uint8_t>(p.g > 128 ? p.g - c.by : p.g + c.by);
            image.set(x, y, p);
        }
        std::filesystem::remove(actualFile(std::string(kGolden) + ".diff.png"));
        EXPECT_EQ(static_cast<bool>(lumotest::matchesGolden(kGolden, image, Tolerance{2, 0.001})), c.passes);
        EXPECT_EQ(std::filesystem::exists(actualFile(std::string(kGolden) + ".diff.png")), !c.passes);
    }
    Image wrongSize = lumotest::quadrantPattern(32, 48);
    auto result = lumotest::matchesGolden(kGolden, wrongSize);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("64 x 48"), std::string::npos) << result.message();
}

TEST_F(GoldenImageTest, MissingGoldenFailsAndWritesTheActualImage) {
    const std::string name = "harness_missing_golden";
    std::filesystem::remove(actualFile(name + ".png"));
    const Image image = lumotest::quadrantPattern(16, 8);
    auto result = lumotest::matchesGolden(name, image);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("no golden image"), std::string::npos) << result.message();
    const Image written = lumotest::loadPng(actualFile(name + ".png"));
    EXPECT_EQ(lumotest::maxChannelDifference(written, image), 0);
}

}  // namespace
