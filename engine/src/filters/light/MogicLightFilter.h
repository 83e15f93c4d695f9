// Overlays moving coloured light streaks on the first face: the frame is copied to the output,
// then the face mesh is drawn over it with the streaks added, fading out towards the face outline.
// The streaks follow the wall clock (currentTimeMs), not the frame count.
// Reads:     face landmarks (data key 10001) when present; without a face the frame is copied.
// Publishes: nothing.
// Order 1000; declares no dependency: it lights a face only while a face mesh filter publishes one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/face/model/FaceTypes.h"
#include "filters/Filter.h"

class MogicLightProgram;
class TextureMeshProgram;

namespace lumo {
namespace filter {

class MogicLightFilter : public Filter {
public:
    MogicLightFilter(const std::shared_ptr<LumoContext>& context, FilterType type);
    ~MogicLightFilter() override;

protected:
    void onInit(FilterInitParams* params) override;
    std::shared_ptr<LumoTexture> onRender(RenderParams* params) override;
    void onDestroy() override;

private:
    std::unique_ptr<MogicLightProgram> mLightProgram;
    std::unique_ptr<TextureMeshProgram> mCopyProgram;
    // 1.0 for every mesh point, 0.0 on the face outline so the streaks fade out towards it.
    float mVertexAlphas[kFaceMeshPointCount] = {};
    std::vector<uint32_t> mTriangles;
    float mVertices[kFaceMeshPointCount][3] = {};
    float mTexCoords[kFaceMeshPointCount][2] = {};
};

}  // namespace filter
}  // namespace lumo
