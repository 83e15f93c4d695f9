// The pendant controller on a running engine, with sticker directories made by the test and
// test classes standing in for the filters they list: merging of the common and the sticker
// configuration, one creation per entry, tuning from the entry, removal, a second sticker, bad
// packages and paths that lead out of the sticker.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "EffectsManager.h"
#include "core/FilterManager.h"
#include "core/LumoEngine.h"
#include "core/LumoService.h"
#include "pendant/ColourInitData.h"
#include "support/AITestSupport.h"
#include "support/LogCapture.h"
#include "support/MemoryFileIO.h"
#include "support/PublishedFace.h"
#include "support/StickerDirectory.h"
#include "support/TestFilters.h"

using lumotest::Declaration;
using lumotest::ScopedFilterClass;

namespace {

constexpr int kSide = 64;

// Stand-ins for filters a sticker lists: single instances, except where a test says otherwise.
const Declaration kSharpen{3004, 1000, 0, true, false};
const Declaration kBrightEye{3040, 1000, 0, true, false};
const Declaration kSkin{3008, 1000, 0, true, false};

// The disk reader of the SDK, recording every path the engine asks it about.
class RecordingReader : public lumo::IFileIO {
public:
    int readFile(const char* path, char** buffer, unsigned* length) override {
        note(path);
        return EffectsManager::getInstance()->readFile(path, buffer, length);
    }
    int writeFile(const char*, const char*, unsigned) override { return 0; }
    bool isFileExist(const char* path) override {
        note(path);
        return EffectsManager::getInstance()->isFileExist(path);
    }
    // Whether any path asked about contains `text`.
    bool asked(const std::string& text) {
        std::lock_guard<std::mutex> lock(mMutex);
        return std::any_of(mPaths.begin(), mPaths.end(),
                           [&](const std::string& path) { return path.find(text) != std::string::npos; });
    }

private:
    void note(const char* path) {
        std::lock_guard<std::mutex> lock(mMutex);
        mPaths.emplace_back(path ? path : "");
    }
    std::mutex mMutex;
    std::vector<std::string> mPaths;
};

// The sticker colour filter's stand-in: records the table path of its creation data.
class RecordingColourFilter : public lumotest::DeclaredFilter {
public:
    RecordingColourFilter(const std::shared_ptr<lumo::LumoContext>& context, std::string* tablePath)
        : DeclaredFilter(context, {10111, 1000, 0, true, true}, nullptr, nullptr), mTablePath(tablePath) {}

protected:
    void onCreate(lumo::FilterInitData* initData) override {
        auto* colour = dynamic_cast<lumo::ColourInitData*>(initData);
        *mTablePath = colour ? colour->tablePath : "<no creation data>";
    }

private:
    std::string* mTablePath;
};

lumo::LumoServiceSettings settingsWithCommonPath(const std::string& path) {
    lumo::LumoServiceSettings settings;
    if (!path.empty()) settings.setCommonPath(lumo::CString(path.c_str()));
    return settings;
}

class PendantControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousReader = lumo::getService()->getFileIO();
        lumo::getService()->setFileIO(&reader);
        engine.setErrorListener(&errors);
        engine.init(kSide, kSide);
        errors.take();  // no host context here: the report that frames cannot reach its textures
    }
    void TearDown() override {
        engine.destroy();
        lumo::getService()->setFileIO(previousReader);
    }

    // "filter.config" of the common directory or of a sticker, from its "filters" array.
    void writeConfig(const std::string& directory, const std::string& filters) {
        tree.write(directory + "/filter.config", "{\"filters\": [" + filters + "]}");
    }
    void setPendant(const std::string& directory) { engine.setPendant(tree.path(directory).c_str()); }

    std::shared_ptr<lumo::filter::Filter> filterOf(lumo::FilterType type) {
        return engine.getFilterManager()->findByType(type);
    }
    // The chain without the two conversion filters.
    std::vector<lumo::FilterType> chainTypes() {
        std::vector<lumo::FilterType> types;
        engine.getFilterManager()->forEach([&](const std::shared_ptr<lumo::filter::Filter>& filter, int, int) {
            if (filter->getType() != lumo::FilterType_TextureConvert &&
                filter->getType() != lumo::FilterType_TextureTransform)
                types.push_back(filter->getType());
        });
        return types;
    }

    // Made first: on its first use the SDK's manager registers itself as the log sink.
    EffectsManager* sdk = EffectsManager::getInstance();
    lumotest::StickerDirectory tree;
    lumotest::ScopedServiceSettings settings{settingsWithCommonPath(tree.path("common"))};
    RecordingReader reader;
    lumo::IFileIO* previousReader = nullptr;
    lumotest::FilterEvents events;
    ScopedFilterClass sharpen{kSharpen, &events};
    ScopedFilterClass brightEye{kBrightEye, &events};
    ScopedFilterClass skin{kSkin, &events};
    lumotest::LogCapture log;
    lumotest::RecordingErrorListener errors;
    lumo::LumoEngine engine;
};

TEST_F(PendantControllerTest, CommonEntriesComeFirstAndAUniqueEntryReplacesTheFirstOfItsType) {
    writeConfig("common", R"({"type": 3004, "enable": false, "intensity": 10}, {"type": 3040, "intensity": 20})");
    writeConfig("sticker", R"({"type": 3008, "intensity": 30}, {"type": 3004, "unique": true, "intensity": 70},
                              {"type": 3040, "unique": false, "intensity": 25})");
    setPendant("sticker");

    // The unique 3004 entry took the common one's place (first); the 3040 entry without "unique"
    // was appended and created again, which hands out the existing single instance.
    EXPECT_EQ(events.createdTypes(), (std::vector<lumo::FilterType>{3004, 3040, 3008}));
    EXPECT_EQ(log.count("already exists"), 1);
    auto sharpenFilter = filterOf(3004);
    ASSERT_TRUE(sharpenFilter);
    EXPECT_TRUE(sharpenFilter->isEnable()) << "tuned from the sticker entry only";
    EXPECT_EQ(sharpenFilter->getIntensity(), 70);
    EXPECT_EQ(filterOf(3040)->getIntensity(), 25) << "both entries applied, in order";
    EXPECT_EQ(filterOf(3008)->getIntensity(), 30);
    EXPECT_TRUE(errors.errors().empty());
}

TEST_F(PendantControllerTest, UniqueEntryWithoutAnEarlierOneIsAppended) {
    writeConfig("common", R"({"type": 3040})");
    writeConfig("sticker", R"({"type": 3004, "unique": true, "intensity": 60})");
    setPendant("sticker");
    EXPECT_EQ(events.createdTypes(), (std::vector<lumo::FilterType>{3040, 3004}));
    EXPECT_EQ(filterOf(3004)->getIntensity(), 60);
}

TEST_F(PendantControllerTest, RemovePendantTakesOutWhatTheStickerMadeAndNothingElse) {
    lumo::IFilterRef* hostRef = nullptr;
    engine.createFilter(3040, &hostRef, nullptr);  // the host's own filter, which the sticker also lists
    std::unique_ptr<lumo::IFilterRef> host(hostRef);
    writeConfig("sticker", R"({"type": 3004}, {"type": 3040}, {"type": 3004})");
    setPendant("sticker");
    EXPECT_EQ(chainTypes(), (std::vector<lumo::FilterType>{3040, 3004}));

    engine.removePendant();
    EXPECT_EQ(chainTypes(), std::vector<lumo::FilterType>{3040}) << "the host's filter stays";
    const auto happened = events.take();
    EXPECT_EQ(std::count(happened.begin(), happened.end(), "destroy 3004"), 1) << "listed twice, destroyed once";
    EXPECT_EQ(std::count(happened.begin(), happened.end(), "destroy 3040"), 0);

    engine.removePendant();  // nothing left to remove: only the log line
    EXPECT_EQ(chainTypes(), std::vector<lumo::FilterType>{3040});
    EXPECT_EQ(log.count("PendantController::removePendant"), 2);
}

TEST_F(PendantControllerTest, SecondStickerRemovesTheFirstBeforeItsOwnFiltersAreMade) {
    writeConfig("first", R"({"type": 3004})");
    writeConfig("second", R"({"type": 3040, "intensity": 80})");
    setPendant("first");
    events.take();
    setPendant("second");
    EXPECT_EQ(events.take(), (std::vector<std::string>{"destroy 3004", "create 3040", "init 3040"}));
    EXPECT_TRUE(log.contains("pendant filter size not empty! remove pendant"));
    EXPECT_EQ(chainTypes(), std::vector<lumo::FilterType>{3040});
    EXPECT_EQ(filterOf(3040)->getIntensity(), 80);
}

TEST_F(PendantControllerTest, UnInitRemovesTheStickerAndANewEnvironmentStartsWithout) {
    writeConfig("sticker", R"({"type": 3004})");
    setPendant("sticker");
    engine.unInit();
    EXPECT_EQ(events.take(), (std::vector<std::string>{"create 3004", "init 3004", "destroy 3004"}));
    engine.init(kSide, kSide);
    EXPECT_TRUE(chainTypes().empty());
}

// Without common resources a sticker still works; the missing common path is an error only for an
// entry that reads the common directory (the face film's neutral face).
TEST_F(PendantControllerTest, MissingCommonPathStillReadsTheSticker) {
    lumotest::ScopedServiceSettings noCommon{settingsWithCommonPath("")};
    writeConfig("sticker", R"({"type": 3004})");
    setPendant("sticker");
    EXPECT_FALSE(log.contains("cannot find common path"));
    EXPECT_EQ(chainTypes(), std::vector<lumo::FilterType>{3004});

    writeConfig("sticker", R"({"type": 3004}, {"type": 10101})");
    setPendant("sticker");
    EXPECT_EQ(log.levelOf("loadFilterConfig error , cannot find common path"), lumo::LogLevel_Error);
    EXPECT_TRUE(log.contains("filter type:10101 needs the common resources"));
}

TEST_F(PendantControllerTest, EmptyPathReadsTheCommonConfigurationAlone) {
    writeConfig("common", R"({"type": 3040})");
    engine.setPendant("");
    EXPECT_TRUE(log.contains("loadFilterConfig error , cannot find pendant path"));
    EXPECT_EQ(chainTypes(), std::vector<lumo::FilterType>{3040});
}

// A sticker whose "filter.config" is bad in one way; beside the bad part it lists 3040, which is
// made whenever the file as a whole can be read.
struct BadPackage {
    const char* name;
    const char* config;       // nullptr: no "filter.config" at all
    const char* logged;       // a line that must appear
    bool goodEntryMade;
    std::vector<std::pair<int, int>> reported;  // (engine code, filter type)
};

std::string deeplyNested(int depth, bool closed) {
    std::string text = R"({"filters": [{"type": 3040, "deep": )";
    text += std::string(depth, '[');
    if (closed) text += std::string(depth, ']') + "}]}";
    return text;
}

const std::string kDeep = deeplyNested(100000, true);
const std::string kDeepBroken = deeplyNested(100000, false);
// The root object, "filters", its entry and the value's 61 arrays: 64 levels.
const std::string kAllowed = deeplyNested(61, true);

void PrintTo(const BadPackage& c, std::ostream* os) { *os << c.name; }

const BadPackage kBadPackages[] = {
    {"MissingFile", nullptr, "not exist", false, {}},
    {"EmptyFile", "", "CocosLuaFilter loadFilterConfig", false, {}},
    {"BrokenJson", R"({"filters": [{"type": 3040})", "CocosLuaFilter parse filter config error:", false, {}},
    {"RootNotAnObject", R"([{"type": 3040}])", "CocosLuaFilter parse filter config error:0", false, {}},
    {"FiltersNotAnArray", R"({"filters": {"type": 3040}})", "\"filters\" is not an array", false, {}},
    {"ElementNotAnObject", R"({"filters": [3, "x", null, {"type": 3040}]})", "filters[2] is not an object", true, {}},
    {"TypeMissing", R"({"filters": [{"intensity": 5}, {"type": 3040}]})", "filters[0] is not an object with an integer type", true, {}},
    {"TypeNotAnInteger", R"({"filters": [{"type": "3004"}, {"type": 3004.0}, {"type": 3040}]})", "filters[1]", true, {}},
    {"UnknownType", R"({"filters": [{"type": 9999}, {"type": 3040}]})", "unknow filter type: 9999", true, {{1, 9999}}},
    {"DeeplyNested", kDeep.c_str(), "CocosLuaFilter parse filter config error:", false, {}},
    {"NestedAsDeepAsAllowed", kAllowed.c_str(), "CocosLuaFilter loadFilterConfig", true, {}},
    {"DeeplyNestedAndBroken", kDeepBroken.c_str(), "CocosLuaFilter parse filter config error:", false, {}},
};

class PendantBadPackageTest : public PendantControllerTest, public ::testing::WithParamInterface<BadPackage> {};

TEST_P(PendantBadPackageTest, IsLoggedAndTreatedAsMissing) {
    const BadPackage& c = GetParam();
    if (c.config) tree.write("sticker/filter.config", c.config);
    setPendant("sticker");
    EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    EXPECT_EQ(chainTypes(), c.goodEntryMade ? std::vector<lumo::FilterType>{3040} : std::vector<lumo::FilterType>{});
    EXPECT_EQ(errors.take(), c.reported);
    engine.removePendant();
    EXPECT_TRUE(chainTypes().empty());
}

INSTANTIATE_TEST_SUITE_P(Packages, PendantBadPackageTest, ::testing::ValuesIn(kBadPackages),
                         [](const ::testing::TestParamInfo<BadPackage>& info) { return std::string(info.param.name); });

TEST_F(PendantControllerTest, EntriesOfATypeWhoseClassThisBuildLacksAreLoggedAndSkipped) {
    ScopedFilterClass withoutClass(lumo::FilterType_TeethWhitening, nullptr);
    writeConfig("sticker", R"({"type": 3030}, {"type": 3040})");
    setPendant("sticker");
    EXPECT_TRUE(log.contains("type:3030 is not available in this build, skipped"));
    EXPECT_EQ(chainTypes(), std::vector<lumo::FilterType>{3040});
    EXPECT_TRUE(errors.take().empty());
}

TEST_F(PendantControllerTest, MembersOfAnotherJsonTypeAreIgnored) {
    writeConfig("common", R"({"type": 3040, "intensity": 20})");
    writeConfig("sticker", R"({"type": 3040, "unique": 1, "enable": "false", "intensity": "90"},
                              {"type": 3004, "enable": 0, "intensity": 12.5})");
    setPendant("sticker");
    // "unique": 1 is no boolean: appended, not replacing.
    EXPECT_EQ(events.createdTypes(), (std::vector<lumo::FilterType>{3040, 3004}));
    EXPECT_EQ(filterOf(3040)->getIntensity(), 20);
    EXPECT_TRUE(filterOf(3040)->isEnable());
    EXPECT_TRUE(filterOf(3004)->isEnable());
    EXPECT_EQ(filterOf(3004)->getIntensity(), 50) << "the default stays";
    EXPECT_EQ(log.count("has the wrong JSON type, ignored"), 5);
}

// "tablePath" of the sticker colour filter: inside the sticker's "res/", or refused and never
// looked at; the filter is then made without a table.
struct TablePathCase {
    const char* name;
    const char* tablePath;
    const char* expected;  // relative to the tree; nullptr: no creation data
};

void PrintTo(const TablePathCase& c, std::ostream* os) { *os << c.name; }

const TablePathCase kTablePaths[] = {
    {"InsideRes", "warm.png", "sticker/res/warm.png"},
    {"LinkIntoCommon", "shared.png", "common/shared.png"},
    {"MissingInsideRes", "cold.png", "sticker/res/cold.png"},
    {"ParentOut", "../../outside/secret.png", nullptr},
    {"Absolute", "/OUTSIDE/secret.png", nullptr},
    {"LinkOut", "link.png", nullptr},
};

class PendantTablePathTest : public PendantControllerTest, public ::testing::WithParamInterface<TablePathCase> {};

TEST_P(PendantTablePathTest, StaysInsideTheStickerOrIsRefused) {
    const TablePathCase& c = GetParam();
    std::string tablePath = "<not made>";
    ScopedFilterClass colour(10111, [&](const std::shared_ptr<lumo::LumoContext>& context, lumo::FilterType) {
        return std::make_shared<RecordingColourFilter>(context, &tablePath);
    });
    tree.write("sticker/res/warm.png", "w");
    tree.write("common/shared.png", "s");
    tree.write("outside/secret.png", "x");
    tree.link("sticker/res/shared.png", tree.path("common/shared.png"));
    tree.link("sticker/res/link.png", tree.path("outside/secret.png"));
    std::string value = c.tablePath;
    if (value.rfind("/OUTSIDE", 0) == 0) value = tree.path("outside") + value.substr(8);
    writeConfig("sticker", R"({"type": 10111, "tablePath": ")" + value + R"("})");

    setPendant("sticker");
    if (c.expected) {
        EXPECT_EQ(tablePath, tree.path(c.expected));
    } else {
        EXPECT_EQ(tablePath, "<no creation data>");
        EXPECT_TRUE(log.contains("PendantController tablePath:" + value + " refused"));
    }
    EXPECT_FALSE(reader.asked("outside")) << "a path out of the sticker is never opened";
    EXPECT_EQ(chainTypes(), std::vector<lumo::FilterType>{10111});
}

INSTANTIATE_TEST_SUITE_P(Paths, PendantTablePathTest, ::testing::ValuesIn(kTablePaths),
                         [](const ::testing::TestParamInfo<TablePathCase>& info) { return std::string(info.param.name); });

// An identity table: 8 x 8 squares of 64 x 64, blue by square, red across, green down.
std::string identityLookupTable() {
    std::vector<uint8_t> pixels(512 * 512 * 4);
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * 512 + x) * 4];
            p[0] = static_cast<uint8_t>((x % 64) * 255 / 63);
            p[1] = static_cast<uint8_t>((y % 64) * 255 / 63);
            p[2] = static_cast<uint8_t>(((y / 64) * 8 + x / 64) * 255 / 63);
            p[3] = 255;
        }
    }
    return lumotest::encodePng(512, 512, 4, pixels);
}

// "lut" of the lookup filter (4100), written in the sticker's configuration or, where `common`
// says so, in the common one: relative to that configuration's directory, or refused and never
// looked at (a refusal reports what a missing table reports).
struct LutCase {
    const char* name;
    const char* lut;
    bool common;
    const char* loaded;  // the image the filter loads, relative to the tree; nullptr: refused
};

void PrintTo(const LutCase& c, std::ostream* os) { *os << c.name; }

const LutCase kLuts[] = {
    {"InsideTheSticker", "res/warm.png", false, "sticker/res/warm.png"},
    {"InsideTheCommonDirectory", "luts/neutral.png", true, "common/luts/neutral.png"},
    {"TableDirectory", "res/table", false, "sticker/res/table/image.png"},
    {"LinkIntoCommon", "res/shared.png", false, "common/luts/neutral.png"},
    {"ParentOut", "../outside/secret.png", false, nullptr},
    {"Absolute", "/OUTSIDE/secret.png", false, nullptr},
    {"LinkOut", "res/link.png", false, nullptr},
    {"TableDirectoryNamingAnImageOut", "res/escape", false, nullptr},
    {"TableDirectoryLinkedOut", "res/linked_table", false, nullptr},
};

class PendantLutTest : public PendantControllerTest, public ::testing::WithParamInterface<LutCase> {};

TEST_P(PendantLutTest, StaysInsideTheStickerAndCommonDirectoriesOrIsRefused) {
    const LutCase& c = GetParam();
    const std::string table = identityLookupTable();
    tree.write("sticker/res/warm.png", table);
    tree.write("sticker/res/table/image.png", table);
    tree.write("sticker/res/table/config.json", R"({"version": "1", "lut": "image.png"})");
    tree.write("sticker/res/escape/config.json", R"({"version": "1", "lut": "../../../outside/secret.png"})");
    tree.write("common/luts/neutral.png", table);
    tree.write("outside/secret.png", table);
    tree.write("outside/table/config.json", R"({"version": "1", "lut": "../secret.png"})");
    tree.link("sticker/res/shared.png", tree.path("common/luts/neutral.png"));
    tree.link("sticker/res/link.png", tree.path("outside/secret.png"));
    tree.link("sticker/res/linked_table", tree.path("outside/table"));
    std::string value = c.lut;
    if (value.rfind("/OUTSIDE", 0) == 0) value = tree.path("outside") + value.substr(8);
    writeConfig(c.common ? "common" : "sticker", R"({"type": 4100, "intensity": 80, "lut": ")" + value + R"("})");

    setPendant("sticker");
    ASSERT_EQ(chainTypes(), std::vector<lumo::FilterType>{4100});
    EXPECT_EQ(filterOf(4100)->getIntensity(), 80);
    if (c.loaded) {
        EXPECT_TRUE(log.contains("create lookupTexture from lookupTablePath=" + tree.path(c.loaded)));
        EXPECT_TRUE(errors.take().empty());
    } else {
        EXPECT_TRUE(log.contains("PendantController lut:" + value + " refused"));
        EXPECT_EQ(errors.take(), (std::vector<std::pair<int, int>>{{23, 4100}}));
        EXPECT_FALSE(log.contains("create lookupTexture"));
    }
    EXPECT_FALSE(reader.asked("outside")) << "a path out of the sticker is never opened";
}

INSTANTIATE_TEST_SUITE_P(Paths, PendantLutTest, ::testing::ValuesIn(kLuts),
                         [](const ::testing::TestParamInfo<LutCase>& info) { return std::string(info.param.name); });

TEST_F(PendantControllerTest, LutOnAFilterWithoutATableIsIgnored) {
    writeConfig("sticker", R"({"type": 3004, "lut": "../outside/secret.png"})");
    setPendant("sticker");
    EXPECT_EQ(chainTypes(), std::vector<lumo::FilterType>{3004});
    EXPECT_FALSE(log.contains("refused"));
    EXPECT_TRUE(errors.take().empty());
}

TEST_F(PendantControllerTest, ColourEntryWithoutATablePathIsMadeOnceWithoutCreationData) {
    std::string tablePath = "<not made>";
    int made = 0;
    ScopedFilterClass colour(10111, [&](const std::shared_ptr<lumo::LumoContext>& context, lumo::FilterType) {
        ++made;
        return std::make_shared<RecordingColourFilter>(context, &tablePath);
    });
    writeConfig("sticker", R"({"type": 10111})");
    setPendant("sticker");
    EXPECT_EQ(made, 1);
    EXPECT_EQ(tablePath, "<no creation data>");
}

}  // namespace
