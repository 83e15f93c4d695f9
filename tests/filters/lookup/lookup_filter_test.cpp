// The lookup-table filters on real GL with tables made in the test and served from memory: an
// identity table gives the frame back, a constant one a constant colour, the intensity blends
// linearly, a table directory works, and a missing or broken table is reported once while the
// frame comes back unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/FilterManager.h"
#include "core/LumoService.h"
#include "filters/lookup/LookupFilter.h"
#include "support/AITestSupport.h"
#include "support/GoldenImage.h"
#include "support/MemoryFileIO.h"
#include "support/PortraitEffectTest.h"
#include "support/ProgramCanvas.h"

namespace {

using lumotest::Image;
using lumotest::Rgba;

// 640 x 480 is the engine's inner size for such a frame: the chain copies it exactly.
constexpr int kWidth = 640, kHeight = 480;

// A 512 x 512 colour-filter table: square 8 row + column holds blue level 8 row + column.
std::string tablePng(const std::function<Rgba(int r, int g, int b)>& entry) { return lumotest::lookupTablePng(64, 8, entry); }

uint8_t level(int v) { return static_cast<uint8_t>((v * 255 + 31) / 63); }
const Rgba kConstant{200, 100, 50, 255};
const Rgba kOther{20, 140, 230, 255};

class LookupFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        files.files["/tables/identity.png"] = tablePng([](int r, int g, int b) { return Rgba{level(r), level(g), level(b), 255}; });
        files.files["/tables/constant.png"] = tablePng([](int, int, int) { return kConstant; });
        files.files["/tables/other.png"] = tablePng([](int, int, int) { return kOther; });
        // 32 levels in 256 x 256: not the layout the filter takes a table for, so drawn through
        // its squares as they fall.
        files.files["/tables/small.png"] = lumotest::lookupTablePng(32, 8, [](int, int, int) { return kConstant; });
        files.files["/tables/broken.png"] = "not an image at all";
        files.files["/tables/dir/config.json"] = R"({"version": "1", "lut": "cube.png"})";
        files.files["/tables/dir/cube.png"] = files.files["/tables/constant.png"];
        files.files["/tables/escape/config.json"] = R"({"version": "1", "lut": "../constant.png"})";
        files.files["/tables/nolut/config.json"] = R"({"version": "1"})";
        files.files["/tables/notjson/config.json"] = "{{{";
    }

    // An engine with a lookup filter of `type`, its table set through the handle when given.
    lumo::ILookupFilterRef* addLookup(lumotest::EffectHarness& harness, const char* path, int intensity = 100,
                                      lumo::FilterType type = lumo::FilterType_Lookup) {
        auto* ref = dynamic_cast<lumo::ILookupFilterRef*>(harness.createFilter(type));
        EXPECT_NE(ref, nullptr);
        if (!ref) return nullptr;
        ref->setIntensity(intensity);
        if (path) ref->setLookupTable(path);
        return ref;
    }
    int reports(lumotest::EffectHarness& harness, int code) {
        int n = 0;
        for (const auto& error : harness.errors().errors()) {
            if (error == std::make_pair(code, static_cast<int>(lumo::FilterType_Lookup))) ++n;
        }
        return n;
    }

    lumotest::HostContext host;
    lumotest::MemoryFileIO files;
    lumotest::ScopedFileIO reader{&files};
    lumotest::LevelLogCapture log;
    const Image frame = lumotest::noiseImage(kWidth, kHeight, 3);
};

TEST_F(LookupFilterTest, IdentityTableGivesTheFrameBack) {
    lumotest::EffectHarness harness(kWidth, kHeight);
    addLookup(harness, "/tables/identity.png");
    EXPECT_EQ(lumotest::firstDifference(harness.render(frame), frame, 1, "rgb"), "");
    EXPECT_TRUE(harness.errors().errors().empty());
}

// The constant table at intensities 0, 25, 50, 100: a linear blend from the frame to the constant.
TEST_F(LookupFilterTest, IntensityBlendsLinearlyTowardsTheTable) {
    for (int intensity : {0, 25, 50, 100}) {
        SCOPED_TRACE(intensity);
        lumotest::EffectHarness harness(kWidth, kHeight);
        addLookup(harness, "/tables/constant.png", intensity);
        Image expected = frame;
        const float t = intensity / 100.0f;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Rgba s = frame.at(x, y);
                auto mix = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); };
                expected.set(x, y, Rgba{mix(s.r, kConstant.r), mix(s.g, kConstant.g), mix(s.b, kConstant.b), s.a});
            }
        EXPECT_EQ(lumotest::firstDifference(harness.render(frame), expected, intensity == 0 ? 0 : 1, "rgb"), "");
    }
}

// Each table set replaces the one before, though its texture may take the name of the one
// deleted before it; a table of another size still works.
TEST_F(LookupFilterTest, EachTableSetIsTheOneDrawnThrough) {
    lumotest::EffectHarness harness(kWidth, kHeight);
    lumo::ILookupFilterRef* ref = addLookup(harness, "/tables/constant.png");
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(harness.render(frame).at(5, 5), kConstant);
    ref->setLookupTable("/tables/identity.png");
    EXPECT_EQ(lumotest::firstDifference(harness.render(frame), frame, 1, "rgb"), "");
    ref->setLookupTable("/tables/other.png");
    EXPECT_EQ(lumotest::firstDifference(harness.render(frame), lumotest::solidImage(kWidth, kHeight, kOther), 1, "rgb"),
              "");
    ref->setLookupTable("/tables/small.png");
    EXPECT_EQ(lumotest::firstDifference(harness.render(frame), lumotest::solidImage(kWidth, kHeight, kConstant), 1,
                                        "rgb"),
              "");
    EXPECT_TRUE(harness.errors().errors().empty());
}

// A directory's "config.json" names the image inside it; the creation parameter sets a table too.
TEST_F(LookupFilterTest, TableDirectoryAndCreationParameter) {
    {
        lumotest::EffectHarness harness(kWidth, kHeight);
        addLookup(harness, "/tables/dir");
        EXPECT_EQ(lumotest::firstDifference(harness.render(frame), lumotest::solidImage(kWidth, kHeight, kConstant), 1,
                                            "rgb"),
                  "");
        EXPECT_TRUE(log.contains("create lookupTexture from lookupTablePath=/tables/dir/cube.png", lumo::LogLevel_Info));
    }
    lumotest::EffectHarness harness(kWidth, kHeight);
    lumo::FilterInitData init("/tables/constant.png");
    harness.createFilter(lumo::FilterType_Lookup, &init)->setIntensity(100);
    EXPECT_EQ(harness.render(frame).at(5, 5), kConstant);
}

struct BadTable {
    const char* name;
    const char* path;
    int code;       // engine error reported
    const char* message;
};
void PrintTo(const BadTable& c, std::ostream* out) { *out << c.name; }

class LookupFilterBadTableTest : public LookupFilterTest, public ::testing::WithParamInterface<BadTable> {};

// Reported once, however many frames follow; the frame comes back unchanged with a warning.
TEST_P(LookupFilterBadTableTest, IsReportedOnceAndTheFrameComesBack) {
    const BadTable c = GetParam();
    lumotest::EffectHarness plainHarness(kWidth, kHeight);
    const Image plain = plainHarness.render(frame);
    lumotest::EffectHarness harness(kWidth, kHeight);
    lumo::ILookupFilterRef* ref = addLookup(harness, c.path);
    EXPECT_EQ(lumotest::maxChannelDifference(harness.render(frame, 3), plain), 0);
    ref->setLookupTable(c.path);  // the same path again: nothing
    EXPECT_EQ(reports(harness, c.code), 1);
    EXPECT_EQ(harness.errors().errors().size(), 1u);
    EXPECT_TRUE(log.contains(std::string("lumo:filter:LookupFilter: ") + c.message, lumo::LogLevel_Error)) << log.dump();
    EXPECT_TRUE(log.contains("lumo:filter:LookupFilter: not set lookupTexture", lumo::LogLevel_Warn));
}

INSTANTIATE_TEST_SUITE_P(
    Tables, LookupFilterBadTableTest,
    ::testing::Values(BadTable{"Missing", "/tables/missing.png", 23, "lookupTablePath is empty or not exist!"},
                      BadTable{"NotAnImage", "/tables/broken.png", 24,
                               "create lookupTexture from lookupTablePath fail. lookupTablePath=/tables/broken.png"},
                      BadTable{"DirectoryWithoutLut", "/tables/nolut", 23, "lookupTablePath is empty or not exist!"},
                      BadTable{"ConfigNotJson", "/tables/notjson", 23, "lookupTablePath is empty or not exist!"},
                      BadTable{"LutOutsideTheDirectory", "/tables/escape", 23, "lookupTablePath is empty or not exist!"}),
    [](const ::testing::TestParamInfo<BadTable>& info) { return std::string(info.param.name); });

// A missing table keeps the one before; an empty path first is the initial one and says nothing,
// later it is reported; a null path is reported; a good table loads once however often it is set.
TEST_F(LookupFilterTest, PathsAfterAGoodTable) {
    lumotest::EffectHarness harness(kWidth, kHeight);
    lumo::ILookupFilterRef* ref = addLookup(harness, "");
    EXPECT_TRUE(harness.errors().errors().empty());
    ref->setLookupTable("/tables/constant.png");
    ref->setLookupTable("/tables/constant.png");
    EXPECT_EQ(log.count("create lookupTexture from lookupTablePath=/tables/constant.png", lumo::LogLevel_Info), 1);
    ref->setLookupTable("/tables/missing.png");
    EXPECT_EQ(harness.render(frame).at(7, 7), kConstant) << "the previous table stays";
    ref->setLookupTable("");
    ref->setLookupTable(nullptr);
    EXPECT_TRUE(log.contains("lumo:filter:LookupFilter: lookupTablePath is nullptr.", lumo::LogLevel_Error));
    EXPECT_EQ(reports(harness, 23), 3);
}

// Whitening and rosy run among the beauty filters, the colour filter last of all.
TEST_F(LookupFilterTest, OrdersOfTheThreeKinds) {
    lumotest::EffectHarness harness(kWidth, kHeight);
    harness.createFilter(lumo::FilterType_Lookup);
    harness.createFilter(lumo::FilterType_FaceWhitening);
    harness.createFilter(lumo::FilterType_Rosy);
    std::vector<std::pair<int, int>> chain;
    harness.engine().getFilterManager()->forEach([&](const std::shared_ptr<lumo::filter::Filter>& filter, int, int) {
        chain.emplace_back(filter->getType(), filter->getOrder());
    });
    EXPECT_EQ(chain, (std::vector<std::pair<int, int>>{{1010, 0}, {3001, 1000}, {3005, 1000}, {4100, 5000}, {1011, 10000}}));
}

// The bundled tables (examples/data, made by tools/lookup_tables) on the portrait.
class BundledTablesTest : public lumotest::PortraitEffectTest {
protected:
    void SetUp() override {
        PortraitEffectTest::SetUp();
        for (const char* file : {"resources/whitening/whitening_lut.png", "resources/rosy/rosy_lut.png",
                                 "filters/warm/config.json", "filters/warm/warm_lut.png"}) {
            files.files[std::string("/data/") + file] =
                lumotest::readFileBytes(std::string(LUMO_SOURCE_DIR) + "/examples/data/" + file);
        }
    }
    lumotest::MemoryFileIO files;
    lumotest::ScopedFileIO reader{&files};
};

TEST_F(BundledTablesTest, WhiteningRosyAndAColourFilterMatchTheirGoldens) {
    struct Case {
        const char* golden;
        lumo::FilterType type;
        const char* table;
        int intensity;
    };
    for (const Case& c : {Case{"whiten_60", lumo::FilterType_FaceWhitening, "/data/resources/whitening/whitening_lut.png", 60},
                          Case{"rosy_70", lumo::FilterType_Rosy, "/data/resources/rosy/rosy_lut.png", 70},
                          Case{"filter_warm_100", lumo::FilterType_Lookup, "/data/filters/warm", 100}}) {
        SCOPED_TRACE(c.golden);
        EXPECT_GOLDEN(c.golden, portrait, [&](lumotest::EffectHarness& harness) {
            auto* ref = dynamic_cast<lumo::ILookupFilterRef*>(harness.createFilter(c.type));
            ASSERT_NE(ref, nullptr);
            ref->setIntensity(c.intensity);
            ref->setLookupTable(c.table);
        });
    }
}

}  // namespace
