// Textures made from image files: a decodable file gives an RGBA texture with its pixels; a
// missing, empty or undecodable one gives the empty texture and makes no GL texture at all.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/IFileIO.h"
#include "core/LumoService.h"
#include "support/GLTestSupport.h"
#include "support/MemoryFileIO.h"
#include "texture/LumoTexture.h"

namespace {

using lumotest::MemoryFileIO;

// Names that are textures in the current context. Names are small integers handed out densely,
// so scanning the low range sees every texture this process made.
std::set<GLuint> liveTextures() {
    std::set<GLuint> names;
    for (GLuint name = 1; name < 4096; ++name) {
        if (glIsTexture(name)) names.insert(name);
    }
    return names;
}

class LumoTextureFromFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok()) << "no GL context";
        previous = lumo::getService()->getFileIO();
        lumo::getService()->setFileIO(&files);
    }
    void TearDown() override { lumo::getService()->setFileIO(previous); }
    lumotest::HostContext host;
    MemoryFileIO files;
    lumo::IFileIO* previous = nullptr;
};

TEST_F(LumoTextureFromFile, DecodesToAnRgbaTexture) {
    lumotest::Image image = lumotest::quadrantPattern(4, 2);
    std::string png = lumotest::encodePng(4, 2, 4, image.pixels);
    ASSERT_FALSE(png.empty());
    files.files["pattern.png"] = png;

    lumo::LumoTexture texture(std::string("pattern.png"));
    ASSERT_GT(texture.id, 0);
    EXPECT_EQ(texture.width, 4);
    EXPECT_EQ(texture.height, 2);
    EXPECT_EQ(texture.colorFormat, 0);
    EXPECT_EQ(texture.kind, 0);
    EXPECT_EQ(texture.seq, -1);
    EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(texture.id, 4, 2), image), 0);
    lumotest::deleteTexture(texture.id);
}

TEST_F(LumoTextureFromFile, UnreadableFilesGiveTheEmptyTextureAndNoGLTexture) {
    files.files["empty.png"] = "";
    files.files["text.png"] = "this is not an image";
    files.files["cut.png"] = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    for (const char* path : {"missing.png", "empty.png", "text.png", "cut.png"}) {
        SCOPED_TRACE(path);
        std::set<GLuint> before = liveTextures();
        lumo::LumoTexture texture{std::string(path)};
        EXPECT_EQ(texture.id, -1);
        EXPECT_EQ(texture.width, -1);
        EXPECT_EQ(texture.height, -1);
        EXPECT_EQ(liveTextures(), before);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST(LumoTexture, DescriptorsDoNotOwnTheirTexture) {
    lumotest::HostContext host;
    ASSERT_TRUE(host.ok());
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
