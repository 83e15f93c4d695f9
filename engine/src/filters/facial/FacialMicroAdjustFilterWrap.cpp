#include "filters/facial/FacialMicroAdjustFilterWrap.h"

#include "core/FilterManager.h"
#include "core/LumoContext.h"
#include "filters/facial/FacialMicroAdjustFilter.h"

namespace lumo {
namespace filter {

void FacialMicroAdjustFilterWrap::onInit(FilterInitParams* /*params*/) {
    std::shared_ptr<FilterManager> manager = mContext ? mContext->getFilterManager() : nullptr;
    mWarp = std::dynamic_pointer_cast<FacialMicroAdjustFilter>(
        manager ? manager->findByType(FilterType_FacialMicroAdjust) : nullptr);
}

// The warp filter's part state belongs to the render thread, where it draws; a handle calls
// these on its caller's thread.
template <typename Apply>
void FacialMicroAdjustFilterWrap::forward(Apply apply) {
    if (mWarp.expired() || !mContext) return;
    std::weak_ptr<FacialMicroAdjustFilter> warp = mWarp;
    mContext->runOnThread([warp, apply] {
        if (auto filter = warp.lock()) apply(*filter);
    });
}

void FacialMicroAdjustFilterWrap::setEnable(bool enable) {
    mEnabled.store(enable);
    const FacialIndex index = mIndex;
    // An intensity set while the part was off reaches the warp now, or the host's last value
    // would be lost.
    const bool resend = enable && mIntensitySet.load();
    const int intensity = mIntensity.load();
    forward([index, enable, resend, intensity](FacialMicroAdjustFilter& warp) {
        warp.setEffectEnable(index, enable);
        if (resend) warp.setEffectIntensity(index, intensity);
    });
}

void FacialMicroAdjustFilterWrap::setIntensity(int intensity) {
    mIntensity.store(intensity);
    mIntensitySet.store(true);
    if (!mEnabled.load()) return;
    const FacialIndex index = mIndex;
    forward([index, intensity](FacialMicroAdjustFilter& warp) { warp.setEffectIntensity(index, intensity); });
}

}  // namespace filter
}  // namespace lumo
