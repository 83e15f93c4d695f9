// Construction by type code: every filter type constructs its own class, with the declarations
// the manager and the engine rely on, or, while its class has not joined the build, is refused
// like a code that names no filter; the performance choice reads the service settings through
// the context.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/LumoContext.h"
#include "core/LumoService.h"
#include "filters/FilterFactory.h"
#include "filters/convert/TextureConvertFilter.h"

namespace {

// The codes the declaration test walks through. The list is kept apart from kClassRows so that a
// type without a row is noticed; the reverse does not hold, as a row whose code is absent here is
// never looked at.
const int kFilterTypes[] = {1010, 1011, 1012, 2010, 2086, 3000, 3001, 3002, 3003, 3004, 3005, 3008,
                            3011, 3012, 3020, 3030, 3040, 3050, 3051, 3052, 3053, 3100, 4001, 4011,
                            4013, 4014, 4015, 4100, 10001, 10011, 10021, 10100, 10101, 10110, 10111, 10112};

// Stores log lines for exact comparison. The mutex lets lines arrive from any thread while a test
// searches them.
class CapturingLog : public lumo::ILog {
public:
    void log(int level, const char*, int, const char*, const char* message) override {
        std::lock_guard<std::mutex> lock(mutex);
        // Only the level and the message are kept: level 2 with message "x" becomes "2 x". The
        // "[lumo::engine]" tag that the tests expect is therefore part of the message itself.
        lines.emplace_back(std::to_string(level) + " " + message);
    }
    // Matches whole lines, not fragments. Nothing empties the list during a test, so a line once
    // seen stays seen, and a check that it is absent has to come before the step that logs it.
    bool saw(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

class FilterFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The service outlives the fixture and would be left pointing at a destroyed member, so
        // the earlier log is remembered here and put back in TearDown.
        previous = lumo::getService()->getLog();
        lumo::getService()->setLog(&log);
    }
    void TearDown() override { lumo::getService()->setLog(previous); }
    lumo::ILog* previous = nullptr;
    CapturingLog log;
    // Neither a render thread nor a filter manager is needed, because the tests construct filters
    // and never initialise or render them.
    std::shared_ptr<lumo::LumoContext> context = std::make_shared<lumo::LumoContext>(nullptr, nullptr);
};

// Each filter class with what it declares to the filter manager and the engine. A class that
// joins the factory adds its row here: the test fails for a type the factory makes without one.
struct ClassRow {
    int type;
    const char* name;  // getName(): the qualified class name, namespace parts joined by one colon
    // Position in the chain, smaller first: the face mesh at 999 comes ahead of the warp at 1002.
    int order;
    // Type code of the filter this one needs, or 0, which names no filter.
    int dependency;
    // Also true in rows without a dependency, so it means something only together with the field
    // above. Types 2010 and 4001 name each other, and only 2010 has it set.
    bool autoCreate;
    bool multiInstance;
    // -1 in every row but that of 4001.
    int dataKey;
    // False for the five face-part filters, which depend on 3050 and leave the drawing to it.
    bool needRender;
};
const ClassRow kClassRows[] = {
    {1010, "lumo:filter:TextureConvertFilter", 0, 0, true, false, -1, true},
    {1011, "lumo:filter:TextureTransformFilter", 10000, 0, true, false, -1, true},
    {1012, "lumo:filter:TextureFlipFilter", 0, 0, true, false, -1, true},
    {2010, "lumo:filter:SegmentFilter", 1000, 4001, true, false, -1, true},
    {2086, "lumo:filter:FaceMeshFilter", 999, 0, true, false, -1, true},
    {3000, "lumo:filter:FaceLiftingFilter", 1002, 3050, true, false, -1, false},
    {3001, "lumo:filter:FaceWhiteningFilter", 1000, 0, true, false, -1, true},
    {3002, "lumo:filter:GuidedFilter", 1000, 3020, true, false, -1, true},  // performance off
    {3003, "lumo:filter:BigEyeFilter", 1002, 3050, true, false, -1, false},
    {3004, "lumo:filter:SharpenFilter", 1000, 0, true, false, -1, true},
    {3005, "lumo:filter:RosyFilter", 1000, 0, true, false, -1, true},
    {3008, "lumo:filter:SkinDetectFilter", 1000, 0, true, false, -1, true},
    {3011, "lumo:filter:FaceLiftingFilter_VSH", 1000, 2086, true, false, -1, true},
    {3012, "lumo:filter:FaceLiftingFilter_Line", 1002, 2086, true, false, -1, true},
    {3020, "lumo:filter:ColorCollectSkinDetectFilter", 1000, 2086, true, false, -1, true},
    {3030, "lumo:filter:TeethWhiteningFilter", 1000, 2086, true, false, -1, true},
    {3040, "lumo:filter:BrightEyeFilter", 1000, 2086, true, false, -1, true},
    {3050, "lumo:filter:FacialMicroAdjustFilter", 1002, 2086, true, false, -1, true},
    {3051, "lumo:filter:SmallMouthFilter", 1002, 3050, true, false, -1, false},
    {3052, "lumo:filter:LongChinFilter", 1002, 3050, true, false, -1, false},
    {3053, "lumo:filter:ThinNoseFilter", 1002, 3050, true, false, -1, false},
    {3100, "lumo:filter:BeautifulMakeupFilter", 1000, 2086, true, false, -1, true},
    {4001, "lumo:filter:SegmentCompositeFilter", 1001, 2010, false, false, 10005, true},
    {4011, "lumo:filter:ChromaKeyFilter", 1000, 0, true, false, -1, true},
    {4013, "lumo:filter:BackgroundFilter", 1010, 0, true, false, -1, true},
    {4014, "lumo:filter:BackgroundMosaicFilter", 1010, 0, true, false, -1, true},
    {4015, "lumo:filter:BackgroundBlurFilter", 1010, 0, true, false, -1, true},
    {4100, "lumo:filter:LookupFilter", 5000, 0, true, false, -1, true},
    {10001, "lumo:filter:LandmarkFilter", 1000, 2086, true, false, -1, true},
    {10011, "lumo:CocosFilter", 2000, 0, true, true, -1, true},
    {10021, "lumo:filter:MogicLightFilter", 1000, 0, true, false, -1, true},
    {10100, "lumo:filter:UVFaceFilmFilter", 1000, 0, true, true, -1, true},
    {10101, "lumo:filter:FaceFilmFilter", 1000, 0, true, true, -1, true},
    {10110, "lumo:filter:ForegroundFilter", 1010, 0, true, false, -1, true},
    {10111, "ColourFilter", 1000, 0, true, false, -1, true},
    {10112, "FaceSegmentFilter", 1000, 0, true, false, -1, true},
};

TEST_F(FilterFactoryTest, EveryFilterTypeMakesItsOwnClassWithItsDeclarationsOrIsRefused) {
    // The settings belong to the process-wide service, and the performance flag decides which
    // class 3002 becomes; the defaults make the GuidedFilter row hold whatever ran before.
    lumo::getService()->setSettings(lumo::LumoServiceSettings());
    for (int type : kFilterTypes) {
        SCOPED_TRACE(type);
        std::shared_ptr<lumo::filter::Filter> filter = lumo::FilterFactory::create(context, type);
        // Creating a filter and asking whether its type is known must agree for every code,
        // whether it is built or refused.
        EXPECT_EQ(static_cast<bool>(filter), lumo::FilterFactory::isKnownType(type));
        const ClassRow* row = nullptr;
        // Scans the whole table and keeps the last match, so row stays null if the type has none,
        // and of two rows for one type the later would count.
        for (const ClassRow& r : kClassRows) row = r.type == type ? &r : row;
        if (!filter) {
            EXPECT_TRUE(log.saw("2 [lumo::engine] unknow filter type: " + std::to_string(type)));
            EXPECT_EQ(row, nullptr) << "a row for a type the factory refuses";
            // A refused type has no filter to inspect, and its missing row is correct, so it must
            // not reach the assertion below.
            continue;
        }
        ASSERT_NE(row, nullptr) << "the factory makes this type: add its row to kClassRows";
        EXPECT_EQ(filter->getType(), type);
        EXPECT_FALSE(filter->isInitialized()) << "the factory only constructs";
        EXPECT_EQ(filter->getName(), row->name);
        EXPECT_EQ(filter->getOrder(), row->order);
        EXPECT_EQ(filter->getDependentFilterType(), row->dependency);
        EXPECT_EQ(filter->isAutoCreateDependentFilter(), row->autoCreate);
        EXPECT_EQ(filter->isAllowMultiInstance(), row->multiInstance);
        EXPECT_EQ(filter->getDependentDataKey(), row->dataKey);
        EXPECT_EQ(filter->isNeedRender(), row->needRender);
    }
}

// Refusal has to show in three ways at once: the type is unknown, create returns null, and an
// error line carries the code. As the code is in the line, an earlier refusal cannot satisfy a
// later check.
TEST_F(FilterFactoryTest, CodesThatNameNoFilterAreRefused) {
    // 1015 and 3101-3105 are SDK feature codes (pendant, makeup parts), not filter types.
    for (int type : {1015, 3101, 3102, 3103, 3104, 3105, 9999, 0, -1}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(lumo::FilterFactory::isKnownType(type));
        EXPECT_FALSE(lumo::FilterFactory::create(context, type));
        EXPECT_TRUE(log.saw("2 [lumo::engine] unknow filter type: " + std::to_string(type)));
    }
}

// The least a concrete filter needs. Its hooks are never run here, since the factory does not call
// them.
class Standard : public lumo::filter::Filter {
public:
    using Filter::Filter;

protected:
    void onInit(lumo::FilterInitParams*) override {}
    std::shared_ptr<lumo::LumoTexture> onRender(lumo::filter::RenderParams* p) override { return p->input; }
};
// Derives from Standard, so a cast to Cheap is what tells the two apart; a cast to Standard would
// succeed for both.
class Cheap : public Standard {
public:
    using Standard::Standard;
};

TEST_F(FilterFactoryTest, PerformanceFlagPicksTheCheaperClassAtCreation) {
    const int type = 3002;
    // Instantiated with the test's own classes and called directly, so the choice is tested
    // without touching the factory's table.
    auto make = lumo::FilterFactory::createByPerformance<Standard, Cheap>;
    const std::string line = "1 [lumo::engine] enable high performance Beauty_Face";

    // Without a context there are no settings to read.
    auto filter = make(nullptr, type);
    // With a null context the choice falls back to the standard class instead of failing.
    EXPECT_FALSE(std::dynamic_pointer_cast<Cheap>(filter));
    EXPECT_EQ(filter->getType(), type);

    lumo::LumoServiceSettings settings;
    settings.setPerformance(false);
    lumo::getService()->setSettings(settings);
    EXPECT_FALSE(std::dynamic_pointer_cast<Cheap>(make(context, type)));
    // Has to come before the flag is switched on, because the captured lines are never cleared.
    EXPECT_FALSE(log.saw(line));

    settings.setPerformance(true);
    lumo::getService()->setSettings(settings);
    auto cheap = make(context, type);
    EXPECT_TRUE(std::dynamic_pointer_cast<Cheap>(cheap));
    EXPECT_EQ(cheap->getType(), type);
    EXPECT_TRUE(log.saw(line));

    // Puts the defaults back for later tests and also shows that they mean performance off, as the
    // last line gets the standard class again.
    lumo::getService()->setSettings(lumo::LumoServiceSettings());
    EXPECT_TRUE(std::dynamic_pointer_cast<Cheap>(cheap)) << "a filter already made keeps its class";
    EXPECT_FALSE(std::dynamic_pointer_cast<Cheap>(make(context, type)));
}

TEST_F(FilterFactoryTest, RegisteredClassesReplaceAndRestoreARow) {
    auto standard = [](const std::shared_ptr<lumo::LumoContext>& c, lumo::FilterType t) {
        return std::make_shared<Standard>(c, t);
    };
    // Registering over an existing type hands back the creator it displaced, which is the only
    // means used here to restore the row.
    lumo::FilterFactory::Creator previous = lumo::FilterFactory::registerCreator(1010, standard);
    ASSERT_TRUE(previous);
    EXPECT_TRUE(std::dynamic_pointer_cast<Standard>(lumo::FilterFactory::create(context, 1010)));
    lumo::FilterFactory::registerCreator(1010, previous);
    EXPECT_TRUE(std::dynamic_pointer_cast<lumo::filter::TextureConvertFilter>(lumo::FilterFactory::create(context, 1010)));

    // An empty result means only that no creator was displaced; the new code is registered all the
    // same, as the next line shows.
    EXPECT_FALSE(lumo::FilterFactory::registerCreator(9998, standard));
    EXPECT_TRUE(lumo::FilterFactory::isKnownType(9998));
    // With no earlier creator to put back, the row is removed, and 9998 is unknown again.
    lumo::FilterFactory::unregisterCreator(9998);
    EXPECT_FALSE(lumo::FilterFactory::isKnownType(9998));
}

}  // namespace
