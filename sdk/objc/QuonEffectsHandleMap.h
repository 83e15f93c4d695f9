// The process-wide map from C handle to QuonEffects object, through which the C callbacks find
// the object of a handle. The map holds a strong reference to each object; one mutex guards every
// access.
#pragma once

@class QuonEffects;

namespace quon {

// Stores `effects` (retained) under `handle`, replacing and releasing any object stored there.
void storeEffectsObject(void* handle, QuonEffects* effects);
// Removes the entry of `handle` and releases its object; nothing for an unknown handle.
void removeEffectsObject(void* handle);
// The object stored under `handle`, retained for the caller (who releases it), or nil.
QuonEffects* retainedEffectsObject(void* handle);

}  // namespace quon
