#include "cocos/lua/LuaEngine.h"

#include "cocos/lua/LuaStack.h"

namespace cocos2d {

namespace {
LuaEngine* s_engine = nullptr;
}

LuaEngine* LuaEngine::getInstance() {
    if (!s_engine) {
        LuaStack* stack = LuaStack::create();
        if (!stack) return nullptr;
        s_engine = new LuaEngine();
        s_engine->_stack = stack;
    }
    return s_engine;
}

LuaEngine::~LuaEngine() {
    delete _stack;
    if (s_engine == this) s_engine = nullptr;
}

int LuaEngine::executeString(const char* codes) { return _stack->executeString(codes); }

int LuaEngine::executeScriptFile(const char* filename) { return _stack->executeScriptFile(filename); }

int LuaEngine::executeGlobalFunction(const char* functionName) {
    return _stack->executeGlobalFunction(functionName);
}

void LuaEngine::removeScriptHandler(int handler) { _stack->removeScriptHandler(handler); }

int LuaEngine::executeSchedule(int handler, float dt) {
    lua_pushnumber(_stack->getLuaState(), dt);
    return _stack->executeFunctionByHandler(handler, 1);
}

bool LuaEngine::pushGlobalFunction(const char* name) {
    lua_State* L = _stack->getLuaState();
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_isfunction(L, -1)) return true;
    lua_pop(L, 1);
    return false;
}

void LuaEngine::onPendantStart(int ref) {
    _stack->enter(ScriptLimits::Entry::Start, [&] {
        if (!pushGlobalFunction("__onPendantStart")) return;
        lua_rawgeti(_stack->getLuaState(), LUA_REGISTRYINDEX, ref);
        _stack->executeFunction(1);
    });
}

void LuaEngine::onPendantStop() {
    _stack->enter(ScriptLimits::Entry::Call, [&] {
        if (!pushGlobalFunction("__onPendantStop")) return;
        _stack->executeFunction(0);
        _stack->clean();
    });
}

void LuaEngine::onDestroy() {
    _stack->enter(ScriptLimits::Entry::Call, [&] {
        if (!pushGlobalFunction("__onDestroy")) return;
        _stack->executeFunction(0);
    });
}

}  // namespace cocos2d
