#include "EffectsPendant.h"

#include <sys/stat.h>

#include "SdkMappings.h"
#include "core/ILumoEngine.h"
#include "core/LumoService.h"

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
            reportIfUnreadable(path);
            target->setPendant(path.c_str());
        }
        std::lock_guard<std::mutex> lock(mMutex);
        if (version == mPathVersion) return;
    }
}

void EffectsPendant::reportIfUnreadable(const std::string& path) const {
    struct stat info;
    std::string why;
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        why = "no such directory";
    } else {
        // Read as the engine's pendant controller reads it: through the service's file reader.
        lumo::IFileIO* reader = lumo::getService()->getFileIO();
        if (!reader || !reader->isFileExist((path + "/filter.config").c_str())) why = "no filter.config in it";
    }
    if (!why.empty() && mReporter) mReporter(quon::kSdkErrorFileRead, "sticker " + path + " cannot be read: " + why);
}
