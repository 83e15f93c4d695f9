/*
 * Implements the counting and the pool that takes over references to be dropped later.
 */
#include "cocos/base/Ref.h"

#include <algorithm>
#include <cassert>

namespace cocos2d {

Ref::Ref() = default;
Ref::~Ref() = default;

void Ref::retain() { ++_referenceCount; }

// The object deletes itself at zero, so it must come from new, and the caller may not use it after
// giving up its reference.
void Ref::release() {
    assert(_referenceCount > 0);
    if (--_referenceCount == 0) delete this;
}

// Adds no reference: the pool will release the caller's. Calling it twice queues two releases.
Ref* Ref::autorelease() {
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

void AutoreleasePool::addObject(Ref* object) { _managedObjects.push_back(object); }

void AutoreleasePool::clear() {
    // Releasing may autorelease further objects (a destructor that makes something): those wait
    // for the next clear.
    std::vector<Ref*> releasing;
    releasing.swap(_managedObjects);
    for (Ref* object : releasing) object->release();
}

bool AutoreleasePool::contains(Ref* object) const {
    return std::find(_managedObjects.begin(), _managedObjects.end(), object) != _managedObjects.end();
}

PoolManager* PoolManager::getInstance() {
    static PoolManager instance;
    return &instance;
}

}  // namespace cocos2d
