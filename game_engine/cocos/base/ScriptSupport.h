// The engine's seam to a script language: one process-wide script engine, installed by the
// application at launch and destroyed with the director's purge (so the next launch starts with a
// fresh script state).
#pragma once

namespace cocos2d {

enum ccScriptType { kScriptTypeNone = 0, kScriptTypeLua };

class ScriptEngineProtocol {
public:
    virtual ~ScriptEngineProtocol() = default;
    virtual ccScriptType getScriptType() { return kScriptTypeNone; }

    // Each returns 0 on success.
    virtual int executeString(const char* codes) = 0;
    virtual int executeScriptFile(const char* filename) = 0;
    virtual int executeGlobalFunction(const char* functionName) = 0;

    // Drops the script function a handler id stands for.
    virtual void removeScriptHandler(int handler) = 0;
    // Calls the script function of a scheduler entry with the frame's delta time.
    virtual int executeSchedule(int handler, float dt) = 0;
};

class ScriptEngineManager {
public:
    static ScriptEngineManager* getInstance();
    // Deletes the installed engine; the next getInstance starts without one.
    static void destroyInstance();

    ScriptEngineProtocol* getScriptEngine() { return _scriptEngine; }
    // Takes ownership; the engine installed before is deleted.
    void setScriptEngine(ScriptEngineProtocol* scriptEngine);
    void removeScriptEngine();

    // Changes whenever the installed engine changes, so handler ids of an engine that is gone are
    // never handed to its successor.
    static unsigned int getEngineGeneration();

private:
    ScriptEngineManager() = default;
    ~ScriptEngineManager();
    ScriptEngineProtocol* _scriptEngine = nullptr;
};

}  // namespace cocos2d
