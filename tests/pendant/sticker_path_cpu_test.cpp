// Paths written in a sticker's configuration: which lead inside the sticker or common directory
// and which are refused (absolute, "..", symbolic links out, a sibling that shares the prefix).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pendant/StickerPath.h"
#include "support/StickerDirectory.h"

namespace {

// One path and its expected outcome. For a refused path, resolved is null and is never read,
// because the test returns before using it.
struct Case {
    const char* name;
    const char* value;     // as written in the entry, relative to the sticker directory
    bool accepted;
    const char* resolved;  // accepted: the expected result, relative to the tree ("" for the value itself)
};

// GoogleTest finds this overload by argument type and prints the case by name in its messages
// instead of dumping raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Acceptance does not require the file to exist, as MissingFileInside shows, and a link is
// reported as its target: res/shared.png gives common/shared.png. A ".." part is refused even
// where the path would end inside, as in ParentInside, while dots within a name are fine.
const Case kCases[] = {
    {"FileInside", "res/table.png", true, "sticker/res/table.png"},
    {"DotPartsInside", "./res//table.png", true, "sticker/res/table.png"},
    {"MissingFileInside", "res/missing.png", true, "sticker/res/missing.png"},
    {"DotsInAName", "res/..table.png", true, "sticker/res/..table.png"},
    {"LinkIntoCommon", "res/shared.png", true, "common/shared.png"},
    {"Empty", "", true, ""},
    {"ParentOut", "../outside/secret.png", false, nullptr},
    {"ParentInside", "res/../res/table.png", false, nullptr},
    {"Absolute", "/etc/hostname", false, nullptr},
    {"LinkToFileOut", "res/link.png", false, nullptr},
    {"LinkToDirectoryOut", "res/out/secret.png", false, nullptr},
    {"SiblingWithTheSamePrefix", "res/sibling.png", false, nullptr},
    {"ThroughAFile", "res/table.png/x.png", false, nullptr},
};

class StickerPathTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        tree.write("sticker/res/table.png", "t");
        tree.write("sticker/res/..table.png", "t");
        tree.write("common/shared.png", "s");
        tree.write("outside/secret.png", "x");
        // The name sticker2 begins with sticker, so a check that compared only leading characters
        // would take this directory for the root.
        tree.write("sticker2/secret.png", "x");
        tree.link("sticker/res/shared.png", tree.path("common/shared.png"));
        tree.link("sticker/res/link.png", tree.path("outside/secret.png"));
        tree.link("sticker/res/out", tree.path("outside"));
        tree.link("sticker/res/sibling.png", tree.path("sticker2/secret.png"));
    }
    lumotest::StickerDirectory tree;
};

TEST_P(StickerPathTest, ResolvesInsideTheRootsOrRefuses) {
    const Case& c = GetParam();
    // The starting text differs from every expected result, so the Empty case passes only if the
    // call really stores an empty string.
    std::string resolved = "unset", why;
    const bool accepted =
        lumo::resolveInside(tree.path("sticker"), c.value, {tree.path("sticker"), tree.path("common")}, &resolved, &why);
    // Fatal, because the checks below depend on which outcome was expected.
    ASSERT_EQ(accepted, c.accepted) << c.value << ": " << why;
    if (!accepted) {
        EXPECT_FALSE(why.empty());
        return;
    }
    // Tests the first character: an empty expectation means the value comes back as written,
    // anything else is a path in the tree. Only accepted cases get here, so the pointer is not
    // null.
    const std::string expected = *c.resolved ? tree.path(c.resolved) : std::string(c.value);
    EXPECT_EQ(resolved, expected);
}

// The case names become part of the test names, so they must be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Values, StickerPathTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(StickerPath, NulCharacterIsRefused) {
    lumotest::StickerDirectory tree;
    tree.write("sticker/a.png", "a");
    std::string resolved, why;
    // The length is given because the literal holds a NUL: 5 characters, the NUL and 8 more make
    // 14. Without it the string would end at a.png, a file that exists inside the root.
    EXPECT_FALSE(lumo::resolveInside(tree.path("sticker"), std::string("a.png\0/../../x", 14), {tree.path("sticker")},
                                     &resolved, &why));
}

TEST(StickerPath, MissingRootAcceptsNothingThatExists) {
    lumotest::StickerDirectory tree;
    tree.write("sticker/a.png", "a");
    std::string resolved, why;
    // The file exists, so the refusal can only come from the list of roots.
    EXPECT_FALSE(lumo::resolveInside(tree.path("sticker"), "a.png", {tree.path("gone"), ""}, &resolved, &why));
}

}  // namespace
