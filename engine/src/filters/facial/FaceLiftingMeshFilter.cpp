/*
 * Holds the render step shared by the mesh-based slimming filters. It copies the input frame to
 * the output, then fills the draw parameters from the landmark coordinates and lets the subclass's
 * drawMesh() draw over that copy.
 */
#include "filters/facial/FaceLiftingMeshFilter.h"

#include <GLES3/gl3.h>

#include <cstdint>

#include "ai/face/FaceMeshTopology.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "filters/facial/FaceTurnFactor.h"
#include "glprograms/base/FullDrawProgram.h"

namespace lumo {
namespace filter {

std::shared_ptr<LumoTexture> FaceLiftingMeshFilter::onRender(RenderParams* params) {
    // Intensity counts in hundredths: 50 with a strength of 0.5 and a turn factor of 1 gives 0.25.
    const float scale = faceTurnFactor(*mContext) * static_cast<float>(getIntensity()) * mStrength / 100.0f;
    auto coordinates =
        std::dynamic_pointer_cast<LandmarkCoordinates>(mContext->getOutputData(OutputDataKey_LandmarkCoordinates));
    glDisable(GL_BLEND);
    if (mFullDrawProgram) {
        // Drawn before the checks below, so that the early returns, and the area outside the mesh,
        // show the unchanged picture.
        FullDrawProgram::drawTextureId(mFullDrawProgram.get(), params->input->id, params->output->width,
                                       params->output->height, true);
    }
    // Null when nothing is published under the key or the item has another type.
    if (!coordinates) {
        LUMO_LOGE(LogTag_Render, "FaceLiftingFilter need FaceMeshFilter run before.");
        mContext->reportError(EngineError_FaceMeshMissing, FilterType_FaceLifting);
        return params->output;
    }
    if (scale == 0.0f) return params->output;

    LumoTexture input;
    input.copyTextureInfo(*params->input);
    DrawParams draw;
    draw.vertexCount = coordinates->count;
    // These pointers reach into the landmark item, which `coordinates` keeps alive until the draw
    // is done.
    draw.vertices = &coordinates->vertices[0][0];
    draw.vertexSize = 2;
    draw.texCoords = &coordinates->texCoords[0][0];
    draw.texCoordSize = 2;
    draw.textures = &input;
    draw.textureCount = 1;
    draw.useIndices = true;
    // The list's indices are never negative, so they read the same as unsigned ints.
    draw.indices = reinterpret_cast<const uint32_t*>(getExtendedMeshTriangles());
    draw.indexCount = getExtendedMeshIndexCount();
    draw.viewport = LumoRectangle(0, 0, input.width, input.height);
    drawMesh(scale, *coordinates, &draw);
    return params->output;
}

}  // namespace filter
}  // namespace lumo
