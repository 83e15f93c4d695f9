// One face-shape part behind an ordinary filter handle: face slimming (3000), small mouth (3051),
// long chin (3052), big eyes (3003) or narrow nose (3053). A part filter draws nothing; it
// forwards its enable flag and intensity to the one face-shape warp filter (3050), which renders
// every part in a single pass.
// Reads:     nothing.
// Publishes: nothing.
// Order 1002, never rendered; depends on the face-shape warp filter (3050), which the manager
// creates first.
#pragma once

#include <atomic>
#include <memory>

#include "filters/Filter.h"
#include "filters/facial/FacialIndex.h"

namespace lumo {
namespace filter {

class FacialMicroAdjustFilter;

class FacialMicroAdjustFilterWrap : public Filter {
public:
    using Filter::Filter;

    // Both store the value here and, while the warp filter lives, hand it on on the render
    // thread (the caller waits). An intensity goes on, unclamped (the warp's mapping
    // extrapolates), while this filter is enabled; one set while it was disabled goes on when it
    // is enabled again. Nothing goes on before the first call.
    void setEnable(bool enable) override;
    void setIntensity(int intensity) override;
    int getOrder() override { return 1002; }
    FilterType getDependentFilterType() override { return FilterType_FacialMicroAdjust; }
    bool isNeedRender() override { return false; }

    FacialIndex getFacialIndex() const { return mIndex; }

protected:
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override { return params->input; }

    // Runs apply(warp filter) on the render thread when the warp filter is still alive.
    template <typename Apply>
    void forward(Apply apply);

    FacialIndex mIndex = FacialIndex_FaceLifting;
    std::weak_ptr<FacialMicroAdjustFilter> mWarp;
    std::atomic<bool> mIntensitySet{false};  // the default intensity is not the host's
};

template <FacialIndex Part>
class FacialPartFilter : public FacialMicroAdjustFilterWrap {
public:
    using FacialMicroAdjustFilterWrap::FacialMicroAdjustFilterWrap;

protected:
    void onCreate(FilterInitData* /*initData*/) override { mIndex = Part; }
};

class FaceLiftingFilter : public FacialPartFilter<FacialIndex_FaceLifting> {
public:
    using FacialPartFilter::FacialPartFilter;
};
class SmallMouthFilter : public FacialPartFilter<FacialIndex_Mouth> {
public:
    using FacialPartFilter::FacialPartFilter;
};
class LongChinFilter : public FacialPartFilter<FacialIndex_Chin> {
public:
    using FacialPartFilter::FacialPartFilter;
};
class BigEyeFilter : public FacialPartFilter<FacialIndex_BigEye> {
public:
    using FacialPartFilter::FacialPartFilter;
};
class ThinNoseFilter : public FacialPartFilter<FacialIndex_Nose> {
public:
    using FacialPartFilter::FacialPartFilter;
};

}  // namespace filter
}  // namespace lumo
