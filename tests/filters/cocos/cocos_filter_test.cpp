// The sticker game-engine filter in an engine's chain on real GL, with stickers made in the test:
// the first two frames are the input, then the game engine's picture; the face event every frame
// (also without faces) when the face mesh comes first, none when it comes after; removing and
// setting the sticker again; one scripted sticker per process; no renderer thread left behind.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>

#include "EffectsManager.h"
#include "core/Log.h"
#include "core/LumoService.h"
#include "support/AITestSupport.h"
#include "support/GameEngineTestSupport.h"
#include "support/GoldenImage.h"
#include "support/ProgramCanvas.h"
#include "support/PublishedFace.h"
#include "support/StickerDirectory.h"
#include "support/TestFilters.h"

namespace {

using lumotest::EffectHarness;
using lumotest::Image;
using lumotest::Rgba;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
const std::string kCommon = std::string(LUMO_SOURCE_DIR) + "/examples/data/resources/common";

class CocosFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        lumo::LumoServiceSettings withCommon;
        withCommon.setCommonPath(lumo::CString(kCommon.c_str()));
        settings = std::make_unique<lumotest::ScopedServiceSettings>(withCommon);
        previousReader = lumo::getService()->getFileIO();
        lumo::getService()->setFileIO(EffectsManager::getInstance());
    }
    void TearDown() override { lumo::getService()->setFileIO(previousReader); }

    // A sticker whose configuration lists `filters` and whose script is `script`.
    std::string sticker(const std::string& name, const std::string& filters, const std::string& script) {
        tree.write(name + "/filter.config", "{\"filters\": [" + filters + "]}");
        tree.write(name + "/src/pendant.lua", script);
        std::filesystem::create_directories(tree.path(name + "/res"));
        return tree.path(name);
    }

    lumotest::HostContext host;
    lumotest::StickerDirectory tree;
    std::unique_ptr<lumotest::ScopedServiceSettings> settings;
    Image input = lumotest::quadrantPattern(kWidth, kHeight);
    lumo::IFileIO* previousReader = nullptr;
};

// A red block over the lower left quarter of the game engine's world (y up), on its black.
const char* const kBlockScript = R"(
    local engine = ...
    local scene = cc.Scene:create()
    local block = cc.Sprite:create("block.png")
    block:setAnchorPoint({x = 0, y = 0})
    block:setPosition({x = 0, y = 0})
    block:setScaleX(engine.width / 2 / 4)
    block:setScaleY(engine.height / 2 / 4)
    scene:addChild(block)
    cc.Director:getInstance():runWithScene(scene)
)";

// Frames of another picture than the ones before, so that a texture left over from earlier frames
// cannot pass for the input.
TEST_F(CocosFilterTest, TheFirstTwoFramesAreTheInputThenTheEnginesPicture) {
    const std::string path = sticker("block", R"({"type": 10011})", kBlockScript);
    ASSERT_TRUE(lumotest::writePng(path + "/res/block.png", lumotest::solidImage(4, 4, {255, 0, 0, 255})));
    const Image before = lumotest::solidImage(kWidth, kHeight, {20, 200, 90, 255});
    EffectHarness plainEngine(kWidth, kHeight);
    EffectHarness harness(kWidth, kHeight);
    plainEngine.render(before, 3);
    harness.render(before, 3);
    harness.engine().setPendant(path.c_str());
    for (int frame = 1; frame <= 2; ++frame) {
        EXPECT_EQ(lumotest::maxChannelDifference(harness.render(input, 1), plainEngine.render(input, 1)), 0)
            << "frame " << frame;
    }
    for (int frame = 3; frame <= 4; ++frame) {
        const Image picture = harness.render(input, 1);
        // Rows in GL order: row 0 is the top of the picture, so the world's lower left is at the
        // left of the last rows.
        const Rgba red{255, 0, 0, 255}, black{0, 0, 0, 255};
        EXPECT_EQ(picture.at(10, kHeight - 10), red) << "frame " << frame;
        EXPECT_EQ(picture.at(kWidth / 2 - 10, kHeight / 2 + 10), red);
        EXPECT_EQ(picture.at(kWidth / 2 + 10, kHeight - 10), black);
        EXPECT_EQ(picture.at(10, kHeight / 2 - 10), black);
        EXPECT_EQ(picture.at(kWidth - 10, 10), black);
    }
    EXPECT_TRUE(harness.errors().errors().empty());
}

// Whether frame 3 of `harness` shows the block sticker's picture rather than the input.
bool showsTheBlock(const Image& picture) {
    return picture.at(10, kHeight - 10) == Rgba{255, 0, 0, 255} && picture.at(kWidth - 10, 10) == Rgba{0, 0, 0, 255};
}

class BlockStickerTest : public CocosFilterTest {
protected:
    void SetUp() override {
        CocosFilterTest::SetUp();
        block = sticker("block", R"({"type": 10011})", kBlockScript);
        ASSERT_TRUE(lumotest::writePng(block + "/res/block.png", lumotest::solidImage(4, 4, {255, 0, 0, 255})));
    }
    // Renders three frames and returns the third.
    Image third(EffectHarness& harness) {
        harness.render(input, 2);
        return harness.render(input, 1);
    }
    std::string block;
};

TEST_F(BlockStickerTest, RemovingTheStickerGivesThePlainFrameBackAndSettingItAgainWorks) {
    EffectHarness harness(kWidth, kHeight);
    const Image plain = harness.render(input, 1);
    harness.engine().setPendant(block.c_str());
    EXPECT_TRUE(showsTheBlock(third(harness)));
    harness.engine().setPendant("");
    EXPECT_EQ(lumotest::maxChannelDifference(harness.render(input, 1), plain), 0);
    EXPECT_EQ(lumotest::stickerRendererThreads(), 0);
    harness.engine().setPendant(block.c_str());
    EXPECT_TRUE(showsTheBlock(third(harness)));
    harness.engine().removePendant();
    EXPECT_EQ(lumotest::maxChannelDifference(harness.render(input, 1), plain), 0);
    EXPECT_TRUE(harness.errors().errors().empty());
}

// Once the sticker runs, a frame with its face event makes no texture or buffer on any thread of
// the share group: the game engine draws into the chain's own output, and everything it draws
// with was made before.
TEST_F(BlockStickerTest, SteadyFramesMakeNoTextureOrBuffer) {
    lumotest::ScopedPublishedFace face(lumotest::canonicalFace(kWidth, kHeight, 100, 60, 220, 200));
    const std::string path = sticker("events", R"({"type": 2086}, {"type": 10011})",
                                     std::string(kBlockScript) + "engine.face.onFaceLandmarks = function() end\n");
    ASSERT_TRUE(lumotest::writePng(path + "/res/block.png", lumotest::solidImage(4, 4, {255, 0, 0, 255})));
    EffectHarness harness(kWidth, kHeight);
    harness.engine().setPendant(path.c_str());
    const GLuint frame = lumotest::uploadTexture(input);
    lumo::LumoTexture texture(static_cast<int>(frame), kWidth, kHeight, 0);
    for (int i = 0; i < 4; ++i) harness.engine().render(&texture);
    const lumotest::GLNames before = lumotest::nextGLNames();
    for (int i = 0; i < 4; ++i) {
        lumotest::writeTexture(frame, input);
        harness.engine().render(&texture);
    }
    const lumotest::GLNames after = lumotest::nextGLNames();
    EXPECT_EQ(after.textures, before.textures + 1);
    EXPECT_EQ(after.buffers, before.buffers + 1);
    EXPECT_TRUE(showsTheBlock(lumotest::readTexture(frame, kWidth, kHeight)));
    harness.engine().removePendant();
    lumotest::deleteTexture(frame);
}

TEST_F(BlockStickerTest, DestroyingTheEngineWithAStickerRunningLeavesNoRendererThread) {
    ASSERT_EQ(lumotest::stickerRendererThreads(), 0);
    {
        EffectHarness harness(kWidth, kHeight);
        harness.engine().setPendant(block.c_str());
        EXPECT_TRUE(showsTheBlock(third(harness)));
        EXPECT_EQ(lumotest::stickerRendererThreads(), 1);
    }
    EXPECT_EQ(lumotest::stickerRendererThreads(), 0);
}

// The game engine exists once per process: a second scripted sticker, in another engine or in the
// same sticker, is refused and reported while the first runs, and passes its frames through.
TEST_F(BlockStickerTest, OneScriptedStickerRunsAtATime) {
    EffectHarness first(kWidth, kHeight);
    EffectHarness second(kWidth, kHeight);
    const Image plain = second.render(input, 1);
    first.engine().setPendant(block.c_str());
    lumotest::LevelLogCapture log;
    second.engine().setPendant(block.c_str());
    EXPECT_TRUE(log.contains("another scripted sticker is running", lumo::LogLevel_Error)) << log.dump();
    EXPECT_EQ(second.errors().count(lumo::EngineError_CreateFilterFailed, lumo::FilterType_Cocos), 1);
    EXPECT_EQ(lumotest::maxChannelDifference(third(second), plain), 0);
    EXPECT_TRUE(showsTheBlock(third(first)));

    first.engine().removePendant();
    second.engine().setPendant(block.c_str());
    EXPECT_TRUE(showsTheBlock(third(second)));
    EXPECT_EQ(lumotest::stickerRendererThreads(), 1);

    const std::string twice = sticker("twice", R"({"type": 10011}, {"type": 10011})", kBlockScript);
    ASSERT_TRUE(lumotest::writePng(twice + "/res/block.png", lumotest::solidImage(4, 4, {255, 0, 0, 255})));
    second.engine().setPendant(twice.c_str());
    EXPECT_EQ(second.errors().count(lumo::EngineError_CreateFilterFailed, lumo::FilterType_Cocos), 2);
    EXPECT_TRUE(showsTheBlock(third(second)));
    EXPECT_EQ(lumotest::stickerRendererThreads(), 1);
}

TEST_F(CocosFilterTest, WithoutCreationDataTheFilterPassesFramesThrough) {
    EffectHarness harness(kWidth, kHeight);
    const Image plain = harness.render(input, 1);
    lumotest::LevelLogCapture log;
    ASSERT_NE(harness.createFilter(lumo::FilterType_Cocos), nullptr);
    EXPECT_TRUE(log.contains("CocosLuaFilter must have init data!", lumo::LogLevel_Error));
    EXPECT_EQ(lumotest::maxChannelDifference(harness.render(input, 3), plain), 0);
    EXPECT_EQ(lumotest::stickerRendererThreads(), 0);
}

// The script prints what each face event brings.
const char* const kFaceCountingScript = R"(
    local engine = ...
    engine.face.onFaceLandmarks = function(event)
        print(string.format("face event %d %d", event.faceNum, #event.faces))
    end
)";

int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST_F(CocosFilterTest, TheFaceEventComesEveryFrameWhenTheFaceMeshIsListedFirst) {
    lumotest::TestFace noFace;
    noFace.width = kWidth;
    noFace.height = kHeight;
    const struct {
        const char* name;
        const char* filters;
        lumotest::TestFace face;
        const char* event;
        int events;
    } cases[] = {
        {"face", R"({"type": 2086}, {"type": 10011})", lumotest::canonicalFace(kWidth, kHeight, 100, 60, 220, 200),
         "face event 1 1", 4},
        {"no_face", R"({"type": 2086}, {"type": 10011})", noFace, "face event 0 0", 4},
        {"face_mesh_after", R"({"type": 10011}, {"type": 2086})", lumotest::canonicalFace(kWidth, kHeight, 100, 60, 220, 200),
         "face event", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lumotest::ScopedPublishedFace face(c.face);
        const std::string path = sticker(c.name, c.filters, kFaceCountingScript);
        EffectHarness harness(kWidth, kHeight);
        lumotest::StderrCapture err;
        harness.engine().setPendant(path.c_str());
        harness.render(input, 4);
        const std::string printed = err.take();
        EXPECT_EQ(countOf(printed, "face event"), c.events) << printed;
        EXPECT_EQ(countOf(printed, c.event), c.events) << printed;
    }
}

// With segmentation listed first, "segment" is the frame with the mask of this frame as alpha; a
// mask of another frame leaves its last picture. A stand-in segmentation filter publishes a mask
// (blue, which the mix reads: its left half, or all of it), the script prints the texture's name,
// the test reads the texture back.
TEST_F(CocosFilterTest, TheSegmentTextureTakesOnlyAMaskOfThisFrame) {
    struct Masks {
        GLuint leftHalf = 0, everywhere = 0;
        std::atomic<bool> current{true}, whole{false};
    } masks;
    auto maskOf = [](int w, int h, bool whole) {
        Image mask(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) mask.set(x, y, {0, 0, static_cast<uint8_t>(whole || x < w / 2 ? 255 : 0), 255});
        return lumotest::uploadTexture(mask);
    };
    lumotest::FilterEvents events;
    lumotest::ScopedFilterClass segmentation(
        lumotest::Declaration{lumo::FilterType_Segment, 1000, 0, true, false}, &events,
        [&](lumotest::DeclaredFilter& filter, lumo::filter::RenderParams* params) {
            const int w = params->input->width, h = params->input->height;
            if (!masks.leftHalf) {
                masks.leftHalf = maskOf(w, h, false);
                masks.everywhere = maskOf(w, h, true);
            }
            auto mask = std::make_shared<lumo::LumoTexture>(
                static_cast<int>(masks.whole ? masks.everywhere : masks.leftHalf), w, h, 0);
            mask->seq = masks.current ? params->seq : params->seq - 1;
            filter.context()->setOutputData(lumo::OutputDataKey_SegmentMask, mask);
        });
    const std::string path = sticker("segment", R"({"type": 2010}, {"type": 10011})",
                                     "local engine = ...\n"
                                     "print(string.format('segment texture %d %d %d', engine.segment.texID, "
                                     "engine.segment.width, engine.segment.height))");
    EffectHarness harness(kWidth, kHeight);
    lumotest::StderrCapture err;
    harness.engine().setPendant(path.c_str());
    const std::string printed = err.take();
    int id = 0, w = 0, h = 0;
    const size_t at = printed.find("segment texture ");
    ASSERT_NE(at, std::string::npos) << printed;
    ASSERT_EQ(std::sscanf(printed.c_str() + at, "segment texture %d %d %d", &id, &w, &h), 3);
    auto alphaAt = [&](int x) { return lumotest::readTexture(static_cast<GLuint>(id), w, h).at(x, h / 2).a; };

    harness.render(input, 2);
    EXPECT_EQ(alphaAt(w / 4), 255);
    EXPECT_EQ(alphaAt(3 * w / 4), 0);
    EXPECT_EQ(lumotest::readTexture(static_cast<GLuint>(id), w, h).at(w / 4, h / 4).r, 255) << "the frame's colours";
    masks.current = false;
    masks.whole = true;
    harness.render(input, 2);
    EXPECT_EQ(alphaAt(3 * w / 4), 0) << "another frame's mask leaves the last picture";
    masks.current = true;
    harness.render(input, 1);
    EXPECT_EQ(alphaAt(3 * w / 4), 255);
    harness.engine().removePendant();
    lumotest::deleteTexture(masks.leftHalf);
    lumotest::deleteTexture(masks.everywhere);
}

}  // namespace
