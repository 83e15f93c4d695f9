// The video sprite without drawing: its commands reach the player made through the process-wide
// factory (a stand-in set by the test), play events reach the script's callback with their
// codes, and without a factory nothing is forwarded and nothing breaks. Then cc.VideoPlayer and
// the createWithTextureID functions from Lua: chained setters, the engine's error texts, the module
// registration, and a video sprite held by a scene surviving the collector.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cocos/cocos2d.h"
#include "cocos/lua/LuaBindingSupport.h"
#include "game_engine_changes/LuaModuleRegister.h"
#include "game_engine_changes/VideoPlayer.h"
#include "support/FakeVideoPlayer.h"
#include "support/GameEngineTestSupport.h"

using cocos2d::VideoPlayer;
using lumotest::CallRecord;

namespace {

// Fixture for the tests that drive the sprite from C++ through a fake player. The test body
// creates a sprite and sends it commands, the player made by the factory records what arrives, and
// the recorded list is then compared as a whole, so an extra, lost or reordered call fails the
// test.
class VideoPlayerTest : public ::testing::Test {
protected:
    // gtest runs this before the fixture's members are destroyed, so the factory still exists
    // while the director lets go of whatever it holds.
    void TearDown() override { cocos2d::Director::getInstance()->purgeDirector(); }

    // It lives as long as one test. VideoPlayerWithoutFactoryTest asserts that the process-wide
    // factory is null, so it must be gone again when the fixture ends.
    lumotest::FakeVideoPlayerFactory factory;
};

// The sprite forwards each command at once and in the order given. The getters in between add
// nothing to the record.
TEST_F(VideoPlayerTest, EveryCommandReachesThePlayerInOrder) {
    lumotest::ScratchDirectory files("video_commands");
    // The file has to exist under a search path before setFileName is called, because the name is
    // resolved to a full path first. Its contents don't matter to a player that only records
    // calls.
    const std::string clip = files.write("clip.mp4", "not a video");
    cocos2d::FileUtils::getInstance()->addSearchPath(files.path());

    // The test owns this reference. Nothing else keeps the sprite, so the release at the end
    // destroys it and yields the last two records.
    auto* video = new VideoPlayer();
    ASSERT_NE(factory.last(), nullptr);
    EXPECT_EQ(video->getPlayer(), factory.last());
    // The sprite registers itself as the listener while it is being constructed, which is why
    // "setListener" comes first in every record.
    EXPECT_EQ(factory.last()->listener, static_cast<cocos2d::IVideoPlayerRefPlayListener*>(video));

    video->setURL("https://example.org/a.mp4");
    // URL and file name share one source: either getter returns whichever was set last, and
    // isSourceURL tells which kind it is.
    EXPECT_EQ(video->getFileName(), "https://example.org/a.mp4");
    EXPECT_TRUE(video->isSourceURL());
    video->setFileName("clip.mp4");
    // The player gets the resolved path, not the bare "clip.mp4" that was passed in.
    EXPECT_EQ(video->getURL(), clip);
    EXPECT_FALSE(video->isSourceURL());
    video->setLooping(true);
    video->setAlphaMode(2);
    EXPECT_TRUE(video->play());
    EXPECT_TRUE(video->isPlaying());
    video->pause();
    video->resume();
    video->seekTo(1.5f);
    video->stop();
    EXPECT_FALSE(video->isPlaying());
    video->release();

    EXPECT_EQ(factory.calls(),
              (CallRecord{"setListener", "setURL https://example.org/a.mp4", "setFileName " + clip, "setLooping 1",
                          "setAlphaMode 2", "play", "pause", "resume", "seekTo 1.5", "stop", "release", "deleted"}));
}

// A sprite without a source still passes on its settings, but holds back play, pause, resume,
// seekTo and stop.
TEST_F(VideoPlayerTest, WithoutASourceOnlyTheSettingsAreForwarded) {
    auto* video = new VideoPlayer();
    video->setLooping(true);
    video->setFileName("missing.mp4");  // resolves to nothing
    EXPECT_EQ(video->getFileName(), "");
    EXPECT_FALSE(video->play());
    video->pause();
    video->resume();
    video->seekTo(3);
    video->stop();
    EXPECT_FALSE(video->isPlaying());
    // The sprite keeps the looping flag itself, so it can be read back although nothing ever
    // played.
    EXPECT_TRUE(video->isLooping());
    video->release();
    // The entry "setFileName " ends in a blank because the unresolved name reaches the player as
    // an empty string.
    EXPECT_EQ(factory.calls(), (CallRecord{"setListener", "setLooping 1", "setFileName ", "release", "deleted"}));
}

// One event and what must hold after it. The test starts each case playing and in full screen, so
// a false in playingAfter or fullScreenAfter means that the event cleared that flag.
struct EventCase {
    const char* name;
    int event;
    bool playingAfter;
    bool fullScreenAfter;
    bool reachesCallback;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of EventCase.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const EventCase& c, std::ostream* os) { *os << "event " << c.event; }

// Deriving from VideoPlayerTest gives the parameterised cases the same factory and clean-up.
class VideoPlayerEventTest : public VideoPlayerTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(VideoPlayerEventTest, ThePlayersEventSetsTheStateAndReachesTheCallback) {
    const EventCase& c = GetParam();
    auto* video = new VideoPlayer();
    // play() needs a source, otherwise it returns false and the case would not start from the
    // playing state.
    video->setURL("https://example.org/a.mp4");
    video->play();
    video->setFullScreenEnabled(true);
    std::vector<std::pair<VideoPlayer*, int>> received;
    // Installed after the set-up calls, so only the event sent below can end up in the list.
    video->setEventCallback([&](VideoPlayer* sender, int event) { received.emplace_back(sender, event); });

    // Goes through the listener pointer that the player was given, the way a player reports its
    // own events.
    factory.last()->listener->onPlayEvent(c.event);

    EXPECT_EQ(video->isPlaying(), c.playingAfter);
    EXPECT_EQ(video->isFullScreenEnabled(), c.fullScreenAfter);
    // Exactly one call is expected, with the sprite itself as the sender and the code unchanged.
    if (c.reachesCallback)
        EXPECT_EQ(received, (std::vector<std::pair<VideoPlayer*, int>>{{video, c.event}}));
    else
        EXPECT_TRUE(received.empty());
    video->release();
}

// Stopped (3) turns isPlaying from true to false, leaves full screen on and yields the single pair
// {video, 3}. QuitFullScreen (1000) does the reverse: playing stays true, full screen goes off and
// the callback list stays empty. The names become part of the test names, so they must be unique
// and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Events, VideoPlayerEventTest,
                         ::testing::Values(EventCase{"Playing", 0, true, true, true},
                                           EventCase{"Paused", 1, false, true, true},
                                           EventCase{"Stopped", 3, false, true, true},
                                           EventCase{"QuitFullScreen", 1000, true, false, false}),
                         [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

// The callback overwrites the function that is being run and gives up the only reference the test
// owns. The sprite must therefore keep both the running callback and itself alive until
// onPlayEvent has returned.
TEST_F(VideoPlayerTest, ACallbackMayReplaceItselfAndDropTheLastReference) {
    auto* video = new VideoPlayer();
    int first = 0, second = 0;
    video->setEventCallback([&](VideoPlayer* sender, int) {
        ++first;
        // Replaces the callback while it is still executing; the new one may only take effect from
        // the next event.
        sender->setEventCallback([&](VideoPlayer*, int) { ++second; });
        sender->release();  // the creator's reference
    });
    factory.last()->listener->onPlayEvent(0);
    EXPECT_EQ(first, 1);
    // Still alive until the end of the frame; then the player is released and freed.
    EXPECT_EQ(factory.calls().back(), "setListener");
    // Clearing the pool does what the end of a frame would. The sprite dies here, which shows that
    // the autorelease pool held the last reference.
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(factory.calls(), (CallRecord{"setListener", "release", "deleted"}));
    // The replacement never ran, because no second event was sent.
    EXPECT_EQ(second, 0);
}

// A plain TEST without the fixture, so that no factory is installed. The setters still store their
// values in the sprite, while play() reports failure because there is no player to start.
TEST(VideoPlayerWithoutFactoryTest, HasNoPlayerAndEveryCommandIsHarmless) {
    // Precondition: a factory left over from an earlier test would give the sprite a player and
    // make the rest meaningless.
    ASSERT_EQ(cocos2d::IVideoPlayerRefFactory::get(), nullptr);
    auto* video = new VideoPlayer();
    EXPECT_EQ(video->getPlayer(), nullptr);
    video->setURL("https://example.org/a.mp4");
    video->setLooping(true);
    video->setAlphaMode(1);
    EXPECT_FALSE(video->play());
    video->seekTo(1);
    video->pause();
    video->resume();
    video->stop();
    EXPECT_FALSE(video->isPlaying());
    EXPECT_TRUE(video->isLooping());
    EXPECT_EQ(video->getURL(), "https://example.org/a.mp4");
    int events = 0;
    video->setEventCallback([&](VideoPlayer*, int) { ++events; });
    // Called directly, as no player exists to send it. The playing state follows the event even
    // though play() returned false before.
    video->onPlayEvent(0);
    EXPECT_TRUE(video->isPlaying());
    EXPECT_EQ(events, 1);
    video->release();
    // Done by hand because there is no fixture with a TearDown here.
    cocos2d::Director::getInstance()->purgeDirector();
}

// Fixture for the tests that work through Lua scripts. Members are destroyed in reverse order, so
// the Lua engine goes first and sprites it still holds are let go while the factory exists. Keep
// the factory declared above the engine.
class VideoPlayerLuaTest : public ::testing::Test {
protected:
    // cc.VideoPlayer does not exist in a new engine until the modules are registered, so this has
    // to come before any script runs.
    void SetUp() override { lua_module_register(lua.state()); }

    lumotest::FakeVideoPlayerFactory factory;
    lumotest::InstalledLuaEngine lua;
};

// The script leaves its results in globals, which are checked from C++ afterwards along with the
// calls the player recorded.
TEST_F(VideoPlayerLuaTest, SettersChainAndEveryMethodReachesTheSprite) {
    lumotest::ScratchDirectory files("video_lua");
    const std::string clip = files.write("clip.mp4", "not a video");
    cocos2d::FileUtils::getInstance()->addSearchPath(files.path());
    ASSERT_EQ(lua.run("v = cc.VideoPlayer:create()\n"
                      "chained = v:setURL('https://example.org/a.mp4'):setLooping(true):play() == v\n"
                      "v:setFullScreenEnabled(true):onPlayEvent(1000)\n"
                      "full = v:isFullScreenEnabled()\n"
                      "v:onPlayEvent(0)\n"
                      "playing = v:isPlaying()\n"
                      "v:setKeepAspectRatioEnabled(true):setUserInputEnabled(false):setStyle(2)\n"
                      "v:setAlphaMode(1):seekTo(2.5):stop():setFileName('clip.mp4')\n"
                      "file, url = v:getFileName(), v:getURL()\n"
                      "aspect, input, looping = v:isKeepAspectRatioEnabled(), v:isUserInputEnabled(), v:isLooping()\n"
                      "v:setFileName('../clip.mp4')\n"
                      "refused = v:getURL()\n"
                      "made = cc.VideoPlayer:new()\n"
                      "isSprite = made.setQuonBlendMode ~= nil and made.play ~= nil\n"),
              0);
    // True only if setURL, setLooping and play each hand back the object they were called on.
    EXPECT_TRUE(lua.globalBoolean("chained"));
    EXPECT_FALSE(lua.globalBoolean("full"));
    EXPECT_TRUE(lua.globalBoolean("playing"));
    EXPECT_EQ(lua.globalString("file"), clip);
    EXPECT_EQ(lua.globalString("url"), clip);
    EXPECT_TRUE(lua.globalBoolean("aspect"));
    EXPECT_FALSE(lua.globalBoolean("input"));
    EXPECT_TRUE(lua.globalBoolean("looping"));
    // A path with ".." is refused although the same file was accepted by its plain name. The
    // source becomes empty; the earlier clip is not kept.
    EXPECT_EQ(lua.globalString("refused"), "");
    EXPECT_TRUE(lua.globalBoolean("isSprite"));
    // The style is read from the C++ object, which is taken from the top of the Lua stack and
    // popped afterwards to keep the stack balanced.
    lua_getglobal(lua.state(), "v");
    EXPECT_EQ(cocos2d::lua::toObject<VideoPlayer>(lua.state(), -1)->getStyle(), 2);
    lua_pop(lua.state(), 1);
    // Full screen, aspect ratio, user input and style leave no entry, so the sprite keeps them to
    // itself. The second "setListener" comes from the sprite made with new(), and there is no
    // "release" because both sprites are still held by globals.
    const CallRecord& calls = factory.calls();
    const CallRecord expected = {"setListener", "setURL https://example.org/a.mp4", "setLooping 1", "play",
                                 "setAlphaMode 1", "seekTo 2.5", "stop", "setFileName " + clip, "setFileName ",
                                 "setListener"};
    EXPECT_EQ(calls, expected);
}

// Registration adds classes to an engine that already has cc.Sprite, and links cc.VideoPlayer to
// it through its metatable.
TEST(VideoPlayerModuleTest, TheModulesComeInAfterTheEngineClassesAndEngineObjectsGetTheirClass) {
    lumotest::InstalledLuaEngine lua;
    ASSERT_EQ(lua.run("before = cc.VideoPlayer == nil and cc.BillBoard == nil and cc.Sprite ~= nil\n"), 0);
    EXPECT_TRUE(lua.globalBoolean("before"));
    lua_module_register(lua.state());
    ASSERT_EQ(lua.run("after = cc.VideoPlayer ~= nil and cc.BillBoard ~= nil\n"
                      "base = getmetatable(cc.VideoPlayer) == cc.Sprite\n"),
              0);
    EXPECT_TRUE(lua.globalBoolean("after"));
    EXPECT_TRUE(lua.globalBoolean("base"));

    auto* video = new VideoPlayer();
    video->autorelease();
    // Pushed under the name of the base class, yet the script finds isPlaying: the class is chosen
    // by the object's real type and not by the name passed in.
    object_to_luaval(lua.state(), "cc.Sprite", video);
    // Pops the pushed value off the stack and makes it reachable for the script.
    lua_setglobal(lua.state(), "pushed");
    ASSERT_EQ(lua.run("pushedIsVideo = pushed.isPlaying ~= nil\n"), 0);
    EXPECT_TRUE(lua.globalBoolean("pushedIsVideo"));
}

// The local v is out of scope after the do block, so the scene's child list is all that can keep
// the sprite.
TEST_F(VideoPlayerLuaTest, AVideoSpriteHeldByASceneSurvivesTheCollector) {
    ASSERT_EQ(lua.run("scene = cc.Scene:create()\n"
                      "do local v = cc.VideoPlayer:create(); v:setURL('a.mp4'); scene:addChild(v) end\n"),
              0);
    // Drops the references that creation left in the pool; otherwise they would keep the sprite
    // alive and hide a failure.
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
    // Two passes, since Lua runs the finalizer of a userdata in one collection and frees its
    // memory in a later one.
    lua_gc(lua.state(), LUA_GCCOLLECT, 0);
    lua_gc(lua.state(), LUA_GCCOLLECT, 0);
    ASSERT_EQ(lua.run("count = scene:getChildrenCount()\n"), 0);
    EXPECT_EQ(lua.globalNumber("count"), 1);
    // Neither "release" nor "deleted" was recorded, so the player is alive as well.
    EXPECT_EQ(factory.calls(), (CallRecord{"setListener", "setURL a.mp4"}));
}

// A Lua call that must raise an error, and the text the error has to end with. The call may use v,
// a new video sprite.
struct ErrorCase {
    const char* name;
    const char* call;
    const char* message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.call; }

class VideoPlayerLuaErrorTest : public VideoPlayerLuaTest, public ::testing::WithParamInterface<ErrorCase> {};

// The lengths are compared first because text.size() - end.size() would wrap around for a shorter
// text. For "abc" and "bc" the comparison starts at 1 and covers 2 characters.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_P(VideoPlayerLuaErrorTest, RaisesTheEnginesMessage) {
    const ErrorCase& c = GetParam();
    // pcall catches the error, so the script itself succeeds with 0 and leaves false and the error
    // text in the globals.
    ASSERT_EQ(lua.run(std::string("v = cc.VideoPlayer:create()\nok, message = pcall(function() ") + c.call + " end)"),
              0);
    EXPECT_FALSE(lua.globalBoolean("ok"));
    // Only the end is compared, as Lua may put the position in the script in front of the message.
    EXPECT_TRUE(endsWith(lua.globalString("message"), c.message)) << lua.globalString("message");
}

// The blanks and line breaks at the end of the messages are part of the comparison and differ
// between functions. Booleans are strict: the number 1 is not accepted for one.
// cc.Sprite:createWithTextureID answers a wrong type with the argument count message too, hence
// "3, was expecting 3", whereas cc.BillBoard reports invalid arguments.
INSTANTIATE_TEST_SUITE_P(
    Calls, VideoPlayerLuaErrorTest,
    ::testing::Values(
        ErrorCase{"InitPlayerWithTwoNumbers", "v:initPlayer(1, 2)",
                  "cc.VideoPlayer:initPlayer has wrong number of arguments: 2, was expecting 3 \n"},
        ErrorCase{"InitPlayerWithAWidthOfZero", "v:initPlayer(1, 0, 4)",
                  "invalid arguments in function 'lua_cocos2dx_video_VideoPlayer_initPlayer'"},
        ErrorCase{"PlayWithAnArgument", "v:play(1)",
                  "cc.VideoPlayer:play has wrong number of arguments: 1, was expecting 0 \n"},
        ErrorCase{"LoopingNotABoolean", "v:setLooping(1)",
                  "invalid arguments in function 'lua_cocos2dx_video_VideoPlayer_setLooping'"},
        ErrorCase{"SeekToNotANumber", "v:seekTo('soon')",
                  "invalid arguments in function 'lua_cocos2dx_video_VideoPlayer_seekTo'"},
        ErrorCase{"FileNameNotAString", "v:setFileName({})",
                  "invalid arguments in function 'lua_cocos2dx_video_VideoPlayer_setFileName'"},
        ErrorCase{"AlphaModeNotANumber", "v:setAlphaMode('x')",
                  "invalid arguments in function 'lua_cocos2dx_video_VideoPlayer_setAlphaMode'"},
        ErrorCase{"URLNotAString", "v:setURL({})",
                  "invalid arguments in function 'lua_cocos2dx_video_VideoPlayer_setURL'"},
        ErrorCase{"StyleNotANumber", "v:setStyle('x')",
                  "invalid arguments in function 'lua_cocos2dx_video_VideoPlayer_setStyle'"},
        ErrorCase{"PlayEventNotANumber", "v:onPlayEvent('x')",
                  "invalid arguments in function 'lua_cocos2dx_video_VideoPlayer_onPlayEvent'"},
        ErrorCase{"UserInputNotABoolean", "v:setUserInputEnabled(1)",
                  "invalid arguments in function 'lua_cocos2dx_video_VideoPlayer_setUserInputEnabled'"},
        ErrorCase{"KeepAspectRatioNotABoolean", "v:setKeepAspectRatioEnabled(1)",
                  "invalid arguments in function 'lua_cocos2dx_video_VideoPlayer_setKeepAspectRatioEnabled'"},
        ErrorCase{"FullScreenNotABoolean", "v:setFullScreenEnabled(1)",
                  "invalid arguments in function 'lua_cocos2dx_video_VideoPlayer_setFullScreenEnabled'"},
        ErrorCase{"NewWithAnArgument", "cc.VideoPlayer:new(1)",
                  "cc.VideoPlayer:VideoPlayer has wrong number of arguments: 1, was expecting 0 \n"},
        ErrorCase{"CreateWithAnArgument", "cc.VideoPlayer:create(1)",
                  "cc.VideoPlayer:create has wrong number of arguments: 1, was expecting 0\n "},
        ErrorCase{"SpriteFromTextureIDWithTwoArguments", "cc.Sprite:createWithTextureID(1, 2)",
                  "cc.Sprite:createWithTextureID has wrong number of arguments: 2, was expecting 3"},
        ErrorCase{"SpriteFromTextureIDNotANumber", "cc.Sprite:createWithTextureID(1, 'wide', 2)",
                  "cc.Sprite:createWithTextureID has wrong number of arguments: 3, was expecting 3"},
        ErrorCase{"BillBoardFromTextureIDWithFourArguments", "cc.BillBoard:createWithTextureID(1, 2, 3, 4)",
                  "cc.BillBoard:createWithTextureID has wrong number of arguments: 4, was expecting 3\n "},
        ErrorCase{"BillBoardFromTextureIDNotANumber", "cc.BillBoard:createWithTextureID(1, {}, 2)",
                  "invalid arguments in function 'lua_cocos2dx_3d_BillBoard_createWithTextureID'"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
