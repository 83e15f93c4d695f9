/*
 * Looks an engine up by key and, on a miss, loads an MNNInterpreter, which enters the map only
 * after its init succeeds.
 */
#include "ai/mnn/AIEngineCache.h"

#include "ai/mnn/MNNInterpreter.h"
#include "core/Log.h"
#include "util/AIUtil.h"

namespace lumo {

AIEngineCache::~AIEngineCache() {
    LUMO_LOGI(LogTag_AI, "AIEngine release cache");
    // Drops only the cache's references; an engine that a caller still holds lives on until that
    // caller lets go.
    mEngines.clear();
}

std::shared_ptr<AIEngine> AIEngineCache::makeEngine(LumoContext* context, int key, AISetting* setting) {
    auto found = mEngines.find(key);
    if (found != mEngines.end()) {
        LUMO_LOGI(LogTag_AI, "AIEngine use cache, key=%d", key);
        return found->second;
    }
    // The setting is first read here, so it may be null on a hit.
    if (!setting || setting->getEngineType() != AIEngineType_MNN) {
        LUMO_LOGE(LogTag_AI, "AIEngine no combine aiegine!!!");
        return nullptr;
    }
    auto engine = std::make_shared<MNNInterpreter>();
    if (!engine->init(context, setting)) {
        LUMO_LOGE(LogTag_AI, "AIEngine init fail!!!, key=%d", key);
        return nullptr;
    }
    LUMO_LOGI(LogTag_AI, "AIEngine create new ins, key=%d", key);
    mEngines[key] = engine;
    return engine;
}

}  // namespace lumo
