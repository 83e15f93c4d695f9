// File lookup through the search paths: list order decides, the cache answers repeats until the
// list changes, every lookup writes its lines to standard error, and no file outside the search
// paths is found, whatever links lead there.
#include <gtest/gtest.h>
#include <unistd.h>

#include "cocos/platform/FileUtils.h"
#include "support/GameEngineTestSupport.h"

using cocos2d::FileUtils;

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        first = files.path() + "/first";
        second = files.path() + "/second";
        files.write("first/shared.lua", "first");
        files.write("second/shared.lua", "second");
        files.write("second/only_second.lua", "only second");
        files.write("second/sub/nested.png", "nested");
        fileUtils->addSearchPath(first);
        fileUtils->addSearchPath(second);
    }
    void TearDown() override { FileUtils::destroyInstance(); }

    lumotest::ScratchDirectory files{"file_utils"};
    FileUtils* fileUtils = FileUtils::getInstance();
    std::string first, second;
};

TEST_F(FileUtilsTest, TheFirstDirectoryInListOrderThatHasTheFileWins) {
    EXPECT_EQ(fileUtils->fullPathForFilename("shared.lua"), first + "/shared.lua");
    EXPECT_EQ(fileUtils->fullPathForFilename("only_second.lua"), second + "/only_second.lua");
    EXPECT_EQ(fileUtils->fullPathForFilename("sub/nested.png"), second + "/sub/nested.png");
    EXPECT_EQ(fileUtils->getStringFromFile("shared.lua"), "first");

    // Replacing the list replaces the order, and what the cache remembered.
    fileUtils->setSearchPaths({second, first});
    EXPECT_EQ(fileUtils->getSearchPaths(), (std::vector<std::string>{second + "/", first + "/"}));
    EXPECT_EQ(fileUtils->getStringFromFile("shared.lua"), "second");
    // Adding a path already listed changes nothing; a new one goes at the back, or the front.
    fileUtils->addSearchPath(first);
    fileUtils->addSearchPath(files.path() + "/third", true);
    EXPECT_EQ(fileUtils->getSearchPaths(),
              (std::vector<std::string>{files.path() + "/third/", second + "/", first + "/"}));
}

TEST_F(FileUtilsTest, LookupsWriteTheirLinesAndTheCacheAnswersRepeats) {
    lumotest::StderrCapture found;
    EXPECT_EQ(fileUtils->fullPathForFilename("shared.lua"), first + "/shared.lua");
    EXPECT_EQ(found.take(), "INFO : fullPathForFilename load file shared.lua\n"
                            "INFO : load file: shared.lua, full path: " + first + "/shared.lua\n");

    lumotest::StderrCapture cached;
    EXPECT_EQ(fileUtils->fullPathForFilename("shared.lua"), first + "/shared.lua");
    EXPECT_EQ(cached.take(), "INFO : fullPathForFilename load file shared.lua\n");

    lumotest::StderrCapture missing;
    EXPECT_EQ(fileUtils->fullPathForFilename("missing.lua"), "");
    EXPECT_FALSE(fileUtils->isFileExist("missing.lua"));
    EXPECT_EQ(missing.take(), "INFO : fullPathForFilename load file missing.lua\n"
                              "INFO : fullPathForFilename load file missing.lua\n");
}

TEST_F(FileUtilsTest, EmptyNamesAndDirectoriesAreNotFiles) {
    EXPECT_EQ(fileUtils->fullPathForFilename(""), "");
    EXPECT_EQ(fileUtils->fullPathForFilename("sub"), "");
    EXPECT_TRUE(fileUtils->getDataFromFile("missing.lua").empty());
}

// Names as a sticker package may lead to a file: every file found lies, links resolved, inside a
// search path, and what comes back is its real path.
struct PlaceCase {
    const char* name;
    const char* asked;   // relative to the search paths, or absolute when it starts with "@"
    const char* found;   // relative to the scratch directory, or "" when nothing is found
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class FileUtilsPlaceTest : public FileUtilsTest, public ::testing::WithParamInterface<PlaceCase> {
protected:
    void SetUp() override {
        FileUtilsTest::SetUp();
        files.write("outside/secret.lua", "secret");
        files.write("second_sibling/secret.lua", "secret");
        link("first/into_second.lua", "second/only_second.lua");
        link("first/out.lua", "outside/secret.lua");
        link("first/out_dir", "outside");
        link("first/sibling.lua", "second_sibling/secret.lua");
        link("first/dangling.lua", "outside/missing.lua");
    }
    void link(const std::string& at, const std::string& target) {
        ASSERT_EQ(symlink((files.path() + "/" + target).c_str(), (files.path() + "/" + at).c_str()), 0) << at;
    }
};

TEST_P(FileUtilsPlaceTest, FindsOnlyFilesInsideTheSearchPaths) {
    const PlaceCase& c = GetParam();
    const std::string asked = c.asked[0] == '@' ? files.path() + "/" + (c.asked + 1) : std::string(c.asked);
    lumotest::StderrCapture log;
    const std::string found = fileUtils->fullPathForFilename(asked);
    const std::string written = log.take();
    EXPECT_EQ(found, *c.found ? files.path() + "/" + c.found : std::string()) << written;
    EXPECT_EQ(fileUtils->isFileExist(asked), *c.found != 0);
    EXPECT_EQ(fileUtils->getStringFromFile(asked).empty(), *c.found == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Places, FileUtilsPlaceTest,
    ::testing::Values(PlaceCase{"Plain", "only_second.lua", "second/only_second.lua"},
                      PlaceCase{"AbsoluteInside", "@second/sub/nested.png", "second/sub/nested.png"},
                      PlaceCase{"AbsoluteOutside", "@outside/secret.lua", ""},
                      PlaceCase{"AbsoluteMissing", "/no/such/file", ""},
                      PlaceCase{"LinkIntoAnotherSearchPath", "into_second.lua", "second/only_second.lua"},
                      PlaceCase{"LinkOut", "out.lua", ""},
                      PlaceCase{"LinkedDirectoryOut", "out_dir/secret.lua", ""},
                      PlaceCase{"AbsoluteThroughALinkOut", "@first/out.lua", ""},
                      PlaceCase{"LinkToASiblingWithTheSamePrefix", "sibling.lua", ""},
                      PlaceCase{"DanglingLink", "dangling.lua", ""}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST_F(FileUtilsTest, WritablePathIsKeptWithATrailingSlash) {
    fileUtils->setWritablePath(files.path() + "/cache");
    EXPECT_EQ(fileUtils->getWritablePath(), files.path() + "/cache/");
}

}  // namespace
