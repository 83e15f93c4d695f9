// The game engine's log output on standard error: the prefixes, the empty line after each
// engine message, and messages longer than the first buffer written whole.
#include <gtest/gtest.h>

#include "game_engine_changes/Log.h"
#include "support/GameEngineTestSupport.h"

namespace {

TEST(GameEngineLogTest, EngineMessagesCarryTheirPrefixAndAnEmptyLine) {
    lumotest::StderrCapture capture;
    cocos2d::log("texture %d of %s", 3, "cache");
    EXPECT_EQ(capture.take(), "INFO : [cocos]:texture 3 of cache\n\n");
}

TEST(GameEngineLogTest, MessagesPastTheBufferAreWrittenWhole) {
    for (size_t length : {16381u, 16382u, 16384u, 40000u}) {
        const std::string text(length, 'x');
        lumotest::StderrCapture capture;
        cocos2d::log("%s|", text.c_str());
        EXPECT_EQ(capture.take(), "INFO : [cocos]:" + text + "|\n\n") << length;
    }
}

TEST(GameEngineLogTest, InfoAndErrorLines) {
    lumotest::StderrCapture capture;
    cocos2d::printInfo("lua stack size0:%d", 0);
    cocos2d::printError("cocos lumoEngine impl obj is null");
    EXPECT_EQ(capture.take(), "INFO : lua stack size0:0\nERROR : cocos lumoEngine impl obj is null\n");
}

}  // namespace
