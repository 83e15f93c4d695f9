// The director's main loop on real GL: a scene of sprites drawn into the bound framebuffer at
// 320 x 240, compared pixel by pixel with a CPU reference of the sprites' geometry, texture
// rectangles, flips, colours and blend functions; batching of consecutive sprites of one
// material; billboards that stay upright under a rotated parent.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cocos/cocos2d.h"
#include "support/GLTestSupport.h"
#include "support/GameEngineTestSupport.h"
#include "support/MemoryFileIO.h"

using cocos2d::BillBoard;
using cocos2d::Color4F;
using cocos2d::FileUtils;
using cocos2d::Node;
using cocos2d::Rect;
using cocos2d::Scene;
using cocos2d::Size;
using cocos2d::Sprite;
using cocos2d::Texture2D;
namespace backend = cocos2d::backend;
using lumotest::Image;
using lumotest::Rgba;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
const Rgba kClear{26, 51, 77, 255};

Image solidBlocks(int width, int height, const std::vector<Rgba>& blocks, int blocksAcross) {
    // Blocks of equal size, row by row from the image's top left.
    const int blocksDown = static_cast<int>(blocks.size()) / blocksAcross;
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.set(x, y, blocks[(y * blocksDown / height) * blocksAcross + x * blocksAcross / width]);
    return image;
}

Texture2D* makeTexture(const Image& image, bool nearest = true) {
    auto* texture = new Texture2D();
    EXPECT_TRUE(texture->initWithData(image.pixels.data(), image.pixels.size(), backend::PixelFormat::RGBA8888,
                                      image.width, image.height,
                                      Size(static_cast<float>(image.width), static_cast<float>(image.height))));
    if (nearest) texture->setAliasTexParameters();
    texture->autorelease();
    return texture;
}

// One sprite as the reference sees it: content of width x height placed by position, anchor,
// scale and clockwise rotation in degrees; a texture rectangle sampled nearest; the vertex colour
// (0..1) and the blend factors.
struct ReferenceSprite {
    float x, y, anchorX = 0.5f, anchorY = 0.5f, scaleX = 1, scaleY = 1, rotation = 0;
    float width, height;
    const Image* texture;
    Rect rect;
    bool flipX = false, flipY = false;
    float colour[4] = {1, 1, 1, 1};
    int src = GL_SRC_ALPHA, dst = GL_ONE_MINUS_SRC_ALPHA;
};

float factor(int f, float srcAlpha) {
    switch (f) {
        case GL_ONE:
            return 1.0f;
        case GL_SRC_ALPHA:
            return srcAlpha;
        case GL_ONE_MINUS_SRC_ALPHA:
            return 1.0f - srcAlpha;
        default:
            ADD_FAILURE() << "factor not modelled: " << f;
            return 0;
    }
}

Rgba expectedAt(int px, int py, const std::vector<ReferenceSprite>& sprites) {
    float out[4] = {kClear.r / 255.0f, kClear.g / 255.0f, kClear.b / 255.0f, kClear.a / 255.0f};
    for (const ReferenceSprite& s : sprites) {
        // World to content: undo position, rotation (clockwise), scale, then add the anchor.
        const float dx = px + 0.5f - s.x, dy = py + 0.5f - s.y;
        const float radians = s.rotation * 3.14159265f / 180.0f;
        const float rx = dx * std::cos(radians) - dy * std::sin(radians);
        const float ry = dx * std::sin(radians) + dy * std::cos(radians);
        const float lx = rx / s.scaleX + s.anchorX * s.width, ly = ry / s.scaleY + s.anchorY * s.height;
        if (lx < 0 || lx >= s.width || ly < 0 || ly >= s.height) continue;
        float u = lx / s.width, v = 1.0f - ly / s.height;  // v from the image's top
        if (s.flipX) u = 1.0f - u;
        if (s.flipY) v = 1.0f - v;
        const Rgba t = s.texture->at(static_cast<int>(s.rect.origin.x + u * s.rect.size.width),
                                     static_cast<int>(s.rect.origin.y + v * s.rect.size.height));
        const float src[4] = {t.r / 255.0f * s.colour[0], t.g / 255.0f * s.colour[1], t.b / 255.0f * s.colour[2],
                              t.a / 255.0f * s.colour[3]};
        for (int c = 0; c < 4; ++c) out[c] = src[c] * factor(s.src, src[3]) + out[c] * factor(s.dst, src[3]);
    }
    auto byte = [](float f) { return static_cast<uint8_t>(std::lround(std::fmin(1.0f, std::fmax(0.0f, f)) * 255)); };
    return Rgba{byte(out[0]), byte(out[1]), byte(out[2]), byte(out[3])};
}

// Corners (one pixel in) and centre of the screen rectangle [x0, x1) x [y0, y1).
std::vector<std::pair<int, int>> cornersAndCentre(int x0, int y0, int x1, int y1) {
    return {{x0 + 1, y0 + 1}, {x1 - 2, y0 + 1}, {x0 + 1, y1 - 2}, {x1 - 2, y1 - 2}, {(x0 + x1) / 2, (y0 + y1) / 2}};
}

class DirectorMainLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        director->setClearColor(Color4F(kClear.r / 255.0f, kClear.g / 255.0f, kClear.b / 255.0f, 1.0f));
    }

    // Runs the scene for one frame and reads the framebuffer.
    Image drawFrame(Scene* scene) {
        director->runWithScene(scene);
        director->mainLoop(1.0f / 60);
        return target.read();
    }

    void expectPixels(const Image& frame, const std::vector<ReferenceSprite>& sprites,
                      const std::vector<std::pair<int, int>>& points) {
        for (auto [x, y] : points) {
            const Rgba expected = expectedAt(x, y, sprites);
            EXPECT_LE(lumotest::colourDifference(frame.at(x, y), expected), 2)
                << "at (" << x << ", " << y << "): " << ::testing::PrintToString(frame.at(x, y)) << ", expected "
                << ::testing::PrintToString(expected);
        }
    }

    lumotest::HostContext host;
    lumotest::FrameTarget target{kWidth, kHeight};
    lumotest::LaunchedDirector director{kWidth, kHeight};
};

TEST_F(DirectorMainLoopTest, SpritesWithRectFlipRotationAndHalfOpacityMatchTheReference) {
    const Rgba P{200, 30, 40, 255}, Q{30, 180, 60, 255}, R{20, 40, 220, 255}, S{240, 240, 20, 255};
    // Top row P | Q, bottom row R | S; the sprite shows only the top row, flipped.
    const Image blocks = solidBlocks(8, 4, {P, Q, R, S}, 2);
    // Top half orange, bottom half sky blue: shows which way the rotation turns.
    const Image halves = solidBlocks(2, 2, {{255, 128, 0, 255}, {0, 128, 255, 255}}, 1);
    // Half-transparent PNG through the search paths: colours come back premultiplied.
    lumotest::ScratchDirectory files("main_loop");
    files.write("half.png", lumotest::encodePng(1, 1, 4, {200, 100, 50, 128}));
    FileUtils::getInstance()->addSearchPath(files.path());

    Scene* scene = Scene::create();
    Sprite* flipped = Sprite::createWithTexture(makeTexture(blocks), Rect(0, 0, 8, 2));
    flipped->setFlippedX(true);
    flipped->setScale(10);
    flipped->setPosition(100, 60);
    Sprite* turned = Sprite::createWithTexture(makeTexture(halves));
    turned->setScale(40, 30);
    turned->setRotation(90);
    turned->setPosition(150, 90);
    turned->setOpacity(128);
    Sprite* fromFile = Sprite::create("half.png");
    ASSERT_NE(fromFile, nullptr);
    fromFile->setScale(40);
    fromFile->setPosition(250, 180);
    // Added first but drawn over the flipped sprite: z order, not insertion order, decides.
    scene->addChild(turned, 1);
    scene->addChild(flipped, 0);
    scene->addChild(fromFile, 0);

    const Image frame = drawFrame(scene);

    ReferenceSprite a{100, 60};
    a.scaleX = a.scaleY = 10;
    a.width = 8;
    a.height = 2;
    a.texture = &blocks;
    a.rect = Rect(0, 0, 8, 2);
    a.flipX = true;
    ReferenceSprite b{150, 90};
    b.scaleX = 40;
    b.scaleY = 30;
    b.rotation = 90;
    b.width = b.height = 2;
    b.texture = &halves;
    b.rect = Rect(0, 0, 2, 2);
    b.colour[3] = 128 / 255.0f;
    const Image premultiplied = solidBlocks(1, 1, {{100, 50, 25, 128}}, 1);
    ReferenceSprite c{250, 180};
    c.scaleX = c.scaleY = 40;
    c.width = c.height = 1;
    c.texture = &premultiplied;
    c.rect = Rect(0, 0, 1, 1);
    c.src = GL_ONE;
    const std::vector<ReferenceSprite> sprites = {a, b, c};

    std::vector<std::pair<int, int>> points = cornersAndCentre(60, 50, 140, 70);  // flipped: 80 x 20
    for (auto p : cornersAndCentre(120, 50, 180, 130)) points.push_back(p);       // turned: 60 x 80
    for (auto p : cornersAndCentre(230, 160, 270, 200)) points.push_back(p);      // from the file: 40 x 40
    for (auto p : std::vector<std::pair<int, int>>{{0, 0}, {319, 239}, {200, 30}, {59, 60}, {100, 49}, {100, 71}, {181, 90}})
        points.push_back(p);  // background, also right beside the edges
    expectPixels(frame, sprites, points);

    // Spot checks that do not lean on the reference: the flip put Q on the left, the rotation
    // turned the orange top to the right, and the unshown bottom row never appears.
    EXPECT_EQ(frame.at(70, 60), Q);
    EXPECT_EQ(frame.at(110, 55), P);
    EXPECT_GT(frame.at(175, 125).r, frame.at(125, 125).r);
    EXPECT_EQ(frame.at(10, 10), kClear);

    // Presenting does nothing: the picture stays in the bound framebuffer.
    director->getOpenGLView()->swapBuffers();
    EXPECT_EQ(lumotest::maxChannelDifference(target.read(), frame), 0);
}

TEST_F(DirectorMainLoopTest, ConsecutiveSpritesOfOneMaterialShareABatchAndKeepTheirOrder) {
    Texture2D* red = makeTexture(solidBlocks(1, 1, {{255, 0, 0, 255}}, 1));
    Texture2D* green = makeTexture(solidBlocks(1, 1, {{0, 255, 0, 255}}, 1));
    Scene* scene = Scene::create();
    // red, red, red, green, red, each 20 x 20, every one overlapping the one before it.
    Texture2D* order[] = {red, red, red, green, red};
    for (int i = 0; i < 5; ++i) {
        Sprite* sprite = Sprite::createWithTexture(order[i]);
        sprite->setScale(20);
        sprite->setPosition(40 + 10 * i, 40);
        scene->addChild(sprite);
    }
    // The same texture with another blend function is another material.
    Sprite* additive = Sprite::createWithTexture(red);
    additive->setBlendFunc({GL_ONE, GL_ONE});
    additive->setScale(20);
    additive->setPosition(200, 100);
    scene->addChild(additive);

    const Image frame = drawFrame(scene);

    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 4u);  // red x3, green, red, additive red
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 24u);
    EXPECT_EQ(frame.at(65, 40), (Rgba{0, 255, 0, 255}));  // green over the third red
    EXPECT_EQ(frame.at(75, 40), (Rgba{255, 0, 0, 255}));  // the last red over green
    EXPECT_EQ(frame.at(200, 100), (Rgba{255, kClear.g, kClear.b, 255}));  // red added to the background
}

// After the first frame the renderer has what it draws with: later frames of a scene of sprites,
// one of them screened and one blending with a copy of its background, make no GL object.
TEST_F(DirectorMainLoopTest, SteadyFramesMakeNoGLObject) {
    Texture2D* red = makeTexture(solidBlocks(1, 1, {{255, 0, 0, 128}}, 1));
    Scene* scene = Scene::create();
    for (int mode : {0, 6, 9}) {
        Sprite* sprite = Sprite::createWithTexture(red);
        sprite->setScale(40);
        sprite->setPosition(60 + 60 * (mode % 5), 60);
        sprite->setQuonBlendMode(mode);
        scene->addChild(sprite);
    }
    drawFrame(scene);
    const lumotest::GLNames before = lumotest::nextGLNames();
    for (int frame = 0; frame < 3; ++frame) director->mainLoop(1.0f / 60);
    const lumotest::GLNames after = lumotest::nextGLNames();
    EXPECT_EQ(after.textures, before.textures + 1);
    EXPECT_EQ(after.buffers, before.buffers + 1);
    EXPECT_EQ(after.framebuffers, before.framebuffers + 1);
    EXPECT_EQ(after.vertexArrays, before.vertexArrays + 1);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 3u);
}

TEST_F(DirectorMainLoopTest, BillBoardStaysUprightUnderARotatedParent) {
    const Image halves = solidBlocks(2, 2, {{255, 128, 0, 255}, {0, 128, 255, 255}}, 1);
    Texture2D* texture = makeTexture(halves);
    Scene* scene = Scene::create();
    Node* turntable = Node::create();
    turntable->setPosition(160, 120);
    turntable->setRotation(90);
    turntable->setScale(2);
    scene->addChild(turntable);
    BillBoard* billboard = BillBoard::createWithTexture(texture, BillBoard::Mode::VIEW_PLANE_ORIENTED);
    ASSERT_NE(billboard, nullptr);
    EXPECT_EQ(billboard->getMode(), BillBoard::Mode::VIEW_PLANE_ORIENTED);
    billboard->setScale(10);
    billboard->setPosition(40, 0);  // turned 90 degrees clockwise and doubled: 80 below the centre
    turntable->addChild(billboard);
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setScale(10);
    sprite->setPosition(-40, 0);  // 80 above the centre, turned with its parent
    turntable->addChild(sprite);

    const Image frame = drawFrame(scene);

    // The billboard: 40 x 40 around (160, 40), orange on top as in the texture.
    EXPECT_EQ(frame.at(160, 55), (Rgba{255, 128, 0, 255}));
    EXPECT_EQ(frame.at(160, 25), (Rgba{0, 128, 255, 255}));
    EXPECT_EQ(frame.at(160, 62), kClear);
    // The sprite beside it turned: orange on the right.
    EXPECT_EQ(frame.at(175, 200), (Rgba{255, 128, 0, 255}));
    EXPECT_EQ(frame.at(145, 200), (Rgba{0, 128, 255, 255}));
}

}  // namespace
