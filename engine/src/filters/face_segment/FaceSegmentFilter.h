// Cuts each of the first two faces out of the frame into a square RGBA texture of its own
// (side = half the frame's shorter side): the face turned upright by its roll and scaled so that
// its longer side spans the square, on a transparent background. A face touching the frame's
// border, and a face that is not there, leave their texture's last picture. The frame itself
// passes unchanged.
// Reads:     face landmarks (data key 10001).
// Publishes: the two face textures (data key 10007, lumo::FaceSegmentResult), once at init.
// Order 1000; declares no dependency (the faces come from the face mesh filter 2086 when it runs).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/face/model/FaceTypes.h"
#include "filters/Filter.h"
#include "filters/face_segment/FaceSegmentResult.h"

class TextureMeshProgram;

class FaceSegmentFilter : public lumo::filter::Filter {
public:
    FaceSegmentFilter(const std::shared_ptr<lumo::LumoContext>& context, lumo::FilterType type);
    ~FaceSegmentFilter() override;

protected:
    void onInit(lumo::FilterInitParams* params) override;
    std::shared_ptr<lumo::LumoTexture> onRender(lumo::filter::RenderParams* params) override;
    void onDestroy() override;

private:
    // The face's mesh in its square (positions) and in the frame of width x height (texture
    // coordinates); false when the face reaches outside the frame.
    bool fitFacePoints(int width, int height, const lumo::FaceLandmark& face);

    float mTexCoords[lumo::kFaceMeshPointCount][2] = {};
    float mPositions[lumo::kFaceMeshPointCount][2] = {};
    lumo::LumoTexture mFaceTextures[lumo::FaceSegmentResult::kTextureCount];
    std::unique_ptr<TextureMeshProgram> mMeshProgram;
    std::vector<uint32_t> mTriangles;
    int mSide = 0;
    std::shared_ptr<lumo::FaceSegmentResult> mResult;
};
