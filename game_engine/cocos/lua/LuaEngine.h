// The script engine of Lua: one Lua stack, made with the engine. Process-wide: getInstance makes
// it on first use; installed as the script-engine manager's engine it is deleted by the manager
// (the director's purge), and the next getInstance starts a fresh Lua state.
#pragma once

#include "cocos/base/ScriptSupport.h"

namespace cocos2d {

class LuaStack;

class LuaEngine : public ScriptEngineProtocol {
public:
    // Null only when no Lua state can be made.
    static LuaEngine* getInstance();
    ~LuaEngine() override;

    LuaStack* getLuaStack() const { return _stack; }
    ccScriptType getScriptType() override { return kScriptTypeLua; }

    int executeString(const char* codes) override;
    int executeScriptFile(const char* filename) override;
    int executeGlobalFunction(const char* functionName) override;
    void removeScriptHandler(int handler) override;
    int executeSchedule(int handler, float dt) override;

    // The sticker script's hooks: each calls its global function when the script defines one
    // ("__onPendantStart" with the registry value of `ref`, the engine table; "__onPendantStop",
    // after which the stack is emptied; "__onDestroy") and does nothing otherwise.
    void onPendantStart(int ref);
    void onPendantStop();
    void onDestroy();

private:
    LuaEngine() = default;
    // Pushes the global function `name` and returns true, or leaves the stack as it was.
    bool pushGlobalFunction(const char* name);

    LuaStack* _stack = nullptr;
};

}  // namespace cocos2d
