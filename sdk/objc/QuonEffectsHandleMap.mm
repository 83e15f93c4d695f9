#import "QuonEffectsHandleMap.h"

#import <Foundation/Foundation.h>

#include <mutex>
#include <unordered_map>

namespace quon {

namespace {

struct HandleMap {
    HandleMap() { objects.max_load_factor(1.0f); }
    std::mutex mutex;
    std::unordered_map<void*, id> objects;  // strong references
};

// Never destroyed: render threads may still report while the process exits, and the objects it
// holds go with the process.
HandleMap& handleMap() {
    static HandleMap* map = new HandleMap;
    return *map;
}

}  // namespace

void storeEffectsObject(void* handle, QuonEffects* effects) {
    HandleMap& map = handleMap();
    id replaced = nil;
    {
        std::lock_guard<std::mutex> lock(map.mutex);
        id& slot = map.objects[handle];
        replaced = slot;
        slot = [(id)effects retain];
    }
    [replaced release];
}

void removeEffectsObject(void* handle) {
    HandleMap& map = handleMap();
    id removed = nil;
    {
        std::lock_guard<std::mutex> lock(map.mutex);
        auto it = map.objects.find(handle);
        if (it == map.objects.end()) return;
        removed = it->second;
        map.objects.erase(it);
    }
    // Outside the lock: the release may be the object's last.
    [removed release];
}

QuonEffects* retainedEffectsObject(void* handle) {
    HandleMap& map = handleMap();
    std::lock_guard<std::mutex> lock(map.mutex);
    auto it = map.objects.find(handle);
    return it == map.objects.end() ? nil : [it->second retain];
}

}  // namespace quon
