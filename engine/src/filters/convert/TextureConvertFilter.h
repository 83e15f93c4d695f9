// Copies the caller's texture into a pooled RGBA texture, with optional flips.
// Reads:     the caller's frame (params.input), through a sampler of its own (linear, clamped), so
//            the caller's texture parameters neither matter nor change.
// Publishes: params.origin, the frame converted in this call. From the second frame on, the chain
//            receives the frame converted in the previous call, so analysis run on the origin
//            matches the image the effects draw one frame later.
// Order 0 (first); made by the engine as an internal filter.
#pragma once

#include <memory>

#include "filters/Filter.h"
#include "gl/SamplerObject.h"
#include "glprograms/convert/TextureConvertProgram.h"

namespace lumo {

class ITextureConvertFilterRef : public IFilterRef {
public:
    virtual void setFlip(bool flipX, bool flipY) = 0;
};

namespace filter {

class TextureConvertFilter : public Filter {
public:
    class FilterRefImpl : public FilterRefImplBase<ITextureConvertFilterRef, TextureConvertFilter> {
    public:
        using FilterRefImplBase::FilterRefImplBase;
        // Takes effect from the next frame; a handle whose filter is gone does nothing.
        void setFlip(bool flipX, bool flipY) override {
            post([flipX, flipY](TextureConvertFilter& filter) { filter.setFlip(flipX, flipY); });
        }
    };

    TextureConvertFilter(const std::shared_ptr<LumoContext>& context, FilterType type) : Filter(context, type) {}

    void setEnable(bool) override { Filter::setEnable(true); }
    int getOrder() override { return 0; }
    IFilterRef* newFilterRef(const std::shared_ptr<LumoContext>& context, const std::shared_ptr<Filter>& self) override;

    void setColorFormat(int format);
    int getColorFormat() const { return mColorFormat; }
    void setFlip(bool flipX, bool flipY) {
        mFlipX = flipX;
        mFlipY = flipY;
    }

protected:
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override;
    void onDestroy() override;

private:
    int mColorFormat = 0;
    bool mFlipX = false;
    bool mFlipY = false;
    std::unique_ptr<TextureConvertProgram> mConvertProgram;
    std::unique_ptr<SamplerObject> mSampler;
    std::shared_ptr<LumoTexture> mKept;
};

// The matrix of a flip, or null for none (the program's default mirror matrix).
const float* flipMatrix(bool flipX, bool flipY);

// Reports an unsupported colour format for both conversion filters.
bool acceptColorFormat(const std::shared_ptr<LumoContext>& context, int format);

}  // namespace filter
}  // namespace lumo
