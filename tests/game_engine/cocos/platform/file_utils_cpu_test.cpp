// File lookup through the search paths: list order decides, the cache answers repeats until the
// list changes, and every lookup writes its lines to standard error.
#include <gtest/gtest.h>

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

TEST_F(FileUtilsTest, AbsoluteAndEmptyNamesAndDirectories) {
    EXPECT_EQ(fileUtils->fullPathForFilename(""), "");
    // An absolute path comes back as given, whether or not it exists.
    EXPECT_EQ(fileUtils->fullPathForFilename("/no/such/file"), "/no/such/file");
    EXPECT_FALSE(fileUtils->isFileExist("/no/such/file"));
    EXPECT_TRUE(fileUtils->isFileExist(second + "/only_second.lua"));
    // A directory is not a file.
    EXPECT_EQ(fileUtils->fullPathForFilename("sub"), "");
    EXPECT_TRUE(fileUtils->getDataFromFile("missing.lua").empty());
}

TEST_F(FileUtilsTest, WritablePathIsKeptWithATrailingSlash) {
    fileUtils->setWritablePath(files.path() + "/cache");
    EXPECT_EQ(fileUtils->getWritablePath(), files.path() + "/cache/");
}

}  // namespace
