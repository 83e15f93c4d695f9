// Base of the per-effect controllers of an instance: keeps the effect's settings while there is
// no engine and creates, tunes and drops the effect's filters as the engine comes and goes.
#pragma once

namespace lumo {
class ILumoEngine;
}

class EffectsFeature {
public:
    explicit EffectsFeature(lumo::ILumoEngine* engine) : mEngine(engine) {}
    virtual ~EffectsFeature() = default;
    virtual void onEngineReady() = 0;
    virtual void onEngineDestroyed() = 0;

protected:
    lumo::ILumoEngine* mEngine;
};
