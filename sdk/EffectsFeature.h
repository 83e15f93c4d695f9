// Base of the per-effect controllers of an instance. A controller keeps what the host asked for
// while there is no engine, creates the effect's filters when the engine is ready, forwards later
// changes to their handles and drops the handles when the engine goes away.
//
// How a controller reaches the engine: the instance owns the engine and hands each controller a
// weak reference. Call `engine()` for each use and keep the result only for that call, never in a
// field: once the instance is destroyed it is empty and the call does nothing, and a call already
// under way keeps the engine object alive until it returns (a destroyed engine answers as a no-op).
//
// Host threads call a controller concurrently, and so do the host's callbacks on the render
// thread. The controller's state and its filter handles live under `mMutex`; handles are shared
// pointers, copied under the lock and called outside it. Never hold `mMutex` across a call into
// the engine or a handle: those may wait for the render thread, which may be running a host
// callback that calls this controller. A creation runs as claimCreation (under the lock),
// createFilter (outside), isCurrent (under the lock again, else drop the new handle), so no handle
// made for one environment survives into the next.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "filters/FilterType.h"

namespace lumo {
class ILumoEngine;
class IFilterRef;
}  // namespace lumo

class EffectsFeature : public std::enable_shared_from_this<EffectsFeature> {
public:
    enum State : int { State_Idle = 0, State_Pending = 1, State_Created = 2 };

    explicit EffectsFeature(std::weak_ptr<lumo::ILumoEngine> engine) : mEngine(std::move(engine)) {}
    virtual ~EffectsFeature() = default;
    EffectsFeature(const EffectsFeature&) = delete;
    EffectsFeature& operator=(const EffectsFeature&) = delete;

    virtual void onEngineReady() = 0;
    virtual void onEngineDestroyed() = 0;

    int getState() const { return mPublishedState.load(); }

protected:
    // The engine for the call at hand; empty once the instance destroyed it.
    std::shared_ptr<lumo::ILumoEngine> engine() const { return mEngine.lock(); }

    // A new filter of `type` through the engine (with no init data), its handle shared; empty when
    // there is no engine or it made nothing. `result` receives what the engine's createFilter
    // returned. Call without `mMutex`.
    std::shared_ptr<lumo::IFilterRef> createFilter(lumo::FilterType type, int* result = nullptr) const;
    // Asks the engine to let go of a handle's filter (a stale creation, a switched-off effect).
    // Call without `mMutex`.
    void deleteFilter(const std::shared_ptr<lumo::IFilterRef>& handle) const;

    // The rest under `mMutex`.
    int state() const { return mState; }
    void setState(int state);
    // Idle to pending (onEngineReady); false in any other state.
    bool beginEnvironment();
    // Back to idle for a new environment (onEngineDestroyed): creations still under way for the
    // old one are dropped when they finish.
    void endEnvironment();
    // Pending to created, for one creation: the environment it belongs to, or 0 when the
    // controller was not pending.
    uint64_t claimCreation();
    // Whether `environment` (from claimCreation) is still the current one.
    bool isCurrent(uint64_t environment) const { return environment == mEnvironment; }

    mutable std::mutex mMutex;

private:
    const std::weak_ptr<lumo::ILumoEngine> mEngine;
    int mState = State_Idle;
    std::atomic<int> mPublishedState{State_Idle};  // read without the lock by getState
    uint64_t mEnvironment = 1;
};
