// The teeth whitening filter on real GL with the bundled teeth table: on the portrait, with the
// face the real models find (her teeth show), teeth come out brighter and less yellow and nothing
// beyond the mouth opening changes; frames that must pass unchanged do, with a generated face.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "filters/lookup/LookupFilter.h"
#include "quon_effects.h"
#include "filters/teeth/TeethWhiteningFilter.h"
#include "support/AITestSupport.h"
#include "support/FaceTestSupport.h"
#include "support/GoldenImage.h"
#include "support/MemoryFileIO.h"
#include "support/PortraitEffectTest.h"
#include "support/PublishedFace.h"

namespace {

using lumotest::Image;
using lumotest::Rgba;

constexpr int kSize = lumotest::kPortraitSize;
const char* const kTeethTable = LUMO_SOURCE_DIR "/examples/data/resources/teeth_whitening/teeth_whitening_lut.png";
// The inner lip contour, as the filter masks it.
constexpr int kInnerLip[12] = {78, 81, 82, 13, 312, 310, 308, 318, 317, 14, 87, 88};

double luma(Rgba c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }
double yellowness(Rgba c) { return (c.r + c.g) / 2.0 - c.b; }

// The face scaled to the 512 x 512 portrait, rows y down.
struct MouthPolygon {
    double x[12], row[12];
    explicit MouthPolygon(const lumotest::TestFace& face) {
        const auto& points = face.landmarks.faces[0].points;
        for (int i = 0; i < 12; ++i) {
            x[i] = points[kInnerLip[i]][0] * kSize / face.width;
            row[i] = lumotest::rowOfFaceY(points[kInnerLip[i]][1] * kSize / face.height, kSize);
        }
    }
    bool contains(double px, double py) const {
        bool in = false;
        for (int i = 0, j = 11; i < 12; j = i++) {
            if ((row[i] > py) != (row[j] > py) && px < (x[j] - x[i]) * (py - row[i]) / (row[j] - row[i]) + x[i]) in = !in;
        }
        return in;
    }
    // Within `margin` pixels of the polygon (a square neighbourhood of the pixel centre).
    bool near(int px, int py, int margin) const {
        for (int dy = -margin; dy <= margin; ++dy)
            for (int dx = -margin; dx <= margin; ++dx)
                if (contains(px + 0.5 + dx, py + 0.5 + dy)) return true;
        return false;
    }
};

// The canonical face over her face with the lower lip lowered by `rows`: the mouth opens.
lumotest::TestFace openedCanonicalFace(float rows) {
    lumotest::TestFace face = lumotest::canonicalPortraitFace();
    lumotest::openMouth(&face, rows);
    return face;
}

class TeethWhiteningFilterTest : public lumotest::PortraitEffectTest {
protected:
    void SetUp() override {
        PortraitEffectTest::SetUp();
        files.files[kTeethTable] = lumotest::readFileBytes(kTeethTable);
    }

    // The portrait through the filter with the bundled table (or none) at `intensity`.
    Image whitened(const lumotest::TestFace& face, int intensity, bool withTable = true) {
        lumotest::ScopedPublishedFace published(face);
        lumotest::EffectHarness harness(kSize, kSize);
        auto* teeth = dynamic_cast<lumo::ILookupFilterRef*>(harness.createFilter(lumo::FilterType_TeethWhitening));
        EXPECT_NE(teeth, nullptr);
        if (!teeth) return Image();
        teeth->setIntensity(intensity);
        if (withTable) teeth->setLookupTable(kTeethTable);
        Image out = harness.render(portrait);
        EXPECT_TRUE(harness.errors().errors().empty());
        return out;
    }

    lumotest::MemoryFileIO files;
    lumotest::ScopedFileIO reader{&files};
    lumotest::LevelLogCapture log;
};

TEST_F(TeethWhiteningFilterTest, HerTeethComeOutBrighterAndLessYellowAndNothingElseChanges) {
    lumotest::TestFace face;
    std::string why;
    if (!lumotest::realPortraitFace(&face, &why)) GTEST_SKIP() << why;
    ASSERT_TRUE(lumo::filter::TeethWhiteningFilter::isMouthOpen(face.landmarks.faces[0])) << "her mouth is open";
    const Image out = whitened(face, 100);
    EXPECT_TRUE(lumotest::matchesGolden("teeth_whitening_100", out, lumotest::Tolerance{2, 0.0001}));

    const MouthPolygon mouth(face);
    int teeth = 0, changedAway = 0;
    double lumaGain = 0, yellowDrop = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const Rgba was = plain.at(x, y), now = out.at(x, y);
            if (mouth.contains(x + 0.5, y + 0.5) && luma(was) > 150) {  // teeth: bright, inside the lips
                ++teeth;
                lumaGain += luma(now) - luma(was);
                yellowDrop += yellowness(was) - yellowness(now);
            } else if (!(was == now) && !mouth.near(x, y, 3)) {
                ++changedAway;  // lips, skin, anything three pixels beyond the opening
            }
        }
    }
    ASSERT_GT(teeth, 50);
    EXPECT_GT(lumaGain / teeth, 1.0) << "mean brightness gain of the teeth";
    EXPECT_GT(yellowDrop / teeth, 1.5) << "mean loss of yellow of the teeth";
    EXPECT_EQ(changedAway, 0);
}

struct UnchangedCase {
    const char* name;
    lumotest::TestFace (*face)();
    int intensity;
    bool withTable;
};
void PrintTo(const UnchangedCase& c, std::ostream* os) { *os << c.name; }

class TeethWhiteningUnchangedTest : public TeethWhiteningFilterTest,
                                    public ::testing::WithParamInterface<UnchangedCase> {};

TEST_P(TeethWhiteningUnchangedTest, FramePassesUnchanged) {
    const UnchangedCase& c = GetParam();
    EXPECT_EQ(lumotest::maxChannelDifference(whitened(c.face(), c.intensity, c.withTable), plain), 0);
    if (!c.withTable) {
        EXPECT_TRUE(log.contains("not set lookupTexture", lumo::LogLevel_Warn));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, TeethWhiteningUnchangedTest,
    ::testing::Values(
        UnchangedCase{"LipsTogether",
                      [] {
                          lumotest::TestFace face = lumotest::canonicalPortraitFace();
                          auto& points = face.landmarks.faces[0].points;
                          points[14][1] = points[13][1];
                          return face;
                      },
                      100, true},
        UnchangedCase{"NoFace", [] { return lumotest::TestFace{}; }, 100, true},
        UnchangedCase{"OpenMouthAtIntensityZero", [] { return openedCanonicalFace(8); }, 0, true},
        UnchangedCase{"OpenMouthWithoutATable", [] { return openedCanonicalFace(8); }, 100, false}),
    [](const ::testing::TestParamInfo<UnchangedCase>& info) { return std::string(info.param.name); });

// The generated open mouth is whitened: the unchanged cases above do not pass by accident.
TEST_F(TeethWhiteningFilterTest, AGeneratedOpenMouthIsWhitened) {
    const lumotest::TestFace face = openedCanonicalFace(8);
    ASSERT_TRUE(lumo::filter::TeethWhiteningFilter::isMouthOpen(face.landmarks.faces[0]));
    EXPECT_GT(lumotest::maxChannelDifference(whitened(face, 100), plain), 2);
}

// Through the C functions, the teeth table comes from the resource directory handed over
// before the instance is made, and the filter applies it.
class TeethWhiteningThroughTheCFunctions : public lumotest::PortraitEffectTest {};

TEST_F(TeethWhiteningThroughTheCFunctions, TheResourcesTableWhitensAnOpenMouth) {
    const char* resources[] = {LUMO_SOURCE_DIR "/examples/data/resources/teeth_whitening"};
    quon_effects_set_resources(resources, 1);
    lumotest::ScopedPublishedFace face(openedCanonicalFace(8));
    quon_effects_handle handle = nullptr;
    quon_effects_create(&handle);
    quon_effects_teeth_whitening_param param{100};
    quon_effects_set_teeth_whitening_param(handle, &param);
    quon_effects_enable_teeth_whitening(handle, true);
    quon_effects_init_env(handle, kSize, kSize);
    const GLuint texture = lumotest::uploadTexture(portrait);
    quon_effects_video_frame_param frame{kSize, kSize, 2};
    for (int i = 0; i < 2; ++i) quon_effects_process_texture(handle, static_cast<int>(texture), frame);
    const Image out = lumotest::readTexture(texture, kSize, kSize);
    lumotest::deleteTexture(texture);
    quon_effects_destroy(&handle);
    EXPECT_GT(lumotest::maxChannelDifference(out, plain), 2);
}

}  // namespace
