// cc.VideoPlayer (base cc.Sprite), and the script modules the sticker host registers.
#include <typeinfo>

#include "cocos/lua/LuaBindingTemplates.h"
#include "cocos/lua/LuaBindings.h"
#include "game_engine_changes/LuaModuleRegister.h"
#include "game_engine_changes/VideoPlayer.h"

using namespace cocos2d;
using namespace cocos2d::lua;

namespace {

// Counts only what follows the class in a static call; the methods further down subtract 1 for the
// object at index 1 instead.
int staticArgumentCount(lua_State* L) { return lua_gettop(L) - staticArgumentBase(L) + 1; }

// Makes the player without calling init, unlike create. The object starts with one reference,
// which autorelease hands to the pool, so a script that wants to keep the sprite must have
// something retain it.
int VideoPlayer_new(lua_State* L) {
    const int argc = staticArgumentCount(L);
    if (argc != 0)
        return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d \n", "cc.VideoPlayer:VideoPlayer",
                          argc, 0);
    auto* player = new VideoPlayer();
    player->autorelease();
    object_to_luaval(L, "cc.VideoPlayer", player);
    return 1;
}

int VideoPlayer_create(lua_State* L) {
    const int argc = staticArgumentCount(L);
    if (argc != 0)
        return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d\n ",
                          lua_tostring(L, lua_upvalueindex(1)), argc, 0);
    auto* player = new VideoPlayer();
    if (!player->init()) {
        // Autorelease has not been called yet, so this drops the only reference of the failed
        // object at once. Calling autorelease before init would let the pool release it a second
        // time.
        player->release();
        lua_pushnil(L);
        return 1;
    }
    player->autorelease();
    object_to_luaval(L, "cc.VideoPlayer", player);
    return 1;
}

// Serves the getters that return text. The method is a template argument, so each table entry
// becomes its own C function.
template <std::string (VideoPlayer::*Method)() const>
int sourceGetter(lua_State* L) {
    VideoPlayer* self = checkSelf<VideoPlayer>(L);
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return wrongArgumentCount(L, argc, 0);
    // The returned string is a temporary that lives until the end of this statement; that is
    // enough, because Lua copies the characters. The copy stops at the first zero byte.
    lua_pushstring(L, (self->*Method)().c_str());
    return 1;
}

// Runs a method without arguments and gives the script the object back, so calls can be chained.
// The method's own result is dropped: a play that returns false looks the same to the script as
// one that returns true.
template <typename R, R (VideoPlayer::*Method)()>
int command(lua_State* L) {
    VideoPlayer* self = checkSelf<VideoPlayer>(L);
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return wrongArgumentCount(L, argc, 0);
    (self->*Method)();
    return returnSelf(L);
}

// initPlayer(mode, width, height): sizes outside 1 .. the largest GL texture side are refused as
// invalid arguments.
int VideoPlayer_initPlayer(lua_State* L) {
    VideoPlayer* self = checkSelf<VideoPlayer>(L);
    const int argc = lua_gettop(L) - 1;
    if (argc != 3) return wrongArgumentCount(L, argc, 3);
    int mode, width, height;
    // The order matters: initPlayer comes last in the chain, so it runs only when all three
    // numbers have been converted and assigned. It makes GL calls, so the script must be running
    // with the GL context current.
    if (!luaval_to_int32(L, 2, &mode) || !luaval_to_int32(L, 3, &width) || !luaval_to_int32(L, 4, &height) ||
        !self->initPlayer(mode, width, height))
        return invalidArguments(L);
    return returnSelf(L);
}

// setFileName(name): a name the script may not reach (see isScriptFilePathAllowed) resolves to
// nothing, as a missing file does.
int VideoPlayer_setFileName(lua_State* L) {
    VideoPlayer* self = checkSelf<VideoPlayer>(L);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return wrongArgumentCount(L, argc, 1);
    std::string name;
    if (!luaval_to_std_string(L, 2, &name)) return invalidArguments(L);
    // A refused name still goes through as an empty one, so the source set before is replaced
    // rather than kept.
    self->setFileName(isScriptFilePathAllowed(name) ? name : std::string());
    return returnSelf(L);
}

}  // namespace

// The table ends with a null pair, which marks its end for the registration. Methods that need
// more than a plain conversion have their own function above; the others use the shared setter and
// getter templates.
int lua_register_cocos2dx_VideoPlayer(lua_State* L) {
    static const luaL_Reg functions[] = {
        {"new", VideoPlayer_new},
        {"create", VideoPlayer_create},
        {"getFileName", sourceGetter<&VideoPlayer::getFileName>},
        {"getURL", sourceGetter<&VideoPlayer::getURL>},
        {"play", command<bool, &VideoPlayer::play>},
        {"stop", command<void, &VideoPlayer::stop>},
        {"initPlayer", VideoPlayer_initPlayer},
        {"setAlphaMode", setter<VideoPlayer, int, &VideoPlayer::setAlphaMode>},
        {"setFileName", VideoPlayer_setFileName},
        {"setURL", setter<VideoPlayer, const std::string&, &VideoPlayer::setURL>},
        {"setStyle", setter<VideoPlayer, int, &VideoPlayer::setStyle>},
        {"seekTo", setter<VideoPlayer, float, &VideoPlayer::seekTo>},
        {"onPlayEvent", setter<VideoPlayer, int, &VideoPlayer::onPlayEvent>},
        {"setLooping", setter<VideoPlayer, bool, &VideoPlayer::setLooping>},
        {"setUserInputEnabled", setter<VideoPlayer, bool, &VideoPlayer::setUserInputEnabled>},
        {"setKeepAspectRatioEnabled", setter<VideoPlayer, bool, &VideoPlayer::setKeepAspectRatioEnabled>},
        {"setFullScreenEnabled", setter<VideoPlayer, bool, &VideoPlayer::setFullScreenEnabled>},
        {"isPlaying", getter<VideoPlayer, bool, &VideoPlayer::isPlaying>},
        {"isLooping", getter<VideoPlayer, bool, &VideoPlayer::isLooping>},
        {"isUserInputEnabled", getter<VideoPlayer, bool, &VideoPlayer::isUserInputEnabled>},
        {"isKeepAspectRatioEnabled", getter<VideoPlayer, bool, &VideoPlayer::isKeepAspectRatioEnabled>},
        {"isFullScreenEnabled", getter<VideoPlayer, bool, &VideoPlayer::isFullScreenEnabled>},
        {nullptr, nullptr},
    };
    registerClass(L, "cc.VideoPlayer", "cc.Sprite", functions, "lua_cocos2dx_video_");
    // The runtime type name depends on the compiler, so it is asked for here; the plain name is
    // registered beside it for the same Lua class.
    registerTypeName(typeid(VideoPlayer).name(), "cc.VideoPlayer");
    registerTypeName("VideoPlayer", "cc.VideoPlayer");
    return 0;
}

// Returns 0 because it leaves no results for Lua on the stack.
int lua_module_register(lua_State* L) {
    lua_register_cocos2dx_VideoPlayer(L);
    register_all_cocos2dx_3d(L);
    return 0;
}
