// A scene built by a script and moved by a scheduled script function, drawn by the director's
// main loop at 320 x 240.
#include <gtest/gtest.h>

#include "cocos/cocos2d.h"
#include "cocos/lua/LuaBindings.h"
#include "support/GLTestSupport.h"
#include "support/GameEngineTestSupport.h"
#include "support/MemoryFileIO.h"

using lumotest::Rgba;

namespace {

// Boots an engine and a director over an offscreen target, runs one script that builds and starts
// the scene, then steps the main loop by hand. After the first step and again after three more,
// pixels read back from the target show where the sprite is and that its old place is empty.
TEST(LuaSceneTest, AScriptedSpriteMovesEachFrameUntilItsEntryIsUnscheduled) {
    lumotest::HostContext host;
    ASSERT_TRUE(host.ok());
    lumotest::FrameTarget target(320, 240);
    lumotest::ScratchDirectory files("lua_scene");
    // Four opaque white RGBA pixels, 16 bytes of 255, so the colour set on a node is the colour
    // drawn.
    files.write("res/white.png", lumotest::encodePng(2, 2, 4, std::vector<uint8_t>(16, 255)));
    lumotest::InstalledLuaEngine lua;
    lumotest::LaunchedDirector director(320, 240);
    cocos2d::FileUtils::getInstance()->addSearchPath(files.path() + "/res");
    register_all_cocos2dx_3d(lua.state());

    // The 2 pixel image scaled by 20 covers 40 units, so at x = 50 it spans 30 to 70 and a move of
    // 100 clears its old place entirely. The entry is a global because the function needs it later
    // to unschedule itself.
    ASSERT_EQ(lua.run("local director = cc.Director:getInstance()\n"
                      "local size = director:getVisibleSize()\n"
                      "visible = size.width .. 'x' .. size.height\n"
                      "local scene = cc.Scene:create()\n"
                      "local sprite = cc.Sprite:create('white.png')\n"
                      "sprite:setScale(20):setPosition(50, 50)\n"
                      "sprite:setColor({r = 255, g = 0, b = 0})\n"
                      "scene:addChild(sprite)\n"
                      "local marker = cc.BillBoard:createWithTexture(sprite:getTexture())\n"
                      "marker:setScale(10):setPosition(160, 200):setOpacity(255)\n"
                      "marker:setColor({r = 0, g = 0, b = 255})\n"
                      "scene:addChild(marker, -1)\n"
                      "director:runWithScene(scene)\n"
                      "local scheduler = director:getScheduler()\n"
                      "entry = scheduler:scheduleScriptFunc(function()\n"
                      "  sprite:setPositionX(sprite:getPositionX() + 100)\n"
                      "  if sprite:getPositionX() > 200 then scheduler:unscheduleScriptEntry(entry) end\n"
                      "end, 0, false)\n"),
              0);
    EXPECT_EQ(lua.globalString("visible"), "320x240");

    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255};
    director->mainLoop(1.0f / 60);  // moved to 150, then drawn
    lumotest::Image frame = target.read();
    EXPECT_EQ(frame.at(150, 50), red);
    EXPECT_EQ(frame.at(50, 50), black);
    EXPECT_EQ(frame.at(160, 200), blue);
    // The first pass moves the sprite from 150 to 250, past 200. Still scheduled, it would reach
    // 450 and leave the 320 wide frame.
    for (int i = 0; i < 3; ++i) director->mainLoop(1.0f / 60);  // 250, then unscheduled
    frame = target.read();
    EXPECT_EQ(frame.at(250, 50), red);
    EXPECT_EQ(frame.at(150, 50), black);
}

}  // namespace
