// The video sprite drawing at 320 x 240 with a stand-in player set through the factory: in mode 1
// the player's pixels are uploaded before each draw, in mode 0 the player draws into the sprite's
// own texture, a texture the player hands over is shown and left alone; without a factory the
// sprite draws nothing; sizes outside what GL can hold are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "cocos/cocos2d.h"
#include "game_engine_changes/VideoPlayer.h"
#include "support/FakeVideoPlayer.h"
#include "support/GLTestSupport.h"
#include "support/GameEngineTestSupport.h"

using cocos2d::Scene;
using cocos2d::VideoPlayer;
using lumotest::Image;
using lumotest::Rgba;

namespace {

// The frame's centre, where the tests sample, is therefore (160, 120).
constexpr int kWidth = 320;
constexpr int kHeight = 240;
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

// Takes a count of pixels, not bytes: the buffer must hold 4 * count bytes, so the 4 pixels of a 2
// x 2 texture fill 16.
void fill(uint8_t* pixels, int count, Rgba colour) {
    for (int i = 0; i < count; ++i) {
        pixels[4 * i] = colour.r;
        pixels[4 * i + 1] = colour.g;
        pixels[4 * i + 2] = colour.b;
        pixels[4 * i + 3] = colour.a;
    }
}

// Fixture that draws real frames. The context is declared first, so it is created before the
// target and the director and destroyed after them. The scene is created last, when the director
// is up.
class VideoSpriteTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.ok()); }

    // A video sprite of the frame's centre, drawn 40 times its texture's size.
    VideoPlayer* addVideo() {
        auto* video = new VideoPlayer();
        // A 2 x 2 texture becomes 80 x 80 pixels, from 120 to 200 across and 80 to 160 up, which
        // covers the sampled centre amply.
        video->setScale(40);
        video->setPosition(160, 120);
        scene->addChild(video);
        // Gives up the creator's reference, leaving the scene as owner. The returned pointer is
        // good only while the sprite stays in the scene.
        video->release();
        director->runWithScene(scene);
        return video;
    }

    Rgba drawCentre() {
        // Runs one whole frame. The centre is where the four texels of a 2 x 2 texture meet, so
        // the tests fill all four with one colour to get an exact value.
        director->mainLoop(1.0f / 60);
        return target.read().at(160, 120);
    }

    lumotest::HostContext host;
    lumotest::FrameTarget target{kWidth, kHeight};
    lumotest::LaunchedDirector director{kWidth, kHeight};
    Scene* scene = Scene::create();
};

// Adds the factory in a subclass, so that tests on the base fixture run without one.
class VideoSpriteWithPlayerTest : public VideoSpriteTest {
protected:
    lumotest::FakeVideoPlayerFactory factory;
};

TEST_F(VideoSpriteWithPlayerTest, ModeOneUploadsThePlayersPixelsBeforeEachDraw) {
    VideoPlayer* video = addVideo();
    ASSERT_TRUE(video->initPlayer(1, 2, 2));
    const cocos2d::VideoPlayerInitParams& params = factory.last()->params;
    EXPECT_EQ(params.mode, 1);
    EXPECT_EQ(params.width, 2);
    EXPECT_EQ(params.height, 2);
    ASSERT_NE(video->getTexture(), nullptr);
    EXPECT_EQ(params.textureId, video->getTexture()->getBackendTexture()->getHandler());
    ASSERT_NE(params.pixels, nullptr);
    // The player writes straight into the sprite's own buffer, so no copy has to be handed back.
    EXPECT_EQ(params.pixels, video->getPixelBuffer());
    // 2 x 2 pixels of 4 bytes each; the buffer starts zeroed.
    EXPECT_TRUE(std::all_of(params.pixels, params.pixels + 16, [](uint8_t b) { return b == 0; }));

    fill(params.pixels, 4, kRed);
    EXPECT_EQ(drawCentre(), kRed);
    // Nothing but the buffer changes between the two frames, so blue can only appear if the pixels
    // are uploaded again for the second draw.
    fill(params.pixels, 4, kBlue);
    EXPECT_EQ(drawCentre(), kBlue);
}

TEST_F(VideoSpriteWithPlayerTest, ModeZeroGivesThePlayerATextureWithStorageToDrawInto) {
    VideoPlayer* video = addVideo();
    ASSERT_TRUE(video->initPlayer(0, 2, 2));
    const cocos2d::VideoPlayerInitParams& params = factory.last()->params;
    EXPECT_EQ(params.mode, 0);
    EXPECT_EQ(params.pixels, nullptr);
    EXPECT_EQ(params.textureId, video->getTexture()->getBackendTexture()->getHandler());

    // The player renders a frame into it on the GPU.
    std::vector<uint8_t> frame(16);
    fill(frame.data(), 4, kGreen);
    // Clears older errors, so that the check below speaks for this upload alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindTexture(GL_TEXTURE_2D, params.textureId);
    // glTexSubImage2D only replaces part of an existing image and raises an error on a texture
    // without storage, so this also proves that the sprite allocated it.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(drawCentre(), kGreen);
}

TEST_F(VideoSpriteWithPlayerTest, ATextureThePlayerHandsOverIsShownAndNotWrittenTo) {
    VideoPlayer* video = addVideo();
    ASSERT_TRUE(video->initPlayer(1, 2, 2));
    // Red in the sprite's own buffer would show up in the handed-over texture if the uploads of
    // mode 1 still went on.
    fill(video->getPixelBuffer(), 4, kRed);
    const Image own = lumotest::quadrantPattern(16, 16);
    const GLuint texture = lumotest::uploadTexture(own);
    video->setVideoTexture(static_cast<int>(texture), 16, 16);
    EXPECT_EQ(video->getTexture()->getBackendTexture()->getHandler(), texture);
    video->setScale(4);  // 64 x 64 around the centre

    director->mainLoop(1.0f / 60);
    const Image frame = target.read();
    // The sprite spans 128 to 192 across and 88 to 152 up. At 4 pixels per texel, (140, 140) falls
    // on texel (3, 3) counted from the top left, and (180, 100) on (13, 13), the opposite
    // quadrant.
    EXPECT_EQ(frame.at(140, 140), lumotest::quadrantColor(0));  // first row at the top
    EXPECT_EQ(frame.at(180, 100), lumotest::quadrantColor(3));
    EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(texture, 16, 16), own), 0);
    // Removes the sprite from its owner. The texture belongs to the test and must still exist
    // afterwards.
    scene->removeAllChildren();
    EXPECT_TRUE(glIsTexture(texture));
    lumotest::deleteTexture(texture);
}

// initPlayer succeeds and the buffer is filled with red, yet the frame stays black in both modes,
// because drawing depends on having a player.
TEST_F(VideoSpriteTest, WithoutAFactoryTheSpriteMakesItsTextureButDrawsNothing) {
    ASSERT_EQ(cocos2d::IVideoPlayerRefFactory::get(), nullptr);
    VideoPlayer* video = addVideo();
    ASSERT_TRUE(video->initPlayer(1, 2, 2));
    EXPECT_NE(video->getTexture(), nullptr);
    fill(video->getPixelBuffer(), 4, kRed);
    EXPECT_FALSE(video->play());
    EXPECT_EQ(drawCentre(), kBlack);
    ASSERT_TRUE(video->initPlayer(0, 2, 2));
    EXPECT_EQ(drawCentre(), kBlack);
}

struct SizeCase {
    const char* name;
    int width;  // -1 stands for one more than the largest side GL allows
    int height;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class VideoSpriteSizeTest : public VideoSpriteWithPlayerTest, public ::testing::WithParamInterface<SizeCase> {};

// The limit is known only once a context exists, so the table can't hold it and uses -1 instead.
// With a limit of 16384, -1 becomes 16385.
TEST_P(VideoSpriteSizeTest, SizesGLCannotHoldAreRefused) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    ASSERT_GT(largest, 0);
    auto side = [&](int value) { return value == -1 ? largest + 1 : value; };
    VideoPlayer* video = addVideo();
    EXPECT_FALSE(video->initPlayer(1, side(GetParam().width), side(GetParam().height)));
    // A refusal leaves nothing half made: no texture, no buffer and no call to the player beyond
    // the listener set at construction.
    EXPECT_EQ(video->getTexture(), nullptr);
    EXPECT_EQ(video->getPixelBuffer(), nullptr);
    EXPECT_EQ(factory.calls(), (lumotest::CallRecord{"setListener"}));
    // The same sprite accepts a valid size after the refusal.
    EXPECT_TRUE(video->initPlayer(1, 1, 1));
}

// The negative width is -2 because -1 already has its special meaning in SizeCase.
INSTANTIATE_TEST_SUITE_P(Sizes, VideoSpriteSizeTest,
                         ::testing::Values(SizeCase{"ZeroWide", 0, 4}, SizeCase{"ZeroHigh", 4, 0},
                                           SizeCase{"NegativeWidth", -2, 4}, SizeCase{"WiderThanGL", -1, 4},
                                           SizeCase{"HigherThanGL", 4, -1}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

}  // namespace
