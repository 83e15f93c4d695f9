// Reshapes the first face in one pass: face slimming, small mouth, long chin, big eyes and narrow
// nose, each a part (`FacialIndex`) with its own intensity and enable flag. However many parts
// are on, the frame is warped once; the face-part filters (3000, 3051, 3052, 3003, 3053) and
// stickers tune this one filter.
// Reads:     face landmarks (data key 10001) and landmark coordinates (10003) of this frame;
//            without them the frame passes through.
// Publishes: nothing.
// Order 1002; depends on the face mesh filter (2086).
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "filters/Filter.h"
#include "filters/facial/FacialIndex.h"

class FacialMicroAdjustProgram;

namespace lumo {

class IFacialMicroAdjustFilterRef : public IFilterRef {
public:
    // Posted to the render thread; the caller waits.
    virtual void setEffectIntensity(FacialIndex index, int value) = 0;
    // The last value set for the part; 0 when never set or when the filter is gone.
    virtual int getEffectIntensity(FacialIndex index) = 0;
    virtual void setEffectEnable(FacialIndex index, bool enable) = 0;
    virtual bool isEffectEnable(FacialIndex index) = 0;
};

namespace filter {

class FacialMicroAdjustFilter : public Filter {
public:
    class FilterRefImpl : public FilterRefImplBase<IFacialMicroAdjustFilterRef, FacialMicroAdjustFilter> {
    public:
        using FilterRefImplBase::FilterRefImplBase;
        void setEffectIntensity(FacialIndex index, int value) override;
        int getEffectIntensity(FacialIndex index) override;
        void setEffectEnable(FacialIndex index, bool enable) override;
        bool isEffectEnable(FacialIndex index) override;
    };

    FacialMicroAdjustFilter(const std::shared_ptr<LumoContext>& context, FilterType type);
    ~FacialMicroAdjustFilter() override;

    int getOrder() override { return 1002; }
    FilterType getDependentFilterType() override { return FilterType_FaceMesh; }
    IFilterRef* newFilterRef(const std::shared_ptr<LumoContext>& context, const std::shared_ptr<Filter>& self) override;

    // On the render thread. Stores the value under any index; parts 0-4 also get their strength
    // (face slimming scaled by the head-turn factor of this moment). Values are not clamped.
    void setEffectIntensity(FacialIndex index, int value);
    // On the render thread; indices outside the parts are ignored.
    void setEffectEnable(FacialIndex index, bool enable);
    // On any thread.
    int getEffectIntensity(FacialIndex index);
    bool isEffectEnable(FacialIndex index);
    float getEffectStrength(FacialIndex index);  // the mapped value the warp uses
    // The head-turn factor of this moment (faceTurnFactor).
    float getFaceTurnFactor();

protected:
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override;
    void onDestroy() override;

private:
    // Guards the stored values and the program's per-part state, which handles read on their
    // callers' threads while the render thread changes them.
    std::mutex mPartsMutex;
    std::map<int, int> effectIntensities;
    std::unique_ptr<FacialMicroAdjustProgram> program;
    float faceBox[4] = {};
};

}  // namespace filter
}  // namespace lumo
