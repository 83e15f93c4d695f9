// Reference counting of engine objects. An object starts with one reference owned by whoever made
// it; autorelease hands that reference to the current pool, which drops it at the end of the
// frame (Director::mainLoop). Single-threaded, like the whole engine: everything runs on the
// sticker renderer's thread.
#pragma once

#include <vector>

namespace cocos2d {

class Ref {
public:
    void retain();
    void release();
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount; }

    virtual ~Ref();

protected:
    Ref();

private:
    unsigned int _referenceCount = 1;
};

class AutoreleasePool {
public:
    void addObject(Ref* object);
    // Releases every object added since the last clear, once per addObject.
    void clear();
    bool contains(Ref* object) const;

private:
    std::vector<Ref*> _managedObjects;
};

class PoolManager {
public:
    static PoolManager* getInstance();
    AutoreleasePool* getCurrentPool() { return &_pool; }

private:
    AutoreleasePool _pool;
};

// Retains the new value before releasing the old one, so assigning an object to itself is safe.
template <typename T>
void setRetained(T*& slot, T* value) {
    if (value) value->retain();
    if (slot) slot->release();
    slot = value;
}

}  // namespace cocos2d
