// Textures made outside the game engine, shown through sprites and billboards made from their GL
// name (from Lua, as sticker scripts do, at 320 x 240): the content appears, follows what its owner
// draws into it, and outlives the sprite, the texture cache and the whole engine untouched.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "cocos/cocos2d.h"
#include "cocos/lua/LuaBindings.h"
#include "support/GLTestSupport.h"
#include "support/GameEngineTestSupport.h"

using cocos2d::Texture2D;
namespace backend = cocos2d::backend;
using lumotest::Image;
using lumotest::Rgba;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// The host's texture: quadrants of 32 x 24 texels (the first uploaded row shows at the top of the
// sprite, as for image files), or the same with every colour inverted.
Image hostPattern(bool inverted) {
    Image image = lumotest::quadrantPattern(64, 48);
    if (!inverted) return image;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const Rgba c = image.at(x, y);
            image.set(x, y, Rgba{static_cast<uint8_t>(255 - c.r), static_cast<uint8_t>(255 - c.g),
                                 static_cast<uint8_t>(255 - c.b), 255});
        }
    return image;
}

// The sprite drawn 64 x 48 around (160, 120): the quadrant colour of the texture shows at each
// quarter of it (frame rows count from the bottom).
void expectPatternAt(const Image& frame, const Image& pattern) {
    const std::pair<int, int> points[4] = {{144, 132}, {176, 132}, {144, 108}, {176, 108}};
    for (int q = 0; q < 4; ++q) {
        const Rgba expected = pattern.at(q % 2 ? 48 : 16, q < 2 ? 12 : 36);
        EXPECT_EQ(frame.at(points[q].first, points[q].second), expected) << "quadrant " << q;
    }
}

struct NodeKind {
    const char* name;
    const char* luaClass;
};

void PrintTo(const NodeKind& kind, std::ostream* os) { *os << kind.luaClass; }

class ExternalTextureTest : public ::testing::TestWithParam<NodeKind> {};

TEST_P(ExternalTextureTest, ShowsTheHostsContentAndLeavesTheTextureAlive) {
    lumotest::HostContext host;
    ASSERT_TRUE(host.ok());
    const Image first = hostPattern(false), second = hostPattern(true);
    const GLuint texture = lumotest::uploadTexture(first);
    {
        lumotest::FrameTarget target(kWidth, kHeight);
        lumotest::InstalledLuaEngine lua;
        lumotest::LaunchedDirector director(kWidth, kHeight);
        register_all_cocos2dx_3d(lua.state());
        ASSERT_EQ(lua.run(std::string("local node = ") + GetParam().luaClass + ":createWithTextureID(" +
                          std::to_string(texture) +
                          ", 64, 48)\n"
                          "node:setPosition(160, 120)\n"
                          "local scene = cc.Scene:create()\n"
                          "scene:addChild(node)\n"
                          "cc.Director:getInstance():runWithScene(scene)\n"
                          "size = node:getTexture():getPixelsWide() .. 'x' .. node:getTexture():getPixelsHigh()\n"),
                  0);
        EXPECT_EQ(lua.globalString("size"), "64x48");
        director->mainLoop(1.0f / 60);
        expectPatternAt(target.read(), first);

        // The owner draws a new frame into its texture; the sprite shows it without being told.
        lumotest::writeTexture(texture, second);
        director->mainLoop(1.0f / 60);
        expectPatternAt(target.read(), second);
        director->getTextureCache()->removeAllTextures();
    }
    // Sprite, cache, scene and Lua state are gone: the texture and its last content are not.
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(texture, 64, 48), second), 0);
    lumotest::deleteTexture(texture);
}

INSTANTIATE_TEST_SUITE_P(Nodes, ExternalTextureTest,
                         ::testing::Values(NodeKind{"Sprite", "cc.Sprite"}, NodeKind{"BillBoard", "cc.BillBoard"}),
                         [](const ::testing::TestParamInfo<NodeKind>& info) { return std::string(info.param.name); });

TEST(ExternalTexture2DTest, AnAdoptedTextureIsNeverWrittenToOrDeleted) {
    lumotest::HostContext host;
    ASSERT_TRUE(host.ok());
    const Image pattern = hostPattern(false);
    const GLuint name = lumotest::uploadTexture(pattern);
    {
        lumotest::LaunchedDirector director(kWidth, kHeight);
        auto* texture = new Texture2D(static_cast<int>(name));
        EXPECT_EQ(texture->getBackendTexture()->getHandler(), name);
        EXPECT_FALSE(texture->getBackendTexture()->ownsTexture());
        // Another name, or a size that is not positive, is refused.
        EXPECT_FALSE(texture->initWithTextureID(backend::PixelFormat::RGBA8888, static_cast<int>(name) + 1, 64, 48, true));
        EXPECT_FALSE(texture->initWithTextureID(backend::PixelFormat::RGBA8888, static_cast<int>(name), 0, 48, true));
        ASSERT_TRUE(texture->initWithTextureID(backend::PixelFormat::RGBA8888, static_cast<int>(name), 64, 48, true));
        EXPECT_EQ(texture->getContentSize(), cocos2d::Size(64, 48));
        EXPECT_TRUE(texture->hasPremultipliedAlpha());
        // Re-described in another format, and asked to take pixels: the content stays.
        EXPECT_TRUE(texture->initWithTextureID(backend::PixelFormat::BGRA8888, static_cast<int>(name), 32, 24, true));
        const std::vector<uint8_t> zeros(64 * 48 * 4, 0);
        EXPECT_FALSE(texture->initWithData(zeros.data(), zeros.size(), backend::PixelFormat::RGBA8888, 64, 48,
                                           cocos2d::Size(64, 48)));
        EXPECT_FALSE(texture->getBackendTexture()->allocateStorage());
        texture->release();
    }
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(name, 64, 48), pattern), 0);
    lumotest::deleteTexture(name);
}

TEST(ExternalTexture2DTest, ZeroFilledStorageReadsAsTransparentBlack) {
    lumotest::HostContext host;
    ASSERT_TRUE(host.ok());
    backend::TextureDescriptor descriptor;
    descriptor.width = 16;
    descriptor.height = 8;
    ASSERT_TRUE(descriptor.zeroFill);
    backend::Texture2DGL* texture = backend::Device::getInstance()->newTexture(descriptor);
    EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(texture->getHandler(), 16, 8), Image(16, 8)), 0);
    // Storage set up again over written texels is zeroed too.
    const Image pattern = lumotest::quadrantPattern(16, 8);
    texture->updateData(pattern.pixels.data(), 16, 8, 0);
    texture->updateTextureDescriptor(descriptor);
    EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(texture->getHandler(), 16, 8), Image(16, 8)), 0);
    const GLuint name = texture->getHandler();
    texture->release();
    EXPECT_FALSE(glIsTexture(name));  // the engine's own textures are deleted with it
}

}  // namespace
