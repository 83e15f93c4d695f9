// The face-shape warp (3050) in the engine's chain on real GL. On the portrait with the real
// models' face (skipped without them) each part does what a user expects, pixels outside the
// face box stay as they were, and every part at 0 gives the frame back. Without models the
// canonical face drives the intensity mapping and the pass-through cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "core/FilterManager.h"
#include "ai/face/model/FaceRegionOps.h"
#include "core/LumoContext.h"
#include "filters/facial/FacialMicroAdjustFilter.h"
#include "support/FaceMeasures.h"
#include "support/FaceTestSupport.h"
#include "support/GoldenImage.h"
#include "support/PortraitEffectTest.h"
#include "support/PublishedFace.h"

namespace {

using lumo::FacialIndex;
using lumotest::EffectHarness;
using lumotest::Image;
using lumotest::TestFace;

// Drives the face-shape warp through its public handle and checks both what it draws and the
// strength it keeps. A render test describes its chain as a closure from warpSetup; the closure
// runs in a fresh harness while a scoped face is published, and the result is compared with
// `plain` or a golden image, or measured. The real-face fixture skips its tests when no face can
// be had, and the canonical-face fixture needs no models. Strength tests set an intensity on the
// handle and read the result from the filter object looked up in the engine.
struct Point {
    float x, y;
};

// Takes the point from the first face, so the landmarks must hold at least one; just x and y are
// kept.
Point pointOf(const TestFace& face, int index) {
    return {face.landmarks.faces[0].points[index][0], face.landmarks.faces[0].points[index][1]};
}

// The cast gives null when the filter could not be created or its handle has another interface, so
// callers check the result before using it.
lumo::IFacialMicroAdjustFilterRef* createWarp(EffectHarness& harness) {
    return dynamic_cast<lumo::IFacialMicroAdjustFilterRef*>(harness.createFilter(lumo::FilterType_FacialMicroAdjust));
}

// Looks the filter up in the engine by type, because its strength is read from the filter and not
// from the handle. The result is null once the filter is deleted, which the test of the orphaned
// handle relies on.
std::shared_ptr<lumo::filter::FacialMicroAdjustFilter> warpFilterOf(EffectHarness& harness) {
    return std::dynamic_pointer_cast<lumo::filter::FacialMicroAdjustFilter>(
        harness.engine().getFilterManager()->findByType(lumo::FilterType_FacialMicroAdjust));
}

// Serves both as one step of warpSetup and as the parameter of the golden tests.
struct PartSetting {
    FacialIndex part;
    int intensity;
};

// Declared ahead because PrintTo below calls it before its definition.
const char* partName(FacialIndex part);

// GoogleTest finds this through argument-dependent lookup when it prints a parameter, so it must
// stay in the same namespace as PartSetting.
void PrintTo(const PartSetting& setting, std::ostream* os) { *os << partName(setting.part) << " " << setting.intensity; }

// The names end up in golden image names and test names, so renaming one also changes which golden
// image is looked up. They must stick to letters, digits and underscores, which is what GoogleTest
// accepts in a test name.
const char* partName(FacialIndex part) {
    switch (part) {
        case lumo::FacialIndex_FaceLifting: return "face_lifting";
        case lumo::FacialIndex_Mouth: return "small_mouth";
        case lumo::FacialIndex_Chin: return "long_chin";
        case lumo::FacialIndex_BigEye: return "big_eyes";
        case lumo::FacialIndex_Nose: return "narrow_nose";
        default: return "not_a_part";
    }
}

// Sets up the warp in a harness, its parts at the given intensities.
std::function<void(EffectHarness&)> warpSetup(std::vector<PartSetting> parts) {
    // The list is captured by value because the closure runs after warpSetup has returned and its
    // argument is gone.
    return [parts](EffectHarness& harness) {
        harness.createFilter(lumo::FilterType_FaceMesh);
        auto* warp = createWarp(harness);
        // ASSERT_NE needs a function that returns void, and it leaves just this closure: a caller
        // would still go on to render after a failure here.
        ASSERT_NE(warp, nullptr);
        for (const PartSetting& setting : parts) warp->setEffectIntensity(setting.part, setting.intensity);
    };
}

// `input` through the chain with `face` published in the face mesh filter's place.
Image renderWithFace(const Image& input, const TestFace& face, const std::function<void(EffectHarness&)>& setup) {
    // Declared before the harness and therefore destroyed after it, so the face stays published
    // for the engine's whole life.
    lumotest::ScopedPublishedFace published(face);
    EffectHarness harness(input.width, input.height);
    setup(harness);
    return harness.render(input);
}

// Also serves as the list of parts: other tests walk it and put in 0 or 60 as the intensity. A
// part left out here is missed by those tests too.
const std::vector<PartSetting> kAllPartsAt100 = {{lumo::FacialIndex_FaceLifting, 100},
                                                 {lumo::FacialIndex_Mouth, 100},
                                                 {lumo::FacialIndex_Chin, 100},
                                                 {lumo::FacialIndex_BigEye, 100},
                                                 {lumo::FacialIndex_Nose, 100}};

class FacialMicroAdjustRealFaceTest : public lumotest::PortraitEffectTest {
protected:
    // Skipping in SetUp keeps the test body from running, so the tests can use `face` without
    // checking it.
    void SetUp() override {
        PortraitEffectTest::SetUp();
        std::string why;
        if (!lumotest::realPortraitFace(&face, &why)) GTEST_SKIP() << why;
    }
    Image renderPortrait(const std::function<void(EffectHarness&)>& setup) {
        return renderWithFace(portrait, face, setup);
    }
    // The real models' face on `image`, which must be found.
    TestFace measure(const Image& image) {
        TestFace found;
        std::string why;
        // EXPECT and not ASSERT, because this function returns a value. When no face is found the
        // test is marked as failed but carries on with whatever `found` holds.
        EXPECT_TRUE(lumotest::realFaceOf(image, &found, &why)) << why;
        return found;
    }

    TestFace face;
};

TEST_F(FacialMicroAdjustRealFaceTest, BigEyesOpensTheEyesMoreWithTheIntensity) {
    // All three counts use the landmarks of the untouched portrait, so a difference comes from the
    // pixels and not from a new detection.
    const int none = lumotest::darkEyePixels(plain, face);
    const int half = lumotest::darkEyePixels(renderPortrait(warpSetup({{lumo::FacialIndex_BigEye, 50}})), face);
    const int full = lumotest::darkEyePixels(renderPortrait(warpSetup({{lumo::FacialIndex_BigEye, 100}})), face);
    EXPECT_GT(half, none);
    EXPECT_GT(full, half);
    // With 1000 dark pixels at the start, the count at 100 has to be above 1100.
    EXPECT_GT(full, none * 1.1) << "the eyes' dark area grows by more than a tenth at 100";
}

TEST_F(FacialMicroAdjustRealFaceTest, FaceLiftingNarrowsTheJawMoreWithTheIntensity) {
    // Here the models run again on each picture, the unwarped one included, so that the widths
    // compared all come from the same kind of measurement. A jaw 200 wide has to come out below
    // 194 at full intensity.
    const float none = lumotest::meshJawWidth(measure(plain));
    const float half = lumotest::meshJawWidth(measure(renderPortrait(warpSetup({{lumo::FacialIndex_FaceLifting, 50}}))));
    const float full = lumotest::meshJawWidth(measure(renderPortrait(warpSetup({{lumo::FacialIndex_FaceLifting, 100}}))));
    EXPECT_LT(half, none);
    EXPECT_LT(full, half);
    EXPECT_LT(full, none * 0.97f) << "the jaw narrows by more than 3% at 100";
}

TEST_F(FacialMicroAdjustRealFaceTest, EveryPartAtZeroGivesTheFrameBack) {
    // A difference of 0 asks for identical pixels, so even the rounding of a needless resampling
    // would fail. The empty list covers the defaults, and the second case below covers explicit
    // calls with 0.
    EXPECT_EQ(lumotest::maxChannelDifference(renderPortrait(warpSetup({})), plain), 0)
        << "a fresh warp (every part enabled at 0)";
    std::vector<PartSetting> setToZero;
    for (const PartSetting& setting : kAllPartsAt100) setToZero.push_back({setting.part, 0});
    EXPECT_EQ(lumotest::maxChannelDifference(renderPortrait(warpSetup(setToZero)), plain), 0)
        << "every part set back to 0";
}

TEST_F(FacialMicroAdjustRealFaceTest, PixelsOutsideTheFaceBoxStayAsTheyWere) {
    const Image with = renderPortrait(warpSetup(kAllPartsAt100));
    // The face box in the analysed frame's pixels, rows counted from the top: around the mesh,
    // half as large again as the mesh's width, from a third of that height above the mesh's
    // centre to half below.
    const lumo::FaceRegion region = lumo::face::regionAroundMesh(face.landmarks.faces[0], face.height);
    // The region's centre is measured upwards from the bottom, while the picture's rows run
    // downwards. In a frame 1280 high, a centerY of 800 becomes row 480.
    const float centreRow = static_cast<float>(face.height - region.centerY);
    const float left = region.centerX - region.width / 2, right = region.centerX + region.width / 2;
    // With the centre at row 480 and a region 300 high, the box runs from row 380 to row 630.
    const float top = centreRow - region.height / 3, bottom = centreRow + region.height / 2;
    // The one factor is used for both axes, so the picture and the analysed frame must have the
    // same proportions.
    const float scale = static_cast<float>(face.width) / with.width;  // analysed pixels per picture pixel
    int outside = 0, changedOutside = 0, changedInside = 0;
    for (int y = 0; y < with.height; ++y) {
        for (int x = 0; x < with.width; ++x) {
            // The picture pixel's centre and the reach of its linear resampling, analysed pixels.
            const float cx = (x + 0.5f) * scale, cy = (y + 0.5f) * scale, reach = scale + 1.0f;
            const bool changed = !(with.at(x, y) == plain.at(x, y));
            // A pixel counts as outside only if its whole reach misses the box on at least one
            // side. At a scale of 0.5 the reach is 1.5, so with the left edge at 200 the pixel's
            // centre must lie below 198.5. Pixels straddling the edge may change.
            if (cx + reach < left || cx - reach > right || cy + reach < top || cy - reach > bottom) {
                ++outside;
                if (changed) ++changedOutside;
            } else if (changed) {
                ++changedInside;
            }
        }
    }
    // Keeps the next check from passing because hardly any pixel was counted as outside.
    EXPECT_GT(outside, with.width * with.height / 2);
    EXPECT_EQ(changedOutside, 0);
    EXPECT_GT(changedInside, 1000) << "the parts reshaped the face";
}

// A moving face's mesh is read from a crop made before the face got there: the warp goes where
// the mesh is, not where the crop was.
TEST_F(FacialMicroAdjustRealFaceTest, TheWarpFollowsTheMeshNotTheCropItWasReadFrom) {
    // A copy in which just the crop region is moved; the mesh points stay the same, so the warp
    // should too.
    TestFace lagging = face;
    lumo::FaceRegion& crop = lagging.landmarks.faces[0].region;
    crop.centerX += crop.width;  // a crop a whole face to the side
    const Image expected = renderPortrait(warpSetup(kAllPartsAt100));
    // Without this, a warp that did nothing would make both pictures equal and the comparison
    // below meaningless.
    ASSERT_GT(lumotest::maxChannelDifference(expected, plain), 0);
    const Image drawn = renderWithFace(portrait, lagging, warpSetup(kAllPartsAt100));
    EXPECT_EQ(lumotest::maxChannelDifference(drawn, expected), 0);
}

class FacialMicroAdjustGoldenTest : public FacialMicroAdjustRealFaceTest,
                                    public ::testing::WithParamInterface<PartSetting> {};

TEST_P(FacialMicroAdjustGoldenTest, PartOnThePortrait) {
    const PartSetting setting = GetParam();
    // EXPECT_GOLDEN takes the setup and not a finished picture, so the face is published here and
    // has to stay in scope until the macro is done.
    lumotest::ScopedPublishedFace published(face);
    EXPECT_GOLDEN(std::string("face_shape_") + partName(setting.part) + "_" + std::to_string(setting.intensity),
                  portrait, warpSetup({setting}));
}

INSTANTIATE_TEST_SUITE_P(Parts, FacialMicroAdjustGoldenTest,
                         ::testing::Values(PartSetting{lumo::FacialIndex_FaceLifting, 100},
                                           PartSetting{lumo::FacialIndex_Mouth, 100},
                                           PartSetting{lumo::FacialIndex_Chin, 100},
                                           PartSetting{lumo::FacialIndex_BigEye, 100},
                                           PartSetting{lumo::FacialIndex_Nose, 100},
                                           PartSetting{lumo::FacialIndex_BigEye, 50}),
                         [](const ::testing::TestParamInfo<PartSetting>& info) {
                             // The intensity is part of the name because big_eyes appears twice,
                             // at 50 and at 100, and GoogleTest requires unique names.
                             return std::string(partName(info.param.part)) + "_" +
                                    std::to_string(info.param.intensity);
                         });

// Without models: the canonical face laid over the portrait's face.
class FacialMicroAdjustTest : public lumotest::PortraitEffectTest {
protected:
    // GoogleTest builds a new fixture for each test, so each one starts with its own unchanged
    // face.
    TestFace face = lumotest::canonicalPortraitFace();
};

TEST_F(FacialMicroAdjustTest, AllPartsOnTheCanonicalFace) {
    lumotest::ScopedPublishedFace published(face);
    std::vector<PartSetting> parts;
    for (const PartSetting& setting : kAllPartsAt100) parts.push_back({setting.part, 60});
    EXPECT_GOLDEN("face_shape_all_parts_60_canonical_face", portrait, warpSetup(parts));
}

// Landmarks stamped with an older frame than the one drawn: the frame passes through.
TEST_F(FacialMicroAdjustTest, LandmarksOfAnOlderFramePassTheFrameThrough) {
    constexpr lumo::FilterType kRestamp = 19992;
    lumotest::ScopedFilterClass restamp(lumotest::Declaration{kRestamp, 1001, 0, false, false}, nullptr,
                                        [](lumotest::DeclaredFilter& filter, lumo::filter::RenderParams* params) {
                                            // Has to run after the landmarks are published and
                                            // before the warp reads them. It changes the stored
                                            // item itself: while frame 5 is drawn, its landmarks
                                            // claim to belong to frame 4.
                                            auto item = filter.context()->getOutputData(lumo::OutputDataKey_FaceLandmark);
                                            if (item) item->seq = params->seq - 1;
                                        });
    auto withRestamp = [](std::vector<PartSetting> parts) {
        return [parts](EffectHarness& harness) {
            warpSetup(parts)(harness);
            harness.createFilter(kRestamp);
        };
    };
    // All parts are at 100, so an unchanged frame cannot be put down to zero intensities.
    EXPECT_EQ(lumotest::maxChannelDifference(renderWithFace(portrait, face, withRestamp(kAllPartsAt100)), plain), 0);
}

// The strength each part hands the warp for an intensity, read back after the handle's call.
struct Mapping {
    const char* name;
    FacialIndex part;
    int intensity;
    // Signed: the long chin expects a negative value for a positive intensity.
    float strength;
};

void PrintTo(const Mapping& mapping, std::ostream* os) { *os << mapping.name; }

class FacialMicroAdjustMappingTest : public FacialMicroAdjustTest, public ::testing::WithParamInterface<Mapping> {};

TEST_P(FacialMicroAdjustMappingTest, IntensityBecomesTheMappedStrength) {
    const Mapping m = GetParam();
    EffectHarness harness(192, 320);  // no face has been published: the head-turn factor counts as 1
    auto* warp = createWarp(harness);
    ASSERT_NE(warp, nullptr);
    warp->setEffectIntensity(m.part, m.intensity);
    // The strength comes from the filter and the intensity from the handle, so this follows the
    // value through the mapping while the next check shows that the original number is kept, even
    // for 150 or -20.
    EXPECT_NEAR(warpFilterOf(harness)->getEffectStrength(m.part), m.strength, 1e-6f);
    EXPECT_EQ(warp->getEffectIntensity(m.part), m.intensity) << "stored as given";
}

// The rows pin down a linear mapping without clamping. Big eyes give 0.1 at 50 and 0.3 at 150,
// both 0.002 per step, and small mouth gives 0.1 at 100 and so -0.02 at -20.
INSTANTIATE_TEST_SUITE_P(
    Parts, FacialMicroAdjustMappingTest,
    ::testing::Values(Mapping{"face_lifting_100", lumo::FacialIndex_FaceLifting, 100, 0.075f},
                      Mapping{"small_mouth_100", lumo::FacialIndex_Mouth, 100, 0.1f},
                      Mapping{"long_chin_100_is_negative", lumo::FacialIndex_Chin, 100, -0.2f},
                      Mapping{"big_eyes_50", lumo::FacialIndex_BigEye, 50, 0.1f},
                      Mapping{"narrow_nose_100", lumo::FacialIndex_Nose, 100, 1.0f},
                      Mapping{"big_eyes_150_extrapolates", lumo::FacialIndex_BigEye, 150, 0.3f},
                      Mapping{"small_mouth_minus_20_extrapolates", lumo::FacialIndex_Mouth, -20, -0.02f}),
    [](const ::testing::TestParamInfo<Mapping>& info) { return std::string(info.param.name); });

// Face slimming is scaled by the head-turn factor of the moment its intensity is set.
TEST_F(FacialMicroAdjustTest, FaceSlimmingKeepsTheHeadTurnOfTheMomentItWasSet) {
    TestFace turned = face;
    // The nose bridge point 195 two thirds of the way towards the face's side 234.
    float* bridge = turned.landmarks.faces[0].points[195];
    const Point side = pointOf(face, 234);
    // Only x moves. With the bridge at 300 and the side at 150, the bridge lands at 200.
    bridge[0] += (side.x - bridge[0]) * 2.0f / 3.0f;
    const float a = lumotest::pointDistance(turned, 195, 234), b = lumotest::pointDistance(turned, 195, 454);
    // Equals 1 when the bridge is equally far from both sides and falls towards 0 as it nears one
    // of them. Distances of 50 and 250 give 2 * 50 / 300, about 0.33.
    const float factor = 2.0f * std::min(a, b) / (a + b);
    // Makes sure the turn is strong enough to tell its strength apart from a frontal face's.
    ASSERT_LT(factor, 0.8f);

    lumotest::ScopedPublishedFace published(turned);
    EffectHarness harness(512, 512);
    harness.createFilter(lumo::FilterType_FaceMesh);
    auto* warp = createWarp(harness);
    ASSERT_NE(warp, nullptr);
    // A frame must be drawn before the intensity is set, since the factor is taken from the
    // landmarks known at that moment and counts as 1 when there are none.
    harness.render(portrait, 1);
    warp->setEffectIntensity(lumo::FacialIndex_FaceLifting, 100);
    auto filter = warpFilterOf(harness);
    EXPECT_NEAR(filter->getEffectStrength(lumo::FacialIndex_FaceLifting), 0.075f * factor, 1e-5f);

    // Swaps the face under the running harness, so the next frame brings frontal landmarks while
    // the intensity is left alone.
    published.setFace(face);
    harness.render(portrait, 1);
    EXPECT_NEAR(filter->getEffectStrength(lumo::FacialIndex_FaceLifting), 0.075f * factor, 1e-5f)
        << "not re-evaluated per frame";
    // The same value as before, yet it has to take effect: a setter that returned early on an
    // unchanged intensity would keep the turned face's factor and fail here.
    warp->setEffectIntensity(lumo::FacialIndex_FaceLifting, 100);
    EXPECT_GT(filter->getEffectStrength(lumo::FacialIndex_FaceLifting), 0.075f * 0.95f) << "a frontal face";
}

TEST_F(FacialMicroAdjustTest, IndicesOutsideThePartsAreStoredButChangeNoStrength) {
    EffectHarness harness(192, 320);
    auto* warp = createWarp(harness);
    ASSERT_NE(warp, nullptr);
    auto filter = warpFilterOf(harness);
    // FacialIndex_Total is one past the last part, and -1 lies before the first, so both ends of
    // the range are tried.
    warp->setEffectIntensity(lumo::FacialIndex_Total, 40);
    warp->setEffectIntensity(static_cast<FacialIndex>(-1), 30);
    EXPECT_EQ(warp->getEffectIntensity(lumo::FacialIndex_Total), 40);
    EXPECT_EQ(warp->getEffectIntensity(static_cast<FacialIndex>(-1)), 30);
    EXPECT_EQ(warp->getEffectIntensity(static_cast<FacialIndex>(9)), 0) << "never set";
    for (int part = 0; part < lumo::FacialIndex_Total; ++part) {
        // Shows that the two stored values above did not spill over into the strength of a real
        // part.
        EXPECT_EQ(filter->getEffectStrength(static_cast<FacialIndex>(part)), 0.0f);
        EXPECT_TRUE(warp->isEffectEnable(static_cast<FacialIndex>(part))) << "every part starts enabled";
    }
    // Unlike an intensity, the enabled state of an index outside the parts is not kept: it still
    // reads as disabled after being switched on.
    warp->setEffectEnable(lumo::FacialIndex_Total, true);
    EXPECT_FALSE(warp->isEffectEnable(lumo::FacialIndex_Total));
    warp->setEffectEnable(lumo::FacialIndex_Nose, false);
    EXPECT_FALSE(warp->isEffectEnable(lumo::FacialIndex_Nose));
    EXPECT_TRUE(warp->isEffectEnable(lumo::FacialIndex_Mouth));
}

TEST_F(FacialMicroAdjustTest, AHandleWhoseFilterIsGoneAnswersNothing) {
    EffectHarness harness(192, 320);
    auto* warp = createWarp(harness);
    ASSERT_NE(warp, nullptr);
    // Set while the filter exists, so the 0 read at the end comes from the missing filter and not
    // from an intensity that was never set.
    warp->setEffectIntensity(lumo::FacialIndex_BigEye, 70);
    // Removes the filter while the test keeps using the handle, so the handle has to stay usable
    // after its filter is gone.
    harness.engine().deleteFilter(warp);
    ASSERT_EQ(warpFilterOf(harness), nullptr);
    warp->setEffectIntensity(lumo::FacialIndex_BigEye, 80);
    warp->setEffectEnable(lumo::FacialIndex_BigEye, true);
    // Neither the 70 from before the deletion nor the 80 set after it may come back.
    EXPECT_EQ(warp->getEffectIntensity(lumo::FacialIndex_BigEye), 0);
    EXPECT_FALSE(warp->isEffectEnable(lumo::FacialIndex_BigEye));
}

}  // namespace
