// Stickers (type 1015): hands the host's sticker directory to the engine's pendant controller; an
// empty path takes the sticker off. A path set while there is no environment is kept and applied
// when the engine is ready.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "EffectsFeature.h"

class EffectsPendant : public EffectsFeature {
public:
    explicit EffectsPendant(std::weak_ptr<lumo::ILumoEngine> engine) : EffectsFeature(std::move(engine)) {}
    void onEngineReady() override;
    void onEngineDestroyed() override;

    void setPendant(const std::string& path);

private:
    // Hands the stored path to the engine, again while calls on other threads changed it meanwhile,
    // so the engine ends with the path set last.
    void apply();

    // Under mMutex.
    std::string mPath;
    uint64_t mPathVersion = 0;
};
