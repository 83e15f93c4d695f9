// Marks the calling thread as running one of the host's callbacks. A host may call the library
// back from there; calls that would wait for the running frame or tear it down (destroy, un-init,
// init, frames) check this and are deferred or refused instead of dead-locking or freeing what the
// frame still uses.
#pragma once

class HostCallbackScope {
public:
    HostCallbackScope();
    ~HostCallbackScope();
    HostCallbackScope(const HostCallbackScope&) = delete;
    HostCallbackScope& operator=(const HostCallbackScope&) = delete;
};

bool isInsideHostCallback();
