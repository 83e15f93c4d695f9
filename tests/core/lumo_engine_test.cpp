// The engine on its own: a first frame initialises it with the frame's size.
#include <gtest/gtest.h>

#include "core/LumoEngine.h"
#include "support/GLTestSupport.h"
#include "support/LogCapture.h"
#include "texture/LumoTexture.h"

namespace {

// The host context is declared first, so it is destroyed last, after the engine and the log
// capture that use its lifetime.
TEST(LumoEngine, FirstFrameInitialisesWithItsSizeAndReturnsTheCallersTexture) {
    lumotest::HostContext host;
    ASSERT_TRUE(host.ok());
    lumotest::LogCapture log;
    lumotest::Image pattern = lumotest::quadrantPattern(640, 480);
    GLuint texture = lumotest::uploadTexture(pattern);
    {
        lumo::LumoEngine engine;
        lumo::LumoTexture frame(static_cast<int>(texture), 640, 480, 0);
        // No init() call comes before this frame, so 640 and 480 can reach the engine only through
        // the texture's own fields.
        EXPECT_EQ(engine.render(&frame), static_cast<int>(texture));
        EXPECT_TRUE(log.contains("LumoEngine::render trigger auto init"));
        EXPECT_TRUE(engine.isInitialized());
        EXPECT_EQ(engine.getInnerWidth(), 640);
        EXPECT_EQ(engine.getInnerHeight(), 480);
        EXPECT_EQ(engine.getFrameCounter(), 1);
        engine.init(640, 480);
        EXPECT_TRUE(log.contains("LumoEngine::init already init!"));
        engine.destroy();
        EXPECT_FALSE(engine.isInitialized());
        // A destroyed engine hands frames back untouched.
        EXPECT_EQ(engine.render(&frame), static_cast<int>(texture));
    }
    // Getting the same id back does not show that the pixels were left alone, so the picture is
    // read back and must match the uploaded pattern in every channel.
    EXPECT_EQ(lumotest::maxChannelDifference(lumotest::readTexture(texture, 640, 480), pattern), 0);
    lumotest::deleteTexture(texture);
}

}  // namespace
