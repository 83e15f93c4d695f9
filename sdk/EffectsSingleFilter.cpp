#include "EffectsSingleFilter.h"

#include "DebugLine.h"
#include "filters/FilterRef.h"

void EffectsSingleFilter::onEngineReady() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!beginEnvironment()) return;
    }
    tryCreate();
}

void EffectsSingleFilter::tryCreate() {
    uint64_t environment = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mEnabled) return;
        environment = claimCreation();
    }
    if (!environment) return;
    int result = -1;
    std::shared_ptr<lumo::IFilterRef> created = createFilter(mKind.type, &result);
    if (mKind.createdLine) quon::printDebugLine(mKind.createdLine, result);
    bool kept = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        kept = created && isCurrent(environment);
        if (kept) mHandle = created;
    }
    if (!kept) {
        // Made for an environment that ended meanwhile (a failed creation leaves no handle).
        deleteFilter(created);
        return;
    }
    // A new filter starts enabled: only what it does not know yet is sent.
    onHandle(*created);
    sendIntensity();
}

void EffectsSingleFilter::enable(bool on) { enable(on, nullptr); }

void EffectsSingleFilter::enable(bool on, const std::function<void()>& alongside) {
    bool pending = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (alongside) alongside();
        mEnabled = on;
        pending = state() == State_Pending;
    }
    if (mKind.enableLine) quon::printDebugLine("%s", mKind.enableLine);
    if (pending) tryCreate();
    std::shared_ptr<lumo::IFilterRef> current = handle();
    if (current && !mKind.handleAfterSwitch) onHandle(*current);
    sendEnable();
    if (current && mKind.handleAfterSwitch) onHandle(*current);
}

void EffectsSingleFilter::setIntensity(const int* intensity) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (intensity) {
            mIntensity = *intensity;
        } else {
            mIntensity.reset();
        }
    }
    if (intensity) sendIntensity();
}

void EffectsSingleFilter::sendEnable() {
    std::optional<bool> sent;
    for (;;) {
        std::shared_ptr<lumo::IFilterRef> target;
        bool value = false;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            target = mHandle;
            value = mEnabled;
        }
        if (!target || sent == value) return;
        target->setEnable(value);
        sent = value;
    }
}

void EffectsSingleFilter::sendIntensity() {
    std::optional<int> sent;
    for (;;) {
        std::shared_ptr<lumo::IFilterRef> target;
        std::optional<int> value;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            target = mHandle;
            value = mIntensity;
        }
        if (!target || !value || sent == value) return;
        target->setIntensity(*value);
        sent = value;
    }
}

std::shared_ptr<lumo::IFilterRef> EffectsSingleFilter::handle() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mHandle;
}

bool EffectsSingleFilter::isEnabled() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mEnabled;
}

std::optional<int> EffectsSingleFilter::getIntensity() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mIntensity;
}

void EffectsSingleFilter::onEngineDestroyed() {
    std::shared_ptr<lumo::IFilterRef> dropped;
    std::lock_guard<std::mutex> lock(mMutex);
    endEnvironment();
    // The engine removed the filter in its unInit; only the handle is left to drop.
    dropped = std::move(mHandle);
}
