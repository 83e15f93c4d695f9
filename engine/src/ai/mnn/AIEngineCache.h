// One loaded engine per key for the life of an engine context, so every user of a key in that
// context (the face mesh filter, and the makeup and face film filters with their own face mesh
// interpreters) shares one model and one session. Used on the render thread only: no lock.
#pragma once

#include <map>
#include <memory>

#include "ai/mnn/AIEngine.h"

namespace lumo {

class AIEngineCache {
public:
    AIEngineCache() = default;
    ~AIEngineCache();
    AIEngineCache(const AIEngineCache&) = delete;
    AIEngineCache& operator=(const AIEngineCache&) = delete;

    // The engine already made for `key` whatever `setting` says; otherwise a new engine loaded
    // from `setting` and kept under the key. Empty when the setting does not select engine type 2
    // or the engine cannot be initialised (nothing is kept then, so the next call tries again).
    std::shared_ptr<AIEngine> makeEngine(LumoContext* context, int key, AISetting* setting);

private:
    std::map<int, std::shared_ptr<AIEngine>> mEngines;
};

}  // namespace lumo
