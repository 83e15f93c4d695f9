/*
 * Counts references through the counter in each object's Object base, which starts at 1 for the
 * creator, so a new object needs a release but no retain.
 */
#include "corevideo/CVObjects.h"

namespace corevideo {

Object* objectOf(CFTypeRef reference) { return static_cast<Object*>(const_cast<void*>(reference)); }

}  // namespace corevideo

CFTypeRef CFRetain(CFTypeRef object) {
    if (object) corevideo::objectOf(object)->references.fetch_add(1, std::memory_order_relaxed);
    return object;
}

void CFRelease(CFTypeRef object) {
    if (!object) return;
    corevideo::Object* target = corevideo::objectOf(object);
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    if (target->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete target;
}

CFIndex CFGetRetainCount(CFTypeRef object) {
    return object ? corevideo::objectOf(object)->references.load(std::memory_order_acquire) : 0;
}
