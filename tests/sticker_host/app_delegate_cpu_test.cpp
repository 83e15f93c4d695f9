// The Lua sticker host without drawing: the launch ("main.lua" of the common root, the launch
// search paths, the chunk key), start (the search paths in their order, common scripts shadowing a
// pendant's, the engine table handed to "__onPendantStart"), stop and destroy with their hooks, a
// second init on the same director, a broken "main.lua", and the common "main.lua" we ship, which
// runs each sticker's "pendant.lua".
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cocos/cocos2d.h"
#include "cocos/lua/ChunkCipher.h"
#include "cocos/lua/LuaEngine.h"
#include "cocos/lua/LuaStack.h"
#include "game_engine_changes/LuaChunkKey.h"
#include "sticker_host/AppDelegate.h"
#include "sticker_host/LumoEngineHolderImpl.h"
#include "support/GameEngineTestSupport.h"

namespace {

using cocos2d::Director;
using lumotest::ScratchDirectory;
using lumotest::StderrCapture;

// The pointer belongs to the engine, so it goes stale once the director is purged. It is null when
// no Lua engine is registered, which the destroy test uses as proof that the engine is gone.
lua_State* installedState() {
    auto* engine = dynamic_cast<cocos2d::LuaEngine*>(cocos2d::ScriptEngineManager::getInstance()->getScriptEngine());
    return engine ? engine->getLuaStack()->getLuaState() : nullptr;
}

// Copies the text before the pop, because Lua may collect a string that has left the stack.
// lua_tostring also accepts numbers, so a counter of 1 reads as "1"; nil, booleans and tables come
// back as "".
std::string globalString(const char* name) {
    lua_State* L = installedState();
    if (!L) return "(no state)";
    lua_getglobal(L, name);
    const char* text = lua_tostring(L, -1);
    std::string value = text ? text : "";
    lua_pop(L, 1);
    return value;
}

class AppDelegateTest : public ::testing::Test {
protected:
    // The director is a singleton that outlives the fixture. If it kept its view and Lua engine,
    // the next test's init would take the renderer-recreated path and would not run its own
    // main.lua. The application goes first, while the director still exists.
    void TearDown() override {
        app.reset();
        Director::getInstance()->purgeDirector();
    }
    // 320 and 240 are what a script reads as engine.width and engine.height. The pendant directory
    // comes before the common one.
    std::shared_ptr<lumo::LumoEngineHolderImpl> newHolder() {
        return std::make_shared<lumo::LumoEngineHolderImpl>(320, 240, pendant.path(), common.path());
    }
    std::vector<std::string> searchPaths() { return cocos2d::FileUtils::getInstance()->getSearchPaths(); }

    ScratchDirectory common{"host_common"};
    ScratchDirectory pendant{"host_pendant"};
    std::unique_ptr<lumo::ICocosLuaApplication> app{lumo::createCocosLuaApplication()};
};

TEST_F(AppDelegateTest, LaunchRunsTheCommonMainOnceWithTheLaunchPaths) {
    // The sum counts runs within one Lua state, so a second run would leave 2. The module check is
    // turned into text in Lua because globalString would give "" for a boolean.
    common.write("src/main.lua", "launches = (launches or 0) + 1; "
                                 "modules = tostring(cc.VideoPlayer ~= nil and cc.BillBoard ~= nil)");
    // Checked before init: building the application is enough to make it the cocos singleton. The
    // cast goes across from the host interface to the cocos base class.
    ASSERT_EQ(cocos2d::Application::getInstance(), dynamic_cast<cocos2d::Application*>(app.get()));
    app->init(common.path(), 320, 240);
    EXPECT_EQ(globalString("launches"), "1");
    EXPECT_EQ(globalString("modules"), "true") << "the script modules are registered";
    const std::string root = common.path();
    // The first directory holding a file wins, so src/64bit stands ahead of src. The cache
    // directory is the writable path here but isn't searched until start.
    EXPECT_EQ(searchPaths(), (std::vector<std::string>{root + "/src/64bit/", root + "/src/", root + "/res/"}));
    EXPECT_EQ(cocos2d::FileUtils::getInstance()->getWritablePath(), root + "/cache/");
    ASSERT_NE(Director::getInstance()->getOpenGLView(), nullptr);
    EXPECT_EQ(Director::getInstance()->getOpenGLView()->getFrameSize(), cocos2d::Size(320, 240));
    EXPECT_FLOAT_EQ(Director::getInstance()->getAnimationInterval(), 1.0f / 60);
}

TEST_F(AppDelegateTest, StartSetsThePathsInOrderAndHandsTheEngineTableToTheHook) {
    // The second parameter catches a surplus argument: with the engine table alone,
    // tostring(extra) adds "nil" and the whole text is "320x240nil".
    common.write("src/main.lua", "function __onPendantStart(engine, extra) seen = engine.width .. 'x' .. engine.height "
                                 ".. tostring(extra) end");
    app->init(common.path(), 320, 240);
    app->start(newHolder(), pendant.path());
    EXPECT_EQ(globalString("seen"), "320x240nil");
    const std::string root = common.path(), own = pendant.path();
    // Start puts the cache in front and the pendant's two directories behind the common ones. That
    // order is what lets a common file win over a pendant's file of the same name.
    EXPECT_EQ(searchPaths(), (std::vector<std::string>{root + "/cache/", root + "/src/64bit/", root + "/src/",
                                                       root + "/res/", own + "/src/", own + "/res/"}));
    EXPECT_EQ(cocos2d::FileUtils::getInstance()->getWritablePath(), root + "/cache/");
}

// Directories as a host may give them: relative to the current directory, with "." parts.
TEST_F(AppDelegateTest, RelativeDirectoriesWork) {
    common.write("src/main.lua", "function __onPendantStart() own = require('own') end");
    pendant.write("src/own.lua", "return 'found'");
    // The added "/." has to disappear again: the search path expected below starts with exactly
    // common.path() + "/cache/".
    const std::string relativeCommon = std::filesystem::relative(common.path()).string() + "/.";
    const std::string relativePendant = std::filesystem::relative(pendant.path()).string();
    // Guards the fixture, since an absolute path here would let the test pass without trying a
    // relative one.
    ASSERT_NE(relativePendant[0], '/');
    app->init(relativeCommon, 320, 240);
    // The holder still carries absolute directories; the relative ones are those given to init and
    // start.
    app->start(newHolder(), relativePendant);
    EXPECT_EQ(globalString("own"), "found");
    EXPECT_EQ(searchPaths().front(), common.path() + "/cache/");
    EXPECT_EQ(searchPaths().back(), pendant.path() + "/res/");
}

TEST_F(AppDelegateTest, CommonFilesShadowAPendantsFilesOfTheSameName) {
    // Covers both kinds of lookup through the search paths: require for scripts and
    // fullPathForFilename for resources.
    common.write("src/main.lua", "function __onPendantStart() shadowed = require('shared'); own = require('own'); "
                                 "image = cc.FileUtils:getInstance():fullPathForFilename('badge.png') end");
    common.write("src/shared.lua", "return 'common'");
    // An empty file will do, because the test asks for the path and doesn't decode the image.
    common.write("res/badge.png", "");
    pendant.write("src/shared.lua", "return 'pendant'");
    pendant.write("src/own.lua", "return 'pendant only'");
    pendant.write("res/badge.png", "");
    app->init(common.path(), 320, 240);
    app->start(newHolder(), pendant.path());
    EXPECT_EQ(globalString("shadowed"), "common");
    EXPECT_EQ(globalString("own"), "pendant only");
    EXPECT_EQ(globalString("image"), common.path() + "/res/badge.png");
}

TEST_F(AppDelegateTest, ASecondInitOnTheSameDirectorTakesTheRendererRecreatedPath) {
    common.write("src/main.lua", "launches = (launches or 0) + 1");
    app->init(common.path(), 320, 240);
    int recreated = 0;
    // Added after the first init, so the count starts at 0 and holds just what the later init
    // calls send.
    Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        cocos2d::EVENT_RENDERER_RECREATED, [&](cocos2d::EventCustom*) { ++recreated; });
    cocos2d::GLView* view = Director::getInstance()->getOpenGLView();
    lua_State* state = installedState();

    std::unique_ptr<lumo::ICocosLuaApplication> second(lumo::createCocosLuaApplication());
    // Another application object and another size, yet the view, the Lua state and the launch
    // count stay as they were. What decides the path is the director's state, not which
    // application calls init.
    second->init(common.path(), 640, 480);
    EXPECT_EQ(recreated, 1);
    EXPECT_EQ(installedState(), state) << "no new launch";
    EXPECT_EQ(globalString("launches"), "1");
    EXPECT_EQ(Director::getInstance()->getOpenGLView(), view);
    app->init(common.path(), 320, 240);  // the same application again: the same path
    EXPECT_EQ(recreated, 2);
    EXPECT_EQ(globalString("launches"), "1");
}

TEST_F(AppDelegateTest, StopAndDestroyRunTheirHooksAndDestroyPurgesTheDirector) {
    // The hooks print instead of setting globals, because destroy closes the Lua state and a
    // global could not be read afterwards.
    common.write("src/main.lua", R"(
        function __onPendantStop() print("stop hook") end
        function __onDestroy() print("destroy hook") end
    )");
    app->init(common.path(), 320, 240);
    app->start(newHolder(), pendant.path());
    lua_State* L = installedState();
    // Two stray values stand for whatever a script call might leave behind; stop has to clear
    // them. The level is read before destroy, as L dangles after it.
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 2);
    StderrCapture err;
    app->stop();
    EXPECT_EQ(lua_gettop(L), 0) << "stop empties the Lua stack";
    app->destroy();
    const std::string printed = err.take();
    EXPECT_NE(printed.find("INFO : [cocos]:[LUA-print] stop hook"), std::string::npos) << printed;
    EXPECT_NE(printed.find("INFO : [cocos]:[LUA-print] destroy hook"), std::string::npos) << printed;
    EXPECT_LT(printed.find("stop hook"), printed.find("destroy hook"));
    EXPECT_EQ(Director::getInstance()->getOpenGLView(), nullptr);
    EXPECT_EQ(installedState(), nullptr);

    // A new application launches from scratch.
    app.reset(lumo::createCocosLuaApplication());
    common.write("src/main.lua", "relaunched = 'yes'");
    // Destroy took the view away from the director, so this init is a full launch with a new Lua
    // state and runs the rewritten main.lua.
    app->init(common.path(), 320, 240);
    EXPECT_EQ(globalString("relaunched"), "yes");
}

TEST_F(AppDelegateTest, WithoutHooksStartStopAndDestroyDoNothingVisible) {
    common.write("src/main.lua", "x = 1");
    app->init(common.path(), 320, 240);
    // Needs the state that init creates, and ends with the test body, before TearDown closes that
    // state.
    lumotest::StackLevelCheck level(installedState());
    // Kept in a local variable because current() doesn't keep the holder alive; the comparison
    // below needs it to live past start.
    auto holder = newHolder();
    app->start(holder, pendant.path());
    EXPECT_FALSE(app->render()) << "no scene to show";
    app->stop();
    EXPECT_EQ(lumo::LumoEngineHolderImpl::current(), holder) << "the table was built all the same";
}

TEST_F(AppDelegateTest, ABrokenOrMissingMainLuaLeavesTheEngineUsable) {
    // Null stands for a missing file. The broken script comes first, and its file is removed at
    // the end of its round.
    const char* const scripts[] = {"this is not Lua", nullptr};
    for (const char* script : scripts) {
        // The new application is built before reset deletes the old one, so for a moment both
        // exist.
        app.reset(lumo::createCocosLuaApplication());
        if (script) common.write("src/main.lua", script);
        StderrCapture err;
        app->init(common.path(), 320, 240);
        EXPECT_NE(err.take().find("[LUA ERROR]"), std::string::npos);
        ASSERT_NE(installedState(), nullptr);
        // After a failed launch the rest of the life cycle must still run through, with no hooks
        // defined. The destroy at its end also lets the next round launch afresh.
        app->start(newHolder(), pendant.path());
        app->render();
        app->stop();
        app->destroy();
        // Without this the second round would find the broken script again and not test a missing
        // file. In that second round there is nothing to remove, and the result is ignored.
        std::remove((common.path() + "/src/main.lua").c_str());
    }
}

TEST_F(AppDelegateTest, AnEncryptedMainRunsWithTheBuildsKey) {
    // The file is the sign followed by the encrypted text. The key comes from the same function
    // the build supplies, so the global is set only if the loader recognises the sign and decrypts
    // with that key.
    common.write("src/main.lua", std::string(cocos2d::kLuaChunkSign) +
                                     cocos2d::encryptChunk("secret = 'opened'", cocos2d::luaChunkKey()));
    app->init(common.path(), 320, 240);
    EXPECT_EQ(globalString("secret"), "opened");
}

// The common directory we ship: its "main.lua" runs the sticker's "pendant.lua" with the engine
// table and forwards stop and destroy to the handlers that script returns.
class ShippedCommonMainTest : public AppDelegateTest {
protected:
    // Read from the source tree through a build macro, so these tests run the shipped script
    // itself. They pass this directory to init in place of the scratch one.
    const std::string shipped = std::string(LUMO_SOURCE_DIR) + "/examples/data/resources/common";
};

TEST_F(ShippedCommonMainTest, RunsThePendantScriptAndForwardsTheHooks) {
    // The engine table arrives as the chunk's argument, hence the "...", and the handlers travel
    // back in the returned table instead of as globals.
    pendant.write("src/pendant.lua", R"(
        local engine = ...
        stickerSaw = engine.width
        return {stop = function() print("sticker stop") end, destroy = function() print("sticker destroy") end}
    )");
    app->init(shipped, 320, 240);
    app->start(newHolder(), pendant.path());
    EXPECT_EQ(globalString("stickerSaw"), "320");
    StderrCapture err;
    app->stop();
    app->destroy();
    const std::string printed = err.take();
    EXPECT_NE(printed.find("INFO : [cocos]:[LUA-print] sticker stop"), std::string::npos) << printed;
    EXPECT_NE(printed.find("INFO : [cocos]:[LUA-print] sticker destroy"), std::string::npos) << printed;
}

TEST_F(ShippedCommonMainTest, RenderSaysWhetherTheScriptMadeAScene) {
    // An empty scene is enough for render to return true; compare the hookless test above, where
    // no scene exists and render returns false.
    pendant.write("src/pendant.lua", "cc.Director:getInstance():runWithScene(cc.Scene:create())");
    app->init(shipped, 320, 240);
    app->start(newHolder(), pendant.path());
    EXPECT_TRUE(app->render());
    EXPECT_FALSE(app->scriptStopped());
}

TEST_F(ShippedCommonMainTest, AStickerWithoutAScriptOrWithAFailingOneIsReported) {
    // The null script must come first: no round deletes pendant.lua, and the later ones overwrite
    // it. The last case returns something other than a table of handlers, which has to pass
    // without an error, so its message is null.
    const struct {
        const char* script;
        const char* message;
    } cases[] = {{nullptr, "the sticker has no script"}, {"error('broken sticker')", "broken sticker"},
                 {"return 42", nullptr}};
    for (const auto& c : cases) {
        app.reset(lumo::createCocosLuaApplication());
        if (c.script) pendant.write("src/pendant.lua", c.script);
        app->init(shipped, 320, 240);
        // Opened after init and read after destroy, so errors from start, stop and destroy all
        // count, but not those of the launch.
        StderrCapture err;
        app->start(newHolder(), pendant.path());
        app->stop();
        app->destroy();
        const std::string printed = err.take();
        if (c.message) {
            // Prefix and message are searched separately because error() puts the script position
            // in front of its text.
            EXPECT_NE(printed.find(std::string("[LUA ERROR] ")), std::string::npos) << printed;
            EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
        } else {
            EXPECT_EQ(printed.find("[LUA ERROR]"), std::string::npos) << printed;
        }
    }
}

}  // namespace
