// Base of the per-effect controllers of an instance. A controller keeps what the host asked for
// while there is no engine, creates the effect's filters when the engine is ready, forwards later
// changes to their handles and drops the handles when the engine goes away.
#pragma once

#include <atomic>

namespace lumo {
class ILumoEngine;
}

class EffectsFeature {
public:
    enum State : int { State_Idle = 0, State_Pending = 1, State_Created = 2 };

    virtual ~EffectsFeature() = default;
    virtual void onEngineReady() = 0;
    virtual void onEngineDestroyed() = 0;

    int getState() const { return mState.load(); }

protected:
    std::atomic<int> mState{State_Idle};
};
