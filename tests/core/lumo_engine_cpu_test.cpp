// The engine while it un-initialises: calls from other threads that arrive meanwhile. The render
// thread is held with a latch so the un-init and the other call queue up behind it; log lines
// tell when a thread has reached its step. And the operation its log records name. No host
// context: the engine makes a context of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/FilterManager.h"
#include "core/ImageBuffer.h"
#include "core/LumoContext.h"
#include "core/LumoEngine.h"
#include "filters/FilterRef.h"
#include "support/LogCapture.h"
#include "support/TestSync.h"
#include "texture/LumoTexture.h"

using lumotest::Signal;

namespace {

class EngineUnInit : public ::testing::Test {
protected:
    void SetUp() override { engine.init(64, 64); }
    void TearDown() override { engine.destroy(); }

    // Holds the render thread until `release` opens; returns once it is held.
    void holdRenderThread() {
        engine.getContext()->runOnThreadAsync([this] {
            held.open();
            release.wait();
        });
        held.wait();
    }
    // Starts an un-init on another thread and returns once it has begun.
    std::shared_future<void> beginUnInit() {
        auto unInit = lumotest::launch([this] { engine.unInit(); });
        EXPECT_TRUE(log.waitFor("LumoEngine::unInit"));
        return unInit;
    }
    std::vector<int> chainTypes() {
        std::vector<int> types;
        engine.getContext()->runOnThread([&] {
            engine.getFilterManager()->forEach([&](const std::shared_ptr<lumo::filter::Filter>& filter, int, int) {
                types.push_back(filter->getType());
            });
        });
        return types;
    }

    lumotest::LogCapture log;
    lumo::LumoEngine engine;
    Signal held, release;
};

// A creation posted behind the un-init's clean-up gets no handle and does not come back with the
// next environment, ahead of the convert filter.
TEST_F(EngineUnInit, CreationDuringUnInitIsRefusedAndGoneFromTheNextEnvironment) {
    holdRenderThread();
    auto unInit = beginUnInit();
    lumo::IFilterRef* ref = nullptr;
    auto creation = lumotest::launch([&] { engine.createFilter(1012, &ref, nullptr); });
    EXPECT_TRUE(log.waitFor("FilterManager::createFilter start type=1012"));
    release.open();
    lumotest::expectFinishes(unInit, "unInit");
    lumotest::expectFinishes(creation, "createFilter");
    EXPECT_EQ(ref, nullptr);
    delete ref;
    engine.init(64, 64);
    EXPECT_EQ(chainTypes(), (std::vector<int>{1010, 1011}));
}

TEST_F(EngineUnInit, DeletionDuringUnInitIsRefused) {
    lumo::IFilterRef* ref = nullptr;
    engine.createFilter(1012, &ref, nullptr);
    ASSERT_NE(ref, nullptr);
    holdRenderThread();
    auto unInit = beginUnInit();
    auto deletion = lumotest::launch([&] { engine.deleteFilter(ref); });
    EXPECT_TRUE(log.waitFor("LumoEngine::deleteFilter type=1012"));
    release.open();
    lumotest::expectFinishes(unInit, "unInit");
    lumotest::expectFinishes(deletion, "deleteFilter");
    EXPECT_FALSE(log.contains("FilterManager::removeFilter"));
    delete ref;
}

// A frame that waits while the engine un-initialises returns the caller's id untouched and does
// not bring the engine up again.
TEST_F(EngineUnInit, AFrameWaitingOutTheUnInitDoesNotInitialiseAgain) {
    holdRenderThread();
    auto unInit = beginUnInit();
    int result = 0;
    lumo::LumoTexture texture(321, 64, 64, 0);
    auto frame = lumotest::launch([&] { result = engine.render(&texture); });
    EXPECT_TRUE(log.waitFor("LumoEngine::render(LumoTexture) start, texID=321"));
    release.open();
    lumotest::expectFinishes(unInit, "unInit");
    lumotest::expectFinishes(frame, "render");
    EXPECT_EQ(result, 321);
    EXPECT_FALSE(engine.isInitialized());
    EXPECT_FALSE(log.contains("LumoEngine::render trigger auto init"));
    EXPECT_TRUE(log.contains("LumoEngine::render the engine was un-initialised meanwhile"));
}

// A frame on an engine that was un-initialised before the frame came is a first frame again.
TEST_F(EngineUnInit, AFrameAfterTheUnInitInitialisesAgain) {
    engine.unInit();
    lumo::LumoTexture texture(321, 64, 64, 0);
    EXPECT_EQ(engine.render(&texture), 321);
    EXPECT_TRUE(engine.isInitialized());
    EXPECT_TRUE(log.contains("LumoEngine::render trigger auto init"));
}

// Log records name the public operation, also for messages written in a helper or a lambda.
TEST(LumoEngineLog, RecordsNameThePublicOperation) {
    lumotest::LogCapture log;
    {
        lumo::LumoEngine engine;
        engine.init(64, 64);
        engine.init(64, 64);
        engine.createFilter(1012, nullptr, nullptr);  // a flip filter without a flip: disabled
        std::vector<uint8_t> rgba(64 * 64 * 4, 7);
        lumo::DirectImageBuffer frame(64, 64, rgba.data(), rgba.size(), lumo::ColorFormat_RGBA);
        engine.render(&frame);
        lumo::DirectImageBuffer yuvInAPlainBuffer(64, 64, rgba.data(), rgba.size(), lumo::ColorFormat_I420);
        engine.render(&yuvInAPlainBuffer);
        engine.unInit();
    }
    const struct {
        const char* message;
        const char* function;
    } expected[] = {
        {"LumoEngine::init requestSize", "init"},
        {"LumoEngine::init already init!", "init"},
        {"FilterManager::createFilter type=1012, filterName", "createFilter"},
        {"LumoEngine::onDrawFrame name=lumo:filter:TextureFlipFilter disabled", "onDrawFrame"},
        {"LumoEngine::render unsupported color format", "render"},
        {"==== LumoEngine, unInit end", "unInit"},
    };
    auto records = log.records();
    for (const auto& e : expected) {
        SCOPED_TRACE(e.message);
        auto found = std::find_if(records.begin(), records.end(), [&](const lumotest::LogCapture::Record& r) {
            return r.message.find(e.message) != std::string::npos;
        });
        ASSERT_NE(found, records.end());
        EXPECT_EQ(found->function, e.function);
    }
}

}  // namespace
