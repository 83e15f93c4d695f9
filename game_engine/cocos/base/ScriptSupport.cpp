/*
 * Owns the single script engine and counts its changes. The count lives outside the manager, so it
 * carries on when the manager is destroyed and recreated.
 */
#include "cocos/base/ScriptSupport.h"

namespace cocos2d {

namespace {
ScriptEngineManager* s_manager = nullptr;
unsigned int s_generation = 1;
}  // namespace

ScriptEngineManager* ScriptEngineManager::getInstance() {
    if (!s_manager) s_manager = new ScriptEngineManager();
    return s_manager;
}

void ScriptEngineManager::destroyInstance() {
    ScriptEngineManager* manager = s_manager;
    s_manager = nullptr;
    delete manager;
}

ScriptEngineManager::~ScriptEngineManager() { removeScriptEngine(); }

// Replacing an engine raises the generation twice, once for removal and once for installation:
// from 2 to 4.
void ScriptEngineManager::setScriptEngine(ScriptEngineProtocol* scriptEngine) {
    if (scriptEngine == _scriptEngine) return;
    removeScriptEngine();
    _scriptEngine = scriptEngine;
    ++s_generation;
}

void ScriptEngineManager::removeScriptEngine() {
    if (!_scriptEngine) return;
    ScriptEngineProtocol* engine = _scriptEngine;
    // Detached and counted before deletion, so handlers released during the engine's destruction
    // are recognised as outdated and not sent to it.
    _scriptEngine = nullptr;
    ++s_generation;
    delete engine;
}

unsigned int ScriptEngineManager::getEngineGeneration() { return s_generation; }

}  // namespace cocos2d
