// A makeup part (types 3101 to 3105, one controller each): it follows the environment's life like
// every controller, but the C interface offers nothing that chooses a part's package, so it never
// makes a filter.
#pragma once

#include <memory>

#include "EffectsFeature.h"

class EffectsMakeupPart : public EffectsFeature {
public:
    explicit EffectsMakeupPart(std::weak_ptr<lumo::ILumoEngine> engine) : EffectsFeature(std::move(engine)) {}

    void onEngineReady() override {
        std::lock_guard<std::mutex> lock(mMutex);
        beginEnvironment();
    }
    void onEngineDestroyed() override {
        std::lock_guard<std::mutex> lock(mMutex);
        endEnvironment();
    }
};
