#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/LumoService.h"
#include "support/GLTestSupport.h"
#include "texture/LumoTexture.h"

namespace {

// Reads files straight from disk, as the SDK's reader would.
class DiskFileIO : public lumo::IFileIO {
public:
    int readFile(const char* path, char** buffer, unsigned* length) override {
        std::ifstream file(path, std::ios::binary);
        if (!file) return -1;
        std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        *buffer = new char[data.size()];
        std::copy(data.begin(), data.end(), *buffer);
        *length = static_cast<unsigned>(data.size());
        return 0;
    }
    int writeFile(const char*, const char*, unsigned) override { return -1; }
    bool isFileExist(const char* path) override { return std::ifstream(path).good(); }
};

class LumoTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        previous = lumo::getService()->getFileIO();
        lumo::getService()->setFileIO(&files);
    }
    void TearDown() override { lumo::getService()->setFileIO(previous); }
    lumotest::HostContext host;
    DiskFileIO files;
    lumo::IFileIO* previous = nullptr;
};

TEST_F(LumoTextureTest, ImageFileBecomesAnRgbaTexture) {
    const std::string path = std::string(LUMO_SOURCE_DIR) + "/examples/data/astronaut.png";
    lumotest::Image expected = lumotest::loadPng(path);
    ASSERT_GT(expected.width, 0);
    lumo::LumoTexture texture(path);
    ASSERT_GT(texture.id, 0);
    EXPECT_EQ(texture.width, expected.width);
    EXPECT_EQ(texture.height, expected.height);
    EXPECT_EQ(texture.colorFormat, 0);
    EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(texture.id, texture.width, texture.height), expected),
              0);
    lumotest::deleteTexture(texture.id);
}

TEST_F(LumoTextureTest, UnreadableImageGivesTheEmptyTexture) {
    GLuint before = 0;
    glGenTextures(1, &before);
    for (const std::string& path : {std::string("/nonexistent/missing.png"), std::string(LUMO_SOURCE_DIR) + "/CMakeLists.txt"}) {
        lumo::LumoTexture texture(path);
        EXPECT_EQ(texture.id, -1) << path;
        EXPECT_EQ(texture.width, -1);
        EXPECT_EQ(texture.height, -1);
    }
    GLuint after = 0;
    glGenTextures(1, &after);
    EXPECT_EQ(after, before + 1) << "no GL texture is made";
    glDeleteTextures(1, &before);
    glDeleteTextures(1, &after);
}

TEST_F(LumoTextureTest, DescriptorsDoNotOwnTheirTexture) {
    GLuint id = 0;
    {
        lumo::LumoTexture texture(8, 8);
        id = static_cast<GLuint>(texture.id);
        lumo::LumoTexture copy;
        copy.seq = 4;
        copy.copyTextureInfo(texture);
        EXPECT_EQ(copy.id, texture.id);
        EXPECT_EQ(copy.seq, 4);
    }
    EXPECT_TRUE(glIsTexture(id));
    glDeleteTextures(1, &id);
}

}  // namespace
