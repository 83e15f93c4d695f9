// Stickers (type 1015): hands the host's sticker directory to the engine's pendant controller; an
// empty path takes the sticker off. A path set while there is no environment is kept and applied
// when the engine is ready. A sticker that cannot be read (no such directory, or no
// "filter.config" in it) is reported to the host as it is applied (5000008, the path and the cause
// in the description); it is still handed over, as the engine then shows the common entries only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "EffectsFeature.h"

class EffectsPendant : public EffectsFeature {
public:
    // Takes an SDK error code and its description to the host.
    using ErrorReporter = std::function<void(int code, const std::string& description)>;

    explicit EffectsPendant(std::weak_ptr<lumo::ILumoEngine> engine, ErrorReporter reporter = nullptr)
        : EffectsFeature(std::move(engine)), mReporter(std::move(reporter)) {}
    void onEngineReady() override;
    void onEngineDestroyed() override;

    void setPendant(const std::string& path);

private:
    // Hands the stored path to the engine, again while calls on other threads changed it meanwhile,
    // so the engine ends with the path set last.
    void apply();
    // Reports a sticker that cannot be read.
    void reportIfUnreadable(const std::string& path) const;

    const ErrorReporter mReporter;

    // Under mMutex.
    std::string mPath;
    uint64_t mPathVersion = 0;
};
