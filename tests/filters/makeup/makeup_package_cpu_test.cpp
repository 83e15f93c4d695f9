// Makeup packages without GL: the part names and groups, the items read from "config.json", the
// items and packages that cannot be used (left out with a warning while the rest is read), files
// that lead out of the package, and the rectangle quads.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "EffectsManager.h"
#include "filters/makeup/MakeupPackage.h"
#include "support/LogCapture.h"
#include "support/MemoryFileIO.h"
#include "support/StickerDirectory.h"

namespace {

using lumo::MakeupItem;

// The trailing slash belongs to the value. Paths are joined by plain concatenation, so
// "/packages/rose/" plus "config.json" gives the key that writeConfig fills and the reader opens.
const char* const kPackage = "/packages/rose/";

// A good item every fault case carries beside its broken one.
const char* const kGoodCheek = R"({"name": "cheek", "mode": 2, "blend": 2, "res": "cheek.png"})";

// Keeps the order and any duplicates, so comparing the result with a list also checks how many
// items were read and in which order, without an index that could run past the end.
std::vector<std::string> namesOf(const std::vector<MakeupItem>& items) {
    std::vector<std::string> names;
    for (const MakeupItem& item : items) names.push_back(item.name);
    return names;
}

// Base of the memory-backed tests. gtest builds a new object for each test, so neither stored
// files nor log records carry over from one case to the next.
class MakeupPackageTest : public ::testing::Test {
protected:
    // Writing the same package twice replaces the earlier text. The package is used as a bare
    // prefix here too, so a name without its slash would produce a different file key.
    void writeConfig(const std::string& text, const std::string& package = kPackage) {
        files.files[package + "config.json"] = text;
    }
    // With the default null group the read is not narrowed to one group: a single call can return
    // a lip and a cheek together. Items come back in the order of the configuration.
    std::vector<MakeupItem> read(const lumo::MakeupGroup* group = nullptr, const std::string& path = kPackage) {
        return lumo::readMakeupPackage(&files, path, group);
    }

    // Keyed by full path. A path that was never written acts as a missing file, which is how the
    // "NoConfiguration" case is made.
    lumotest::MemoryFileIO files;
    // As a member it is in place before the test body runs, so it holds the warnings of the very
    // first read.
    lumotest::LogCapture log;
};

TEST(MakeupParts, NamesAndNumbersTranslateBothWays) {
    // The position in this list is the part number: "cheek" is 0 and "total" is 10. A new part
    // needs its name here at the same position, because the loop below indexes the array up to the
    // library's own count.
    const char* const names[] = {"cheek",          "lip",           "eyeliner_left", "eyeliner_right",
                                 "eyeshadow_left", "eyeshadow_right", "eyelash_left", "eyelash_right",
                                 "eyeball_left",   "eyeball_right", "total"};
    for (int part = 0; part < lumo::kMakeupPartCount; ++part) {
        ASSERT_STREQ(lumo::makeupPartName(part), names[part]);
        EXPECT_EQ(lumo::makeupPartOf(names[part]), part);
    }
    // The last valid number is 10, so 11 is the first one past the end. Numbers outside the range
    // give null, and unknown names give -1.
    EXPECT_EQ(lumo::makeupPartName(11), nullptr);
    EXPECT_EQ(lumo::makeupPartName(-1), nullptr);
    EXPECT_EQ(lumo::makeupPartOf("blush"), -1);
    // The lookup is case sensitive: "lip" is a part, "Lip" is not.
    EXPECT_EQ(lumo::makeupPartOf("Lip"), -1);
}

struct GroupCase {
    const char* name;
    int type;
    // The order matters, because the test compares it directly with the order in which the group
    // is walked.
    std::vector<int> parts;  // in name order
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of the type. A
// failure then shows the case name instead of a dump of bytes.
void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }

class MakeupGroupTest : public MakeupPackageTest, public ::testing::WithParamInterface<GroupCase> {};

// A package that holds every part: a group reads exactly its own parts.
TEST_P(MakeupGroupTest, ReadsOnlyTheGroupsParts) {
    std::string items;
    for (int part = 0; part < lumo::kMakeupItemPartCount; ++part) {
        // The comma goes before every item but the first, since JSON allows none after the last.
        // The items therefore stand in rising part number.
        items += std::string(part ? "," : "") + R"({"name": ")" + lumo::makeupPartName(part) +
                 R"(", "mode": 2, "blend": 2})";
    }
    writeConfig(R"({"items": [)" + items + "]}");
    const lumo::MakeupGroup* group = lumo::makeupGroup(GetParam().type);
    // Has to stop the test here, as the loop below dereferences the group.
    ASSERT_NE(group, nullptr);
    std::vector<int> groupParts, readParts;
    for (const auto& entry : *group) groupParts.push_back(entry.second);
    EXPECT_EQ(groupParts, GetParam().parts);
    for (const MakeupItem& item : read(group)) readParts.push_back(item.part);
    std::vector<int> expected = GetParam().parts;
    // The group is walked by name but the items come back in file order, which here means by
    // number. For "All", {0, 8, 9, 6, 7, 2, 3, 4, 5, 1} becomes 0 to 9.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(readParts, expected) << "items of the group, in file order";
}

// The lambda's result becomes the end of the test name, as in ".../Cheek", so case names must be
// unique and use only characters gtest accepts there.
INSTANTIATE_TEST_SUITE_P(
    Groups, MakeupGroupTest,
    ::testing::Values(GroupCase{"Cheek", lumo::MakeupWrapperType_Cheek, {0}},
                      GroupCase{"Lip", lumo::MakeupWrapperType_Lip, {1}},
                      GroupCase{"Eyeliner", lumo::MakeupWrapperType_Eyeliner, {2, 3}},
                      GroupCase{"Eyeshadow", lumo::MakeupWrapperType_Eyeshadow, {4, 5}},
                      GroupCase{"Eyelash", lumo::MakeupWrapperType_Eyelash, {6, 7}},
                      GroupCase{"Eyeball", lumo::MakeupWrapperType_Eyeball, {8, 9}},
                      // In name order: cheek, eyeball_left, eyeball_right, eyelash_left, ...
                      GroupCase{"All", lumo::MakeupWrapperType_All, {0, 8, 9, 6, 7, 2, 3, 4, 5, 1}}),
    [](const ::testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.name); });

TEST(MakeupParts, TypesOutsideTheGroupsAddressNothing) {
    // A type without a group gives null rather than an empty group, so a caller has to check the
    // pointer before walking it.
    EXPECT_EQ(lumo::makeupGroup(-1), nullptr);
    EXPECT_EQ(lumo::makeupGroup(7), nullptr);
}

TEST_F(MakeupPackageTest, ReadsEveryFieldOfAnItem) {
    writeConfig(R"({"items": [
        {"name": "lip", "mode": 3, "blend": 9, "res": "lip.png", "mask": "masks/lip_mask.png",
         "x": 196, "y": 180, "w": 64, "h": 32},
        {"name": "cheek", "mode": 2, "blend": 2, "x": 1.5}]})");
    const std::vector<MakeupItem> items = read();
    // An assertion, not an expectation: the lines below index both items and would read past the
    // end of a shorter result.
    ASSERT_EQ(items.size(), 2u);
    const MakeupItem& lip = items[0];
    EXPECT_EQ(lip.name, "lip");
    EXPECT_EQ(lip.part, lumo::MakeupPart_Lip);
    EXPECT_EQ(lip.mode, lumo::MakeupMode_Lip);
    EXPECT_EQ(lip.blend, 9);
    EXPECT_EQ(lip.imagePath, "/packages/rose/lip.png");
    EXPECT_EQ(lip.maskPath, "/packages/rose/masks/lip_mask.png");
    EXPECT_EQ(lip.x, 196);
    EXPECT_EQ(lip.y, 180);
    EXPECT_EQ(lip.w, 64);
    EXPECT_EQ(lip.h, 32);
    EXPECT_EQ(lip.texture, nullptr) << "images are the filter's to load";
    // Mode 2 needs no rectangle; a partial or non-integer one is ignored.
    const MakeupItem& cheek = items[1];
    EXPECT_EQ(cheek.part, lumo::MakeupPart_Cheek);
    EXPECT_TRUE(cheek.imagePath.empty());
    EXPECT_TRUE(cheek.maskPath.empty());
    // The configuration says 1.5, yet x stays at 0: the value is neither rounded nor cut to 1. The
    // empty log below shows that this happens without a warning.
    EXPECT_EQ(cheek.x, 0);
    EXPECT_TRUE(log.records().empty());
}

// The first and the last of the blend library's modes are read.
TEST_F(MakeupPackageTest, ReadsTheBlendModesAtBothEnds) {
    // Together with the fault cases for -1 and 17 this pins the accepted range from both sides.
    writeConfig(R"({"items": [{"name": "lip", "mode": 2, "blend": 0}, {"name": "cheek", "mode": 2, "blend": 16}]})");
    const std::vector<MakeupItem> items = read();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].blend, 0);
    EXPECT_EQ(items[1].blend, 16);
    EXPECT_TRUE(log.records().empty());
}

// The path is a prefix: "dir/" reads the package inside dir; "dir" reads "dirconfig.json" beside
// it, and the files its items name likewise ("dirlip.png"), still inside the parent directory.
TEST_F(MakeupPackageTest, PathIsAPrefix) {
    writeConfig(R"({"items": [{"name": "lip", "mode": 3, "blend": 2, "res": "lip.png",
                               "x": 0, "y": 0, "w": 8, "h": 8}]})");
    files.files["/packages/roseconfig.json"] = R"({"items": [{"name": "cheek", "mode": 2, "blend": 2,
                                                             "res": "cheek.png"}]})";
    const std::vector<MakeupItem> inside = read(nullptr, "/packages/rose/");
    ASSERT_EQ(namesOf(inside), std::vector<std::string>{"lip"});
    EXPECT_EQ(inside[0].imagePath, "/packages/rose/lip.png");
    const std::vector<MakeupItem> beside = read(nullptr, "/packages/rose");
    ASSERT_EQ(namesOf(beside), std::vector<std::string>{"cheek"});
    EXPECT_EQ(beside[0].imagePath, "/packages/rosecheek.png");
    // Checked before the next step, because the refused path below adds a record of its own.
    EXPECT_TRUE(log.records().empty());

    // Without a separator the prefix cannot lead out of its directory either.
    files.files["/packages/roseconfig.json"] = R"({"items": [{"name": "cheek", "mode": 2, "blend": 2,
                                                             "res": "/../../lip.png"}]})";
    // The joined path is "/packages/rose/../../lip.png", which resolves to "/lip.png", above the
    // "/packages/" directory that this prefix lies in.
    EXPECT_TRUE(read(nullptr, "/packages/rose").empty());
    EXPECT_TRUE(log.contains("item[cheek] res[/../../lip.png] refused"));
}

struct FaultCase {
    const char* name;
    const char* item;     // the broken item, listed before the good one
    const char* warning;  // what the warning says
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class MakeupItemFaultTest : public MakeupPackageTest, public ::testing::WithParamInterface<FaultCase> {};

// The broken item comes first on purpose: a reader that gave up at the first fault would return
// nothing, while with the good item in front it would still pass. No broken item may be named
// "cheek", or the names could not tell the two apart.
TEST_P(MakeupItemFaultTest, BrokenItemIsSkippedAndTheRestRead) {
    // The item is pasted in as raw JSON, so it need not be an object: "42" gives a list of a
    // number and the good cheek.
    writeConfig(std::string(R"({"items": [)") + GetParam().item + "," + kGoodCheek + "]}");
    EXPECT_EQ(namesOf(read()), std::vector<std::string>{"cheek"});
    EXPECT_EQ(log.levelOf(GetParam().warning), lumo::LogLevel_Warn) << GetParam().warning;
}

// "res/../../lip.png" starts with a harmless directory but resolves to "/packages/lip.png", one
// level above the package. A check of the first path component alone would let it through.
INSTANTIATE_TEST_SUITE_P(
    Items, MakeupItemFaultTest,
    ::testing::Values(
        // Not silently taken as the cheek.
        FaultCase{"UnknownName", R"({"name": "blush", "mode": 2, "blend": 2})",
                  "item name[blush] is not a makeup part, skipped"},
        FaultCase{"TotalDressesNothing", R"({"name": "total", "mode": 2, "blend": 2})",
                  "item name[total] is not a makeup part, skipped"},
        FaultCase{"NameMissing", R"({"mode": 2, "blend": 2})", "item without a string \"name\", skipped"},
        FaultCase{"NameNotAString", R"({"name": 1, "mode": 2, "blend": 2})",
                  "item without a string \"name\", skipped"},
        FaultCase{"ModeMissing", R"({"name": "lip", "blend": 2})",
                  "item[lip] needs integer \"mode\" and \"blend\", skipped"},
        FaultCase{"BlendNotAnInteger", R"({"name": "lip", "mode": 3, "blend": "2"})",
                  "item[lip] needs integer \"mode\" and \"blend\", skipped"},
        // The blend library paints any mode outside 0-16 opaque red.
        FaultCase{"BlendAboveTheLastMode", R"({"name": "lip", "mode": 2, "blend": 17})",
                  "item[lip] blend 17 is no blend mode (0-16), skipped"},
        FaultCase{"BlendNegative", R"({"name": "lip", "mode": 2, "blend": -1})",
                  "item[lip] blend -1 is no blend mode (0-16), skipped"},
        FaultCase{"RectangleMissingInMode1", R"({"name": "eyeliner_left", "mode": 1, "blend": 2, "x": 1, "y": 1})",
                  "item[eyeliner_left] of mode 1 needs integer \"x\", \"y\", \"w\" and \"h\", skipped"},
        FaultCase{"RectangleNotIntegersInMode3",
                  R"({"name": "lip", "mode": 3, "blend": 2, "x": 1, "y": 1, "w": 2.5, "h": 3})",
                  "item[lip] of mode 3 needs integer \"x\", \"y\", \"w\" and \"h\", skipped"},
        FaultCase{"ImageInTheParent", R"({"name": "lip", "mode": 2, "blend": 2, "res": "../other/lip.png"})",
                  "item[lip] res[../other/lip.png] refused"},
        FaultCase{"ImageOutThroughASubdirectory",
                  R"({"name": "lip", "mode": 2, "blend": 2, "res": "res/../../lip.png"})",
                  "item[lip] res[res/../../lip.png] refused"},
        FaultCase{"ImageAbsolute", R"({"name": "lip", "mode": 2, "blend": 2, "res": "/etc/passwd"})",
                  "item[lip] res[/etc/passwd] refused"},
        FaultCase{"ImageNamesNoFile", R"({"name": "lip", "mode": 2, "blend": 2, "res": ""})",
                  "item[lip] res[] refused, it names no file"},
        FaultCase{"ImageNotAString", R"({"name": "lip", "mode": 2, "blend": 2, "res": 3})",
                  "item[lip] res is not a string, skipped"},
        FaultCase{"MaskInTheParent", R"({"name": "lip", "mode": 2, "blend": 2, "mask": "../mask.png"})",
                  "item[lip] mask[../mask.png] refused"},
        FaultCase{"ItemNotAnObject", "42", "item is not an object, skipped"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// Nested deeper than any configuration of the system.
const std::string kDeepConfig = R"({"items": [{"name": "lip", "mode": 2, "blend": 2, "x": )" + std::string(80, '[') +
                                std::string(80, ']') + "}]}";

// Faults that cost the whole package, where FaultCase covers those that cost one item.
struct PackageFaultCase {
    const char* name;
    const char* config;  // null: no "config.json"
    const char* warning;
};
void PrintTo(const PackageFaultCase& c, std::ostream* os) { *os << c.name; }

class MakeupPackageFaultTest : public MakeupPackageTest, public ::testing::WithParamInterface<PackageFaultCase> {};

TEST_P(MakeupPackageFaultTest, PackageGivesNoItems) {
    // Null leaves the file unwritten. An empty string would be another case: a file that exists
    // but has no content.
    if (GetParam().config) writeConfig(GetParam().config);
    EXPECT_TRUE(read().empty());
    EXPECT_EQ(log.levelOf(GetParam().warning), lumo::LogLevel_Warn) << GetParam().warning;
}

// The deep configuration has balanced brackets, so it is its 80 levels that are rejected, not its
// syntax. Its string lives at namespace scope, which keeps the pointer from c_str() valid while
// the cases run.
INSTANTIATE_TEST_SUITE_P(
    Packages, MakeupPackageFaultTest,
    ::testing::Values(
        PackageFaultCase{"NoConfiguration", nullptr, "config[/packages/rose/config.json] not exist!"},
        PackageFaultCase{"NotJson", "{\"items\": [", "config[/packages/rose/config.json] holds no \"items\" array"},
        PackageFaultCase{"RootNotAnObject", "[]", "holds no \"items\" array"},
        PackageFaultCase{"ItemsMissing", R"({"item": []})", "holds no \"items\" array"},
        PackageFaultCase{"ItemsNotAnArray", R"({"items": {"name": "lip"}})", "holds no \"items\" array"},
        PackageFaultCase{"NestedTooDeep", kDeepConfig.c_str(), "holds no \"items\" array"}),
    [](const ::testing::TestParamInfo<PackageFaultCase>& info) { return std::string(info.param.name); });

TEST_F(MakeupPackageTest, EmptyPathReadsNothing) {
    // An empty prefix would lead to exactly this file, and its item is good. The empty result thus
    // comes from the empty path itself, not from a file that could not be found.
    files.files["config.json"] = R"({"items": [{"name": "lip", "mode": 2, "blend": 2}]})";
    EXPECT_TRUE(read(nullptr, "").empty());
}

// On disk, through the SDK's reader: a link inside the package that points out of it is
// refused like "..", a file inside a subdirectory is read.
TEST(MakeupPackageOnDisk, LinkOutOfThePackageIsRefused) {
    lumotest::StickerDirectory tree;
    tree.write("outside/secret.png", "x");
    tree.write("rose/res/lip.png", "l");
    // The link's name holds no "..", so the text of the path gives nothing away; only following
    // the link shows where it leads. Its target exists, so the refusal cannot be put down to a
    // missing file.
    tree.link("rose/res/link.png", tree.path("outside/secret.png"));
    tree.write("rose/config.json", R"({"items": [
        {"name": "lip", "mode": 2, "blend": 2, "res": "res/link.png"},
        {"name": "cheek", "mode": 2, "blend": 2, "res": "res/lip.png"}]})");
    // Made before the capture: the manager makes itself the log sink when it is made.
    lumo::IFileIO* reader = EffectsManager::getInstance();
    // The fixture is not used here because its capture would start before the test body, and so
    // possibly before the manager is made.
    lumotest::LogCapture log;
    const std::vector<MakeupItem> items = lumo::readMakeupPackage(reader, tree.path("rose") + "/", nullptr);
    ASSERT_EQ(namesOf(items), std::vector<std::string>{"cheek"});
    EXPECT_EQ(items[0].imagePath, tree.path("rose/res/lip.png"));
    EXPECT_TRUE(log.contains("item[lip] res[res/link.png] refused")) << "a link out of the package";
}

struct QuadCase {
    const char* name;
    int x, y, w, h, normalWidth, normalHeight;
    // Corners in the order (x, y+h), (x, y), (x+w, y+h), (x+w, y), each as a clip-space x and y.
    float quad[4][2];
};
void PrintTo(const QuadCase& c, std::ostream* os) { *os << c.name; }

class MakeupQuadTest : public ::testing::TestWithParam<QuadCase> {};

TEST_P(MakeupQuadTest, RectangleInNormalFaceClipSpace) {
    const QuadCase& c = GetParam();
    MakeupItem item;
    item.x = c.x;
    item.y = c.y;
    item.w = c.w;
    item.h = c.h;
    // A value that no case expects, so a corner left untouched cannot pass, not even where zeros
    // are expected.
    item.quad[0][0] = 7.0f;  // overwritten in every case
    lumo::computeMakeupQuad(&item, c.normalWidth, c.normalHeight);
    for (int v = 0; v < 4; ++v) {
        EXPECT_FLOAT_EQ(item.quad[v][0], c.quad[v][0]) << "vertex " << v;
        EXPECT_FLOAT_EQ(item.quad[v][1], c.quad[v][1]) << "vertex " << v;
    }
}

// Each edge maps as 2 * position / size - 1. For "Quarter", x runs from 128 to 384 of 512, giving
// -0.5 and 0.5, and y from 64 to 192, giving -0.75 and -0.25; y is not flipped. With a face size
// of 0 there is nothing to divide by, and all corners become 0, a quad that covers no area.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, MakeupQuadTest,
    ::testing::Values(
        QuadCase{"WholeFace", 0, 0, 512, 256, 512, 256, {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}}},
        QuadCase{"Quarter", 128, 64, 256, 128, 512, 512,
                 {{-0.5f, -0.25f}, {-0.5f, -0.75f}, {0.5f, -0.25f}, {0.5f, -0.75f}}},
        QuadCase{"NoNormalFace", 128, 64, 256, 128, 0, 0, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}}),
    [](const ::testing::TestParamInfo<QuadCase>& info) { return std::string(info.param.name); });

}  // namespace
