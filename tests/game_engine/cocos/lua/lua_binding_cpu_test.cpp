// The binding layer: engine objects held by Lua live while Lua or the scene holds them and are
// released once (this test runs under AddressSanitizer in CI), one object is one user data,
// classes inherit their base's methods, arguments are checked with the engine's messages, and
// file names from scripts stay inside the search paths.
#include <gtest/gtest.h>

#include <typeinfo>

#include "cocos/cocos2d.h"
#include "cocos/lua/LuaBindingSupport.h"
#include "cocos/lua/LuaBindings.h"
#include "cocos/lua/LuaStack.h"
#include "support/GameEngineTestSupport.h"

using lumotest::StackLevelCheck;

namespace {

// A sprite that counts its destructions, made from Lua as "test.CountedSprite".
class CountedSprite : public cocos2d::Sprite {
public:
    // Runs on the last release, so a count that rises too soon or too late shows a reference
    // released twice or kept too long.
    ~CountedSprite() override { ++destroyed; }
    static int destroyed;
};
// Static because the tests read it after the sprites are gone; SetUp zeroes it so that one test's
// destructions do not count in the next.
int CountedSprite::destroyed = 0;

// The new sprite starts with one reference, which autorelease hands to the pool; the user data
// pushed here holds another, so the sprite outlives the emptying of the pool while Lua keeps it.
// The object is pushed as "cc.Sprite", yet scripts see "test.CountedSprite", because the run-time
// type registered in SetUp decides the class. Returning 1 tells Lua that one result is on the
// stack.
int createCountedSprite(lua_State* L) {
    auto* sprite = new CountedSprite();
    sprite->init();
    sprite->autorelease();
    object_to_luaval(L, "cc.Sprite", sprite);
    return 1;
}

class LuaBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        CountedSprite::destroyed = 0;
        // The pair of null pointers ends the list, as Lua's registration arrays require.
        static const luaL_Reg functions[] = {{"create", createCountedSprite}, {nullptr, nullptr}};
        cocos2d::lua::registerClass(lua.state(), "test.CountedSprite", "cc.Sprite", functions);
        // Ties the C++ run-time type to the Lua class name. The first test depends on it when it
        // looks for "test.CountedSprite" in the sprite's tostring.
        cocos2d::lua::registerTypeName(typeid(CountedSprite).name(), "test.CountedSprite");
        register_all_cocos2dx_3d(lua.state());
    }

    // What the end of a frame and a full collection do.
    void endFrameAndCollect() {
        StackLevelCheck level(lua.state());
        // The pool goes first: while it still holds a reference, a sprite that Lua has let go of
        // would survive the collection and the counts below would be off by one.
        cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
        // Two passes, because a user data with a __gc method is only finalised in the first one;
        // its memory, and what it alone kept reachable, goes in a later cycle.
        lua_gc(lua.state(), LUA_GCCOLLECT, 0);
        lua_gc(lua.state(), LUA_GCCOLLECT, 0);
    }

    // Reads the script's global "scene" as a C++ pointer. The pointer is borrowed: it stays good
    // after the pop only because the global still holds the scene. Callers check it for null.
    cocos2d::Scene* globalScene() {
        StackLevelCheck level(lua.state());
        lua_getglobal(lua.state(), "scene");
        auto* scene = cocos2d::lua::toObject<cocos2d::Scene>(lua.state(), -1);
        lua_pop(lua.state(), 1);
        return scene;
    }

    // A member, so the engine and its Lua state exist before SetUp registers classes on them, and
    // each test starts with a state of its own.
    lumotest::InstalledLuaEngine lua;
};

// The do block ends the local's scope, so after the script nothing in Lua names the sprite. The
// tag -1 finds it because it was added without a tag, and the == holds only if both lookups give
// the same user data.
TEST_F(LuaBindingTest, ASpriteHeldOnlyByTheSceneLivesUntilTheSceneLetsGo) {
    ASSERT_EQ(lua.run("scene = cc.Scene:create()\n"
                      "do\n"
                      "  local sprite = test.CountedSprite:create()\n"
                      "  named = tostring(sprite)\n"
                      "  scene:addChild(sprite)\n"
                      "  same = sprite:getParent() == scene and scene:getChildByTag(-1) == sprite\n"
                      "end\n"),
              0);
    EXPECT_NE(lua.globalString("named").find("test.CountedSprite"), std::string::npos);
    EXPECT_TRUE(lua.globalBoolean("same"));
    endFrameAndCollect();
    cocos2d::Scene* scene = globalScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(CountedSprite::destroyed, 0);
    // While the script ran there were three references: the pool's, the user data's and the
    // scene's. The first two went in endFrameAndCollect.
    EXPECT_EQ(scene->getChildren()[0]->getReferenceCount(), 1u);  // the scene's only

    ASSERT_EQ(lua.run("scene:removeAllChildren()"), 0);
    // No collection is needed here: the scene held the last reference, so removing the child
    // destroys the sprite at once.
    EXPECT_EQ(CountedSprite::destroyed, 1);
}

// The reverse case: the scene has already let go and the pool is emptied, so only the global
// "held" keeps the sprite. It must still answer calls, and setting the global to nil destroys
// nothing until the next collection.
TEST_F(LuaBindingTest, ASpriteHeldOnlyByLuaLivesUntilCollected) {
    ASSERT_EQ(lua.run("scene = cc.Scene:create()\n"
                      "held = test.CountedSprite:create()\n"
                      "scene:addChild(held)\n"
                      "scene:removeChild(held)\n"),
              0);
    endFrameAndCollect();
    EXPECT_EQ(CountedSprite::destroyed, 0);
    ASSERT_EQ(lua.run("assert(held:getParent() == nil)\nheld:setRotation(30)\nheld = nil"), 0);
    endFrameAndCollect();
    EXPECT_EQ(CountedSprite::destroyed, 1);
}

// Before the calls by hand the pool, the scene and Lua hold one reference each. The first __gc
// drops Lua's, leaving two; if the second dropped another, emptying the pool would destroy a
// sprite still in the scene. A number passed to __gc is ignored. The old user data stays invalid
// afterwards, while a new lookup through the scene gives a working one.
TEST_F(LuaBindingTest, CollectingByHandReleasesOnceAndLeavesAnInvalidObject) {
    ASSERT_EQ(lua.run("scene = cc.Scene:create()\n"
                      "local sprite = test.CountedSprite:create()\n"
                      "scene:addChild(sprite, 0, 7)\n"
                      "getmetatable(sprite).__gc(sprite)\n"
                      "getmetatable(sprite).__gc(sprite)\n"
                      "cc.Sprite.__gc(scene:getChildByTag(7))\n"
                      "cc.Sprite.__gc(42)\n"
                      "ok, message = pcall(sprite.setRotation, sprite, 10)\n"
                      "again = scene:getChildByTag(7)\n"
                      "alive = again:getReferenceCount()\n"),
              0);
    EXPECT_FALSE(lua.globalBoolean("ok"));
    EXPECT_EQ(lua.globalString("message"), "invalid 'cobj' in function 'lua_cocos2dx_Node_setRotation'");
    endFrameAndCollect();
    EXPECT_EQ(CountedSprite::destroyed, 0);
    // Both holders have to go: the global "again" has its own reference, so emptying the scene
    // alone would leave the sprite alive until the collection.
    ASSERT_EQ(lua.run("again = nil\nscene:removeAllChildren()"), 0);
    endFrameAndCollect();
    EXPECT_EQ(CountedSprite::destroyed, 1);
}

// One sprite is held by a global and one by a table, so a collection frees neither. Purging the
// director does, which is why the test does not touch the Lua state after that.
TEST_F(LuaBindingTest, ClosingTheStateReleasesWhatLuaHeld) {
    ASSERT_EQ(lua.run("held = test.CountedSprite:create()\nlist = {test.CountedSprite:create()}"), 0);
    endFrameAndCollect();
    EXPECT_EQ(CountedSprite::destroyed, 0);
    cocos2d::Director::getInstance()->purgeDirector();
    EXPECT_EQ(CountedSprite::destroyed, 2);
}

// The chain on the billboard calls its own setMode, then setPosition from Node and
// setQuonBlendMode from Sprite, so it works only if methods are inherited and each setter returns
// the object. Values such as "fresh", "rect_view" and "full_view" are not compared: for them it is
// enough that the script runs without an error.
TEST_F(LuaBindingTest, ClassesInheritAndObjectsKeepTheirRunTimeClass) {
    ASSERT_EQ(lua.run("local b = cc.BillBoard:create(1)\n"
                      "billboard_mode = b:getMode()\n"
                      "b:setMode(0):setPosition(3, 4):setQuonBlendMode(5)\n"
                      "x, y = b:getPosition()\n"
                      "local node = cc.Node:create()\n"
                      "node:addChild(b)\n"
                      "child_class = tostring(node:getChildByTag(-1))\n"
                      "fresh = cc.BillBoard:new()\n"
                      "director_class = tostring(cc.Director:getInstance())\n"
                      "scheduler_class = tostring(cc.Director:getInstance():getScheduler())\n"
                      "same_director = cc.Director:getInstance() == cc.Director:getInstance()\n"
                      "view = cc.GLViewImpl:create('Android app')\n"
                      "view:setFrameSize(320, 240)\n"
                      "ready = view:isOpenGLReady()\n"
                      "rect_view = cc.GLViewImpl:createWithRect('x', {x = 0, y = 0, width = 8, height = 8}, 2)\n"
                      "full_view = cc.GLViewImpl:createWithFullScreen('x')\n"
                      "frag = cc.positionTextureColor_frag\n"
                      "etc1 = cc.etc1_frag\n"),
              0);
    // The mode given to create, since it was read before setMode(0).
    EXPECT_EQ(lua.globalNumber("billboard_mode"), 1);
    EXPECT_EQ(lua.globalNumber("x"), 3);
    EXPECT_EQ(lua.globalNumber("y"), 4);
    EXPECT_NE(lua.globalString("child_class").find("cc.BillBoard"), std::string::npos);
    EXPECT_NE(lua.globalString("director_class").find("cc.Director"), std::string::npos);
    EXPECT_NE(lua.globalString("scheduler_class").find("cc.Scheduler"), std::string::npos);
    EXPECT_TRUE(lua.globalBoolean("same_director"));
    EXPECT_TRUE(lua.globalBoolean("ready"));
    EXPECT_NE(lua.globalString("frag").find("u_texture"), std::string::npos);
    EXPECT_NE(lua.globalString("etc1").find("u_texture1"), std::string::npos);
}

// Calls that must fail with a Lua error with the engine's message.
struct ErrorCase {
    // Becomes the end of the test's name, so it has to be unique in the list and made of letters,
    // digits or underscores.
    const char* name;
    // Lua source placed inside a function body; it may use the globals "sprite" and "node" that
    // the test creates first.
    const char* call;
    // Compared with the end of the error text, including trailing spaces and newlines.
    const char* message;
};

std::string errorName(const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; }
// GoogleTest finds this overload by the argument's type and prints the Lua call in place of the
// struct's raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.call; }

class LuaBindingErrorTest : public LuaBindingTest, public ::testing::WithParamInterface<ErrorCase> {};

// Lua puts the script position in front of the message.
bool endsWith(const std::string& text, const std::string& end) {
    // The size test has to come first: sizes are unsigned, so a text of 3 characters and an end of
    // 5 would make 3 - 5 wrap to a huge position, and compare would throw.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_P(LuaBindingErrorTest, RaisesTheEnginesMessage) {
    const ErrorCase& c = GetParam();
    // pcall catches the error inside the script, so the run itself still returns 0; anything else
    // means the case's source did not compile or the setup failed.
    ASSERT_EQ(lua.run(std::string("sprite = cc.Sprite:create()\nnode = cc.Node:create()\n"
                                  "ok, message = pcall(function() ") +
                      c.call + " end)"),
              0);
    EXPECT_FALSE(lua.globalBoolean("ok"));
    EXPECT_TRUE(endsWith(lua.globalString("message"), c.message)) << lua.globalString("message");
}

// The messages name the class that defines the method, so setRotation called on a sprite reports
// cc.Node. The argument count leaves out self: setRotation() counts 0. Called with a dot, the 10
// lands in the place of self, so the complaint is about the object and not about the count.
INSTANTIATE_TEST_SUITE_P(
    Calls, LuaBindingErrorTest,
    ::testing::Values(
        ErrorCase{"TooFewArguments", "sprite:setRotation()",
                  "cc.Node:setRotation has wrong number of arguments: 0, was expecting 1 \n"},
        ErrorCase{"NotANumber", "sprite:setRotation('x')", "invalid arguments in function 'lua_cocos2dx_Node_setRotation'"},
        ErrorCase{"NotABoolean", "sprite:setFlippedX(1)", "invalid arguments in function 'lua_cocos2dx_Sprite_setFlippedX'"},
        ErrorCase{"SelfOfAnotherClass", "cc.Sprite.setFlippedX(node, true)",
                  "invalid 'cobj' in function 'lua_cocos2dx_Sprite_setFlippedX'"},
        ErrorCase{"CalledWithADot", "sprite.setRotation(10)", "invalid 'cobj' in function 'lua_cocos2dx_Node_setRotation'"},
        ErrorCase{"BlendModeCount", "sprite:setQuonBlendMode(1, 2)",
                  "cc.Sprite:setQuonBlendMode has wrong number of arguments: 2, was expecting 1 \n"},
        ErrorCase{"UnknownBlendFactor", "sprite:setBlendFunc({src = 12345, dst = 1})",
                  "invalid arguments in function 'lua_cocos2dx_Sprite_setBlendFunc'"},
        ErrorCase{"BillBoardMode", "cc.BillBoard:create(7)",
                  "invalid arguments in function 'lua_cocos2dx_3d_BillBoard_create'"},
        ErrorCase{"ChildNotANode", "node:addChild({})", "invalid arguments in function 'lua_cocos2dx_Node_addChild'"},
        ErrorCase{"ScheduleWithoutAFunction",
                  "cc.Director:getInstance():getScheduler():scheduleScriptFunc(1, 0, false)",
                  "invalid arguments in function 'lua_cocos2dx_Scheduler_scheduleScriptFunc'"}),
    errorName);

// Unlike setRotation('x'), this setter raises no error on a bad value: it returns no results at
// all, which select('#') counts as 0. With a good value it returns the sprite for chaining, and
// the mode read back is the last good one, 4.
TEST_F(LuaBindingTest, BlendModeThatDoesNotConvertReturnsNothing) {
    ASSERT_EQ(lua.run("sprite = cc.Sprite:create()\n"
                      "sprite:setQuonBlendMode(3)\n"
                      "results = select('#', sprite:setQuonBlendMode('soft'))\n"
                      "chained = sprite:setQuonBlendMode(4) == sprite\n"),
              0);
    EXPECT_EQ(lua.globalNumber("results"), 0);
    EXPECT_TRUE(lua.globalBoolean("chained"));
    lua_getglobal(lua.state(), "sprite");
    EXPECT_EQ(cocos2d::lua::toObject<cocos2d::Sprite>(lua.state(), -1)->getQuonBlendMode(), 4);
    lua_pop(lua.state(), 1);
}

// The second table has neither src nor dst, and both still read 1 from the first call, so a table
// is applied over the sprite's current function and not over defaults. The last call passes two
// plain numbers instead of a table.
TEST_F(LuaBindingTest, BlendFunctionTablesOverwriteOnlyTheKeysPresent) {
    ASSERT_EQ(lua.run("sprite = cc.Sprite:create()\n"
                      "sprite:setBlendFunc({src = 1, dst = 1})\n"
                      "sprite:setBlendFunc({operation = 0x800A, blendColorA = 0.5})\n"
                      "local b = sprite:getBlendFunc()\n"
                      "src, dst, operation, alpha = b.src, b.dst, b.operation, b.blendColorA\n"
                      "sprite:setBlendFunc(0x0302, 0x0303)\n"
                      "src2 = sprite:getBlendFunc().src\n"),
              0);
    EXPECT_EQ(lua.globalNumber("src"), 1);
    EXPECT_EQ(lua.globalNumber("dst"), 1);
    EXPECT_EQ(lua.globalNumber("operation"), 0x800A);
    EXPECT_EQ(lua.globalNumber("alpha"), 0.5);
    EXPECT_EQ(lua.globalNumber("src2"), 0x0302);
}

TEST_F(LuaBindingTest, ConversionsSayWhetherTheValueConverts) {
    lua_State* L = lua.state();
    StackLevelCheck level(L);
    // The pushes fix the indices used below: 1 is 12.75, 2 is "34", 3 is 1e20, 4 is true, 5 is nil
    // and 6 is the table. This relies on the stack being empty at the start.
    lua_pushnumber(L, 12.75);
    lua_pushstring(L, "34");
    lua_pushnumber(L, 1e20);
    lua_pushboolean(L, 1);
    lua_pushnil(L);
    lua_newtable(L);
    int value = -1;
    EXPECT_TRUE(luaval_to_int32(L, 1, &value));
    EXPECT_EQ(value, 12);
    EXPECT_TRUE(luaval_to_int32(L, 2, &value));
    EXPECT_EQ(value, 34);
    // 1e20 does not fit an int, the next three have the wrong type, and 7 lies past the top of the
    // stack. Resetting the value to -1 each time shows that a failed conversion writes nothing.
    for (int index : {3, 4, 5, 6, 7}) {
        value = -1;
        EXPECT_FALSE(luaval_to_int32(L, index, &value)) << index;
        EXPECT_EQ(value, -1);
    }
    std::string text = "unchanged";
    EXPECT_TRUE(luaval_to_std_string(L, 2, &text));
    EXPECT_EQ(text, "34");
    EXPECT_FALSE(luaval_to_std_string(L, 4, &text));
    EXPECT_FALSE(luaval_to_std_string(L, 6, &text));
    EXPECT_EQ(text, "34");

    cocos2d::BlendFunc blend;
    // A marker: the table gets no "dst" key, so 77 must survive the conversion.
    blend.dst = 77;
    lua_pushnumber(L, 5);
    // lua_setfield pops the value it stores, so the table stays at index 6 and six pops at the end
    // bring the stack back to its starting level.
    lua_setfield(L, 6, "src");
    lua_pushnumber(L, 0.25);
    lua_setfield(L, 6, "blendColorG");
    EXPECT_TRUE(luaval_to_blendfunc(L, 6, &blend));
    EXPECT_EQ(blend.src, 5);
    EXPECT_EQ(blend.dst, 77);
    EXPECT_FLOAT_EQ(blend.blendColorG, 0.25f);
    EXPECT_FALSE(luaval_to_blendfunc(L, 1, &blend));
    EXPECT_FALSE(luaval_to_blendfunc(L, 6, nullptr));
    EXPECT_FALSE(luaval_to_blendfunc(nullptr, 6, &blend));
    lua_pop(L, 6);
}

// The file secret.txt exists, so an empty result means the name was refused and not that nothing
// was found. From package/res, '../../secret.txt' leads straight to it; the "sneaky" name starts
// with an accepted path and needs one more step up to leave inside.png itself. An absolute name is
// accepted when it lies under a search path, as "again" shows.
TEST_F(LuaBindingTest, ScriptFileNamesStayInsideTheSearchPaths) {
    lumotest::ScratchDirectory files("lua_binding_paths");
    files.write("package/res/inside.png", "not an image");
    files.write("secret.txt", "outside");
    cocos2d::FileUtils::getInstance()->addSearchPath(files.path() + "/package/res");
    ASSERT_EQ(lua.run("local files = cc.FileUtils:getInstance()\n"
                      "inside = files:fullPathForFilename('inside.png')\n"
                      "again = files:fullPathForFilename(inside)\n"
                      "parent = files:fullPathForFilename('../../secret.txt')\n"
                      "absolute = files:fullPathForFilename('" + files.path() + "/secret.txt')\n"
                      "sneaky = files:fullPathForFilename(inside .. '/../../../secret.txt')\n"
                      "exists = files:isFileExist('inside.png')\n"
                      "parent_exists = files:isFileExist('../../secret.txt')\n"
                      "paths = #files:getSearchPaths()\n"
                      "sprite = cc.Sprite:create('../../secret.txt')\n"
                      "texture = cc.Director:getInstance():getTextureCache():addImage('/etc/hostname')\n"),
              0);
    EXPECT_EQ(lua.globalString("inside"), files.path() + "/package/res/inside.png");
    EXPECT_EQ(lua.globalString("again"), lua.globalString("inside"));
    EXPECT_EQ(lua.globalString("parent"), "");
    EXPECT_EQ(lua.globalString("absolute"), "");
    EXPECT_EQ(lua.globalString("sneaky"), "");
    EXPECT_TRUE(lua.globalBoolean("exists"));
    EXPECT_FALSE(lua.globalBoolean("parent_exists"));
    EXPECT_EQ(lua.globalNumber("paths"), 1);
    // Refused names reach the script as a false value and not as an error, since the run returned
    // 0.
    EXPECT_FALSE(lua.globalBoolean("sprite"));
    EXPECT_FALSE(lua.globalBoolean("texture"));
}

// The first function unschedules itself from inside its own second call, so the scheduler must
// cope with an entry removed while it is stepping. "entry" is a global because a local would not
// yet be in scope inside the function that initialises it. The other function fails whenever it is
// called, which must not keep the first from running.
TEST_F(LuaBindingTest, ScheduledScriptFunctionsRunEachStepUntilUnscheduled) {
    ASSERT_EQ(lua.run("steps = {}\n"
                      "local scheduler = cc.Director:getInstance():getScheduler()\n"
                      "entry = scheduler:scheduleScriptFunc(function(dt)\n"
                      "  steps[#steps + 1] = dt\n"
                      "  if #steps == 2 then scheduler:unscheduleScriptEntry(entry) end\n"
                      "end, 0, false)\n"
                      "failing = scheduler:scheduleScriptFunc(function() error('tick failed') end, 0, false)\n"),
              0);
    cocos2d::Director* director = cocos2d::Director::getInstance();
    // Four frames against two expected steps leave room for a call after the unscheduling to show
    // up. The level check is made anew each frame, so a failed callback that left values on the
    // stack is caught in that frame; the capture keeps its error output out of the test log.
    for (int frame = 0; frame < 4; ++frame) {
        StackLevelCheck level(lua.state());
        lumotest::StderrCapture quiet;
        director->mainLoop(0.25f);
    }
    ASSERT_EQ(lua.run("count = #steps\nfirst = steps[1]"), 0);
    EXPECT_EQ(lua.globalNumber("count"), 2);
    // An exact comparison works because 0.25 has an exact binary form, as a float and as a Lua
    // number.
    EXPECT_EQ(lua.globalNumber("first"), 0.25);
}

}  // namespace
