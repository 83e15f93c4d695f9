// Computes the person mask of every frame with the portrait segmentation model.
// Reads:     the frame's origin (the converted camera frame of this call), drawn at the model's
//            input size, turned a quarter when the model's orientation is not the frame's.
// Publishes: the person mask (data key 10005), a texture at half or a quarter of the inner size
//            holding the mask value in all four channels, stamped with the frame. It is the mask
//            of the frame the chain draws (the previous call's origin, as the convert filter hands
//            it on), smoothed with the mask published before it, unless that is more than 66 ms
//            older, and the newest frame's (MaskMixinProgram).
// Draws nothing into the frame: its output is its input. Order 1000; brings the segmentation
// composite (4001) in as its dependency.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/segment/FloatMaskTexture.h"
#include "filters/Filter.h"
#include "texture/GLTexturePool.h"
#include "util/Matrix4.h"

class MaskMixinProgram;

namespace lumo {

class SegmentEngine;

namespace filter {

class SegmentFilter : public Filter {
public:
    SegmentFilter(const std::shared_ptr<LumoContext>& context, FilterType type);
    ~SegmentFilter() override;

    FilterType getDependentFilterType() override { return FilterType_SegmentComposite; }

    // Uploads the model output, turns it back to the frame's orientation when `turned`, smooths
    // it with the history and returns the smoothed mask (empty when no texture could be had).
    std::shared_ptr<LumoTexture> postProcessSegment(bool turned);

protected:
    void onCreate(FilterInitData* initData) override;
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override;
    void onDestroy() override;

private:
    bool createEngine();
    void releaseTextures();

    std::unique_ptr<SegmentEngine> segmentEngine;
    std::unique_ptr<MaskMixinProgram> mixProgram;
    std::vector<float> maskBuffer;  // outW x outH x outC model output
    std::vector<uint8_t> pixels;    // inW x inH RGBA read back
    int outW = 0, outH = 0, outC = 0;
    int inW = 0, inH = 0, inC = 0;
    LumoTexture inputTarget;  // inW x inH: the model input is drawn here
    LumoTexture rawMask;      // outW x outH float: the model output
    FloatMaskFormat maskFormat{0, 0};
    TextureSizeClass sizeClass = TextureSizeClass_Half;
    std::shared_ptr<LumoTexture> pre, curr, next;  // a raw mask carries the frame it was made in
    int64_t frameSeq = 0;                          // the frame being rendered
    bool analysesDrawnFrame = false;               // no origin: the input is analysed and drawn
    Matrix4 toModel;
    Matrix4 fromModel;
};

}  // namespace filter
}  // namespace lumo
