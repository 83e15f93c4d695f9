// The texture pool on real GL. Mesa never reuses a texture name, so a name that climbs shows a
// texture that was made, and glIsTexture tells a deleted one.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/LumoEngine.h"
#include "gl/GLUtils.h"
#include "support/GLTestSupport.h"
#include "support/LogCapture.h"
#include "texture/GLTexturePool.h"

using lumo::GLTexturePool;
using lumo::LumoTexture;
using lumo::TextureSizeClass_Full;
using lumo::TextureSizeClass_Half;
using lumo::TextureSizeClass_Quarter;
using lumo::TextureSizeClass_Render;

namespace {

bool isTexture(int id) { return glIsTexture(static_cast<GLuint>(id)) == GL_TRUE; }

// The next name GL hands out; the probe texture is kept so its name is not handed out again.
GLuint nextTextureName(std::vector<GLuint>* probes) {
    GLuint name = 0;
    glGenTextures(1, &name);
    probes->push_back(name);
    return name;
}

class TexturePoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        pool = std::make_unique<GLTexturePool>();
    }
    lumotest::HostContext host;
    std::unique_ptr<GLTexturePool> pool;
};

TEST_F(TexturePoolTest, SizeClassesTruncate) {
    pool->init(641, 481);
    pool->setRenderSize(300, 200);
    struct Case {
        lumo::TextureSizeClass sizeClass;
        int width, height;
    } cases[] = {{TextureSizeClass_Full, 641, 481},
                 {TextureSizeClass_Half, 320, 240},
                 {TextureSizeClass_Quarter, 160, 120},
                 {TextureSizeClass_Render, 300, 200}};
    for (const Case& c : cases) {
        auto texture = pool->applyFor(c.sizeClass);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->width, c.width);
        EXPECT_EQ(texture->height, c.height);
        EXPECT_EQ(texture->colorFormat, 0);
        EXPECT_EQ(texture->seq, -1);
        EXPECT_GT(texture->timestamp, 0);
        EXPECT_TRUE(isTexture(texture->id));
    }
}

TEST_F(TexturePoolTest, NothingBeforeInitOrOutsideTheClasses) {
    EXPECT_FALSE(pool->applyFor(TextureSizeClass_Full));
    pool->init(64, 64);
    EXPECT_FALSE(pool->applyFor(static_cast<lumo::TextureSizeClass>(4)));
    EXPECT_FALSE(pool->applyFor(static_cast<lumo::TextureSizeClass>(-1)));
}

TEST_F(TexturePoolTest, TexturesComeBackFirstInFirstOut) {
    pool->init(64, 64);
    auto a = pool->applyFor(TextureSizeClass_Full);
    auto b = pool->applyFor(TextureSizeClass_Full);
    const int idA = a->id, idB = b->id;
    a->seq = 17;
    a.reset();
    b.reset();
    EXPECT_EQ(pool->freeCount(TextureSizeClass_Full), 2);
    auto first = pool->applyFor(TextureSizeClass_Full);
    auto second = pool->applyFor(TextureSizeClass_Full);
    EXPECT_EQ(first->id, idA);
    EXPECT_EQ(second->id, idB);
    EXPECT_EQ(first->seq, -1) << "a returned texture forgets its last use";
}

TEST_F(TexturePoolTest, TheTwentySixthReturnedTextureIsDeleted) {
    pool->init(16, 16);
    std::vector<std::shared_ptr<LumoTexture>> borrowed;
    for (int i = 0; i < 26; ++i) borrowed.push_back(pool->applyFor(TextureSizeClass_Quarter));
    std::vector<int> ids;
    for (auto& texture : borrowed) ids.push_back(texture->id);
    borrowed.clear();
    EXPECT_EQ(pool->freeCount(TextureSizeClass_Quarter), GLTexturePool::kMaxPerClass);
    for (int i = 0; i < 25; ++i) EXPECT_TRUE(isTexture(ids[i])) << i;
    EXPECT_FALSE(isTexture(ids[25]));
}

TEST_F(TexturePoolTest, ANewRenderSizeFlushesTheRenderList) {
    pool->init(64, 48);
    pool->setRenderSize(32, 24);
    auto kept = pool->applyFor(TextureSizeClass_Render);
    auto held = pool->applyFor(TextureSizeClass_Render);
    auto full = pool->applyFor(TextureSizeClass_Full);
    const int keptId = kept->id, heldId = held->id, fullId = full->id;
    kept.reset();
    full.reset();

    pool->setRenderSize(32, 24);
    EXPECT_EQ(pool->freeCount(TextureSizeClass_Render), 1) << "the same size keeps the list";

    pool->setRenderSize(40, 30);
    EXPECT_EQ(pool->freeCount(TextureSizeClass_Render), 0);
    EXPECT_FALSE(isTexture(keptId));
    EXPECT_EQ(pool->freeCount(TextureSizeClass_Full), 1) << "other classes are not touched";
    EXPECT_TRUE(isTexture(fullId));

    held.reset();  // borrowed before the change, back after it: no longer fits the class
    EXPECT_EQ(pool->freeCount(TextureSizeClass_Render), 0);
    EXPECT_FALSE(isTexture(heldId));
    EXPECT_EQ(pool->applyFor(TextureSizeClass_Render)->width, 40);
}

TEST_F(TexturePoolTest, ACloneIsAPlainDescriptorThatGivesNothingBack) {
    pool->init(32, 32);
    auto texture = pool->applyFor(TextureSizeClass_Full);
    texture->seq = 5;
    std::unique_ptr<lumo::LumoDataItem> clone(texture->clone());
    auto* plain = dynamic_cast<LumoTexture*>(clone.get());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<lumo::PooledLumoTexture*>(clone.get()), nullptr);
    EXPECT_EQ(plain->id, texture->id);
    EXPECT_EQ(plain->seq, -1);
    EXPECT_EQ(plain->timestamp, 0);
    clone.reset();
    EXPECT_EQ(pool->freeCount(TextureSizeClass_Full), 0);
    EXPECT_TRUE(isTexture(texture->id));
}

// Names climb past 1000 in a long session on Mesa; only a name that is not a live texture of
// the pool is reported.
TEST_F(TexturePoolTest, BadTextureIdMeansNotATextureWhateverTheName) {
    std::vector<GLuint> filler(1100);
    glGenTextures(static_cast<GLsizei>(filler.size()), filler.data());
    lumotest::LogCapture log;
    pool->init(16, 16);
    for (int round = 0; round < 3; ++round) {
        auto texture = pool->applyFor(TextureSizeClass_Full);
        EXPECT_GT(texture->id, 1000);
    }
    EXPECT_FALSE(log.contains("bad texID"));

    auto texture = pool->applyFor(TextureSizeClass_Full);
    const int realId = texture->id;
    texture->id = 987654;  // a name GL never made
    texture.reset();
    EXPECT_EQ(log.count("GLTexturePool ERROR: bad texID: 987654"), 1);
    glDeleteTextures(static_cast<GLsizei>(filler.size()), filler.data());
    ::deleteTexture(realId);
}

TEST_F(TexturePoolTest, ATextureThatOutlivesItsPoolTouchesNothing) {
    pool->init(16, 16);
    auto survivor = pool->applyFor(TextureSizeClass_Full);
    auto returned = pool->applyFor(TextureSizeClass_Full);
    const int survivorId = survivor->id, returnedId = returned->id;
    returned.reset();
    lumotest::LogCapture log;
    pool.reset();
    EXPECT_FALSE(isTexture(returnedId)) << "the pool deletes what its lists hold";
    survivor.reset();
    EXPECT_TRUE(isTexture(survivorId)) << "a texture in use when the pool went is left alone";
    EXPECT_EQ(log.count("GLTexturePool release"), 1);
    EXPECT_FALSE(log.contains("bad texID"));
    ::deleteTexture(survivorId);
}

// GL objects go on the render thread only: a texture released on another thread that must be
// deleted waits for the render thread's next call.
TEST_F(TexturePoolTest, TexturesReleasedElsewhereAreDeletedOnTheRenderThread) {
    pool->init(16, 16);
    std::vector<std::shared_ptr<LumoTexture>> borrowed;
    std::vector<int> ids;
    for (int i = 0; i < 26; ++i) {
        borrowed.push_back(pool->applyFor(TextureSizeClass_Full));
        ids.push_back(borrowed.back()->id);
    }
    auto liveCount = [&ids] {
        int n = 0;
        for (int id : ids) n += isTexture(id) ? 1 : 0;
        return n;
    };
    lumotest::LogCapture log;
    std::thread other([&borrowed] { borrowed.clear(); });
    other.join();
    EXPECT_EQ(pool->freeCount(TextureSizeClass_Full), 25);
    EXPECT_EQ(liveCount(), 26) << "nothing is deleted off the render thread";
    EXPECT_FALSE(log.contains("bad texID"));

    pool->applyFor(TextureSizeClass_Full);
    EXPECT_EQ(liveCount(), 25);
}

// After warm-up a steady frame loop through the engine borrows from the lists only.
TEST_F(TexturePoolTest, SteadyFramesMakeNoTextures) {
    const int width = 640, height = 480;
    GLuint input = lumotest::uploadTexture(lumotest::quadrantPattern(width, height));
    std::vector<GLuint> probes;
    {
        lumo::LumoEngine engine;
        engine.init(width, height);
        LumoTexture frame(static_cast<int>(input), width, height, 0);
        for (int i = 0; i < 3; ++i) engine.render(&frame);
        GLuint before = nextTextureName(&probes);
        for (int i = 0; i < 20; ++i) engine.render(&frame);
        GLuint after = nextTextureName(&probes);
        EXPECT_EQ(after, before + 1) << after - before - 1 << " textures made in 20 steady frames";
        engine.unInit();
    }
    glDeleteTextures(static_cast<GLsizei>(probes.size()), probes.data());
    lumotest::deleteTexture(input);
}

}  // namespace
