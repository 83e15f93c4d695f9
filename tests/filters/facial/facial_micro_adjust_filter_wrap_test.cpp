// The face-part filters (3000, 3051, 3052, 3003, 3053) in the engine's chain on real GL: each one
// brings in the one warp filter and tunes its part there; however the parts are switched, the
// frame is warped once, as a warp set up directly would warp it.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/FilterManager.h"
#include "filters/facial/FacialMicroAdjustFilter.h"
#include "support/FaceTestSupport.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"
#include "support/PortraitEffectTest.h"
#include "support/PublishedFace.h"

namespace {

using lumo::FacialIndex;
using lumotest::EffectHarness;
using lumotest::Image;

// Indexed by FacialIndex: entry n must be the filter that tunes part n of the warp, since the
// sequence test uses one number both to pick a handle here and to address the warp. Entry 1 is the
// mouth and entry 3 the eyes; a swapped pair would compare the wrong parts.
constexpr std::array<lumo::FilterType, lumo::FacialIndex_Total> kPartTypes = {
    lumo::FilterType_FaceLifting, lumo::FilterType_SmallMouth, lumo::FilterType_LongChin, lumo::FilterType_BigEye,
    lumo::FilterType_ThinNose};

// Keeps the order in which the manager walks its chain, so a test can check positions as well as
// presence.
std::vector<lumo::FilterType> chainTypes(EffectHarness& harness) {
    std::vector<lumo::FilterType> types;
    harness.engine().getFilterManager()->forEach(
        [&](const std::shared_ptr<lumo::filter::Filter>& filter, int, int) { types.push_back(filter->getType()); });
    return types;
}

// Null when the chain has no filter of that type, or has one of another class. The result shares
// ownership, so tests declare it after the harness and it is let go first.
std::shared_ptr<lumo::filter::FacialMicroAdjustFilter> warpOf(EffectHarness& harness) {
    return std::dynamic_pointer_cast<lumo::filter::FacialMicroAdjustFilter>(
        harness.engine().getFilterManager()->findByType(lumo::FilterType_FacialMicroAdjust));
}

class FacialPartFilterTest : public lumotest::PortraitEffectTest {
protected:
    // A fixture member is built before the test body and destroyed after it, so the face outlasts
    // every harness, which is a local of the body.
    lumotest::ScopedPublishedFace face{lumotest::canonicalPortraitFace()};
};

TEST_F(FacialPartFilterTest, APartBringsInTheWarpAndTheFaceMeshAndForwardsNothingYet) {
    EffectHarness harness(192, 320);
    lumo::IFilterRef* bigEyes = harness.createFilter(lumo::FilterType_BigEye);
    ASSERT_NE(bigEyes, nullptr);
    // By their declared orders these are 0, 999, 1002, 1002 and 10000. The warp and the part tie
    // at 1002, so order alone does not put the warp first; the exact list pins that down.
    EXPECT_EQ(chainTypes(harness),
              (std::vector<lumo::FilterType>{1010, lumo::FilterType_FaceMesh, lumo::FilterType_FacialMicroAdjust,
                                             lumo::FilterType_BigEye, 1011}));
    EXPECT_TRUE(bigEyes->isEnable());
    EXPECT_EQ(bigEyes->getIntensity(), 50);
    auto warp = warpOf(harness);
    EXPECT_EQ(warp->getEffectIntensity(lumo::FacialIndex_BigEye), 0) << "the part's default 50 is not sent";
    EXPECT_TRUE(warp->isEffectEnable(lumo::FacialIndex_BigEye));
    // Tells the getter's default apart from a value that was really set: if enabling simply sent
    // getIntensity(), 50 would arrive here.
    bigEyes->setEnable(true);
    EXPECT_EQ(warp->getEffectIntensity(lumo::FacialIndex_BigEye), 0) << "nor on enabling, before any intensity";

    // The ids are compared, not the pointers, because two handles may stand for one filter; the
    // unchanged chain length shows that nothing was inserted.
    lumo::IFilterRef* again = harness.createFilter(lumo::FilterType_BigEye);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->id, bigEyes->id) << "a second handle to the same filter";
    EXPECT_EQ(chainTypes(harness).size(), 5u);
}

TEST_F(FacialPartFilterTest, EnableAndIntensityReachTheirPartOfTheWarp) {
    EffectHarness harness(192, 320);
    lumo::IFilterRef* mouth = harness.createFilter(lumo::FilterType_SmallMouth);
    ASSERT_NE(mouth, nullptr);
    auto warp = warpOf(harness);

    // The filter base clamps to 0..100, so 150 surviving in both places shows that a part filter
    // does not go through that clamp.
    mouth->setIntensity(150);
    EXPECT_EQ(warp->getEffectIntensity(lumo::FacialIndex_Mouth), 150) << "unclamped: the warp extrapolates";
    EXPECT_EQ(mouth->getIntensity(), 150);

    mouth->setEnable(false);
    EXPECT_FALSE(warp->isEffectEnable(lumo::FacialIndex_Mouth)) << "switched off at once";
    EXPECT_EQ(warp->getEffectIntensity(lumo::FacialIndex_Mouth), 150) << "its strength stays";

    mouth->setIntensity(30);
    EXPECT_EQ(mouth->getIntensity(), 30);
    EXPECT_EQ(warp->getEffectIntensity(lumo::FacialIndex_Mouth), 150) << "only stored while disabled";

    mouth->setEnable(true);
    EXPECT_TRUE(warp->isEffectEnable(lumo::FacialIndex_Mouth));
    EXPECT_EQ(warp->getEffectIntensity(lumo::FacialIndex_Mouth), 30) << "the value set while off arrives";
    // The other four parts must still be at their defaults, strength 0 and switched on; a change
    // sent to the wrong index would show up here.
    for (int part : {0, 2, 3, 4}) {
        EXPECT_EQ(warp->getEffectIntensity(static_cast<FacialIndex>(part)), 0) << "part " << part;
        EXPECT_TRUE(warp->isEffectEnable(static_cast<FacialIndex>(part))) << "part " << part;
    }
}

TEST_F(FacialPartFilterTest, WithoutTheWarpFilterOnlyThePartsOwnValuesChange) {
    // Type 3050 makes a filter that is not the warp: the part finds none.
    lumotest::ScopedFilterClass notTheWarp(
        lumotest::Declaration{lumo::FilterType_FacialMicroAdjust, 1002, lumo::FilterType_FaceMesh, true, false}, nullptr);
    // Built after the replacement class is in place, so the chain picks it up when the chin filter
    // asks for its dependency, and destroyed before the replacement is.
    EffectHarness harness(192, 320);
    lumo::IFilterRef* chin = harness.createFilter(lumo::FilterType_LongChin);
    ASSERT_NE(chin, nullptr);
    chin->setIntensity(80);
    chin->setEnable(false);
    EXPECT_EQ(chin->getIntensity(), 80);
    EXPECT_FALSE(chin->isEnable());
    // No pixels are checked: the frame just has to get through with a part that has no warp behind
    // it.
    harness.render(portrait, 1);
}

// One step of switching parts through their filters' handles.
struct Step {
    // An index into kPartTypes, and equally a FacialIndex.
    int part;
    enum { Enable, Disable, Intensity } what;
    // Read for Intensity steps only; the others carry 0 as filler.
    int value;
};

struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Sequence. Without it a failing parameter is printed as raw bytes.
void PrintTo(const Sequence& sequence, std::ostream* os) { *os << sequence.name; }

// WithParamInterface adds GetParam() without a second ::testing::Test base, which the fixture
// already has.
class FacialPartSequenceTest : public FacialPartFilterTest, public ::testing::WithParamInterface<Sequence> {};

// After every step the frame is drawn by one warp pass (one draw per frame) and looks exactly as a
// warp set to the same part state directly draws it.
TEST_P(FacialPartSequenceTest, PartsSwitchedInAnyOrderWarpOncePerFrame) {
    lumotest::LogCapture log;
    EffectHarness harness(portrait.width, portrait.height);
    std::array<lumo::IFilterRef*, lumo::FacialIndex_Total> parts{};
    // The first part brings in the mesh and the warp; the later ones have to share them, or the
    // draw count below would be off.
    for (int part = 0; part < lumo::FacialIndex_Total; ++part) {
        parts[part] = harness.createFilter(kPartTypes[part]);
        ASSERT_NE(parts[part], nullptr);
    }
    // What the warp holds: the part filters forward an intensity while enabled, and the one
    // they hold when enabled again after it was set.
    std::array<bool, lumo::FacialIndex_Total> enabled{true, true, true, true, true};
    std::array<int, lumo::FacialIndex_Total> intensity{};
    // The value a part would send on being enabled. It starts at 0, not at the getter's 50,
    // because the default is never forwarded. For the mouth in the second sequence: off, then 60
    // gives held 60 and intensity 0; on again gives intensity 60; then 90 sets both.
    std::array<int, lumo::FacialIndex_Total> held{};
    for (size_t i = 0; i < GetParam().steps.size(); ++i) {
        const Step& step = GetParam().steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        switch (step.what) {
            case Step::Enable:
                parts[step.part]->setEnable(true);
                enabled[step.part] = true;
                intensity[step.part] = held[step.part];
                break;
            // The strength is left alone, as the warp keeps it while a part is off.
            case Step::Disable: parts[step.part]->setEnable(false); enabled[step.part] = false; break;
            case Step::Intensity:
                parts[step.part]->setIntensity(step.value);
                held[step.part] = step.value;
                if (enabled[step.part]) intensity[step.part] = step.value;
                break;
        }
        // Drops what earlier steps logged, including the directly set up warp of the step before,
        // so the count covers these two frames alone.
        log.clear();
        const Image frame = harness.render(portrait, 2);
        EXPECT_EQ(log.count("FacialMicroAdjustProgram draw time cost"), 2) << "one warp pass per frame";

        // A fresh engine for each step, so the reference depends on the modelled state and not on
        // how it was reached. It is made after the draws were counted, which keeps its own out of
        // that number.
        EffectHarness direct(portrait.width, portrait.height);
        direct.createFilter(lumo::FilterType_FaceMesh);
        auto* warp = dynamic_cast<lumo::IFacialMicroAdjustFilterRef*>(
            direct.createFilter(lumo::FilterType_FacialMicroAdjust));
        ASSERT_NE(warp, nullptr);
        for (int part = 0; part < lumo::FacialIndex_Total; ++part) {
            warp->setEffectIntensity(static_cast<FacialIndex>(part), intensity[part]);
            warp->setEffectEnable(static_cast<FacialIndex>(part), enabled[part]);
        }
        // Both sides render the same picture for two frames, so no tolerance is needed: one
        // differing channel value fails the step.
        EXPECT_EQ(lumotest::maxChannelDifference(frame, direct.render(portrait, 2)), 0);
    }
}

// The first sequence has all five parts on after step 4 and all off after step 9. The names end up
// in the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Orders, FacialPartSequenceTest,
    ::testing::Values(
        Sequence{"all_on_then_off_in_reverse",
                 {{0, Step::Intensity, 80}, {1, Step::Intensity, 80}, {2, Step::Intensity, 80},
                  {3, Step::Intensity, 80}, {4, Step::Intensity, 80}, {4, Step::Disable, 0},
                  {3, Step::Disable, 0}, {2, Step::Disable, 0}, {1, Step::Disable, 0}, {0, Step::Disable, 0}}},
        Sequence{"eyes_and_mouth_interleaved",
                 {{3, Step::Intensity, 100}, {1, Step::Disable, 0}, {1, Step::Intensity, 60},
                  {3, Step::Disable, 0}, {1, Step::Enable, 0}, {1, Step::Intensity, 90}, {3, Step::Enable, 0}}}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

}  // namespace
