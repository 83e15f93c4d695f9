// The sticker colour filter on real GL with tables served from memory: its table at its
// intensity (50 unless set), the failures of its creation with their logs and reports, and the
// bundled colour sticker's table on the portrait.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "pendant/ColourInitData.h"
#include "support/AITestSupport.h"
#include "support/FaceTestSupport.h"
#include "support/GoldenImage.h"
#include "support/MemoryFileIO.h"
#include "support/ProgramCanvas.h"

namespace {

using lumotest::Image;
using lumotest::Rgba;

constexpr int kWidth = 640, kHeight = 480;  // the engine's inner size for such a frame
const Rgba kConstant{200, 100, 50, 255};
const char* const kStickerTable = LUMO_SOURCE_DIR "/examples/data/stickers/colour/res/cool_lut.png";

uint8_t level(int v) { return static_cast<uint8_t>((v * 255 + 31) / 63); }

class ColourFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        files.files["/res/identity.png"] =
            lumotest::lookupTablePng(64, 8, [](int r, int g, int b) { return Rgba{level(r), level(g), level(b), 255}; });
        files.files["/res/constant.png"] = lumotest::lookupTablePng(64, 8, [](int, int, int) { return kConstant; });
        files.files["/res/broken.png"] = "not an image at all";
        files.files[kStickerTable] = lumotest::readFileBytes(kStickerTable);
    }
    // `frames` frames through an engine with the colour filter made from `init` (none: null).
    Image render(lumotest::EffectHarness& harness, lumo::FilterInitData* init, int intensity = -1, int frames = 2) {
        lumo::IFilterRef* ref = harness.createFilter(lumo::FilterType_Colour, init);
        EXPECT_NE(ref, nullptr);
        if (ref && intensity >= 0) ref->setIntensity(intensity);
        return harness.render(frame, frames);
    }

    lumotest::HostContext host;
    lumotest::MemoryFileIO files;
    lumotest::ScopedFileIO reader{&files};
    lumotest::LevelLogCapture log;
    const Image frame = lumotest::noiseImage(kWidth, kHeight, 5);
};

// The constant table by intensity, the default 50 included: a linear blend towards it.
TEST_F(ColourFilterTest, AppliesItsTableAtItsIntensity) {
    for (int intensity : {-1, 0, 100}) {
        SCOPED_TRACE(intensity < 0 ? "default" : std::to_string(intensity));
        lumotest::EffectHarness harness(kWidth, kHeight);
        lumo::ColourInitData init("/res/constant.png");
        const Image out = render(harness, &init, intensity);
        const float t = (intensity < 0 ? 50 : intensity) / 100.0f;
        Image expected = frame;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Rgba s = frame.at(x, y);
                auto mix = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); };
                expected.set(x, y, Rgba{mix(s.r, kConstant.r), mix(s.g, kConstant.g), mix(s.b, kConstant.b), s.a});
            }
        EXPECT_EQ(lumotest::firstDifference(out, expected, intensity == 0 ? 0 : 1, "rgb"), "");
        EXPECT_TRUE(harness.errors().errors().empty());
    }
    lumotest::EffectHarness harness(kWidth, kHeight);
    lumo::ColourInitData identity("/res/identity.png");
    EXPECT_EQ(lumotest::firstDifference(render(harness, &identity, 100), frame, 1, "rgb"), "");
}

struct BadTable {
    const char* name;
    const char* path;  // null: no creation data at all
    const char* message;
    int reported;  // engine error reported (with filter type 3000), 0 for none
};
void PrintTo(const BadTable& c, std::ostream* os) { *os << c.name; }

class ColourFilterBadTableTest : public ColourFilterTest, public ::testing::WithParamInterface<BadTable> {};

// Logged and reported (or only logged) once; then every frame passes unchanged and says so.
TEST_P(ColourFilterBadTableTest, FramesPassUnchanged) {
    const BadTable& c = GetParam();
    lumotest::EffectHarness harness(kWidth, kHeight);
    lumo::ColourInitData init(c.path ? c.path : "");
    EXPECT_EQ(lumotest::firstDifference(render(harness, c.path ? &init : nullptr, 100, 3), frame, 0), "");
    EXPECT_EQ(log.count(c.message, lumo::LogLevel_Error), 1) << log.dump();
    EXPECT_EQ(log.count("ColourFilter: _lookupTexture is null.", lumo::LogLevel_Error), 3);
    const auto errors = harness.errors().errors();
    if (c.reported) {
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], std::make_pair(c.reported, static_cast<int>(lumo::FilterType_FaceLifting)));
    } else {
        EXPECT_TRUE(errors.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, ColourFilterBadTableTest,
    ::testing::Values(
        BadTable{"NoCreationData", nullptr, "ColourSubFilter: lookupTablePath is empty.", 23},
        BadTable{"EmptyPath", "", "ColourSubFilter: lookupTablePath is empty.", 23},
        BadTable{"MissingFile", "/res/missing.png", "ColourSubFilter: lookupTablePath is not exist.", 0},
        BadTable{"NotAnImage", "/res/broken.png",
                 "ColourSubFilter: create lookupTexture from lookupTablePath fail. lookupTablePath=/res/broken.png", 24}),
    [](const ::testing::TestParamInfo<BadTable>& info) { return std::string(info.param.name); });

// The bundled colour sticker's cool grade at the sticker's 70.
TEST_F(ColourFilterTest, StickerTableOnThePortraitMatchesItsGolden) {
    const Image portrait = lumotest::loadPng(lumotest::astronautImagePath());
    lumotest::EffectHarness harness(portrait.width, portrait.height);
    lumo::ColourInitData init(kStickerTable);
    harness.createFilter(lumo::FilterType_Colour, &init)->setIntensity(70);
    EXPECT_TRUE(lumotest::matchesGolden("colour_sticker_cool_70", harness.render(portrait)));
    EXPECT_TRUE(harness.errors().errors().empty());
}

}  // namespace
