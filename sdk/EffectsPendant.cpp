#include "EffectsPendant.h"

#include "core/ILumoEngine.h"

void EffectsPendant::onEngineReady() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!beginEnvironment()) return;
        // No filter of its own to make: ready at once when there is an engine.
        if (!engine() || !claimCreation()) return;
    }
    apply();
}

void EffectsPendant::onEngineDestroyed() {
    // The engine's un-init has removed the sticker already.
    std::lock_guard<std::mutex> lock(mMutex);
    endEnvironment();
}

void EffectsPendant::setPendant(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mPath = path;
        ++mPathVersion;
    }
    apply();
}

void EffectsPendant::apply() {
    for (;;) {
        std::string path;
        uint64_t version = 0;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (state() != State_Created) return;
            path = mPath;
            version = mPathVersion;
        }
        auto target = engine();
        if (!target) return;
        if (path.empty()) {
            target->removePendant();
        } else {
            target->setPendant(path.c_str());
        }
        std::lock_guard<std::mutex> lock(mMutex);
        if (version == mPathVersion) return;
    }
}
