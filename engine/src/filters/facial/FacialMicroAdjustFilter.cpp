#include "filters/facial/FacialMicroAdjustFilter.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#include "ai/face/FaceMeshTopology.h"
#include "ai/face/FaceResults.h"
#include "ai/face/model/FaceRegionOps.h"
#include "ai/face/model/FaceTypes.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "filters/facial/FaceTurnFactor.h"
#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/facial/FacialMicroAdjustProgram.h"

namespace lumo {
namespace filter {

FacialMicroAdjustFilter::FacialMicroAdjustFilter(const std::shared_ptr<LumoContext>& context, FilterType type)
    : Filter(context, type) {
    for (int part = 0; part < FacialIndex_Total; ++part) effectIntensities[part] = 0;
}

FacialMicroAdjustFilter::~FacialMicroAdjustFilter() = default;

IFilterRef* FacialMicroAdjustFilter::newFilterRef(const std::shared_ptr<LumoContext>& context,
                                                  const std::shared_ptr<Filter>& self) {
    return new FilterRefImpl(context, self);
}

void FacialMicroAdjustFilter::onInit(FilterInitParams* /*params*/) {
    LUMO_LOGI(LogTag_CreateFilter, "FacialMicroAdjustFilter::onInit start");
    auto made = std::make_unique<FacialMicroAdjustProgram>();
    made->init();
    made->setFaceIndexes(getFaceShapeWarpPoints(), getFaceShapeWarpPointCount());
    {
        std::lock_guard<std::mutex> lock(mPartsMutex);
        program = std::move(made);
    }
    LUMO_LOGI(LogTag_CreateFilter, "FacialMicroAdjustFilter::onInit end");
}

void FacialMicroAdjustFilter::onDestroy() {
    // GL objects go here, on the render thread.
    std::lock_guard<std::mutex> lock(mPartsMutex);
    program.reset();
}

float FacialMicroAdjustFilter::getFaceTurnFactor() { return faceTurnFactor(*mContext); }

void FacialMicroAdjustFilter::setEffectIntensity(FacialIndex index, int value) {
    float strength = 0.0f;
    switch (index) {
        case FacialIndex_FaceLifting: {
            const float factor = getFaceTurnFactor();
            strength = mapIntensity(value, 0.0f, 0.075f) * (factor == 0.0f ? 1.0f : factor);
            break;
        }
        case FacialIndex_Mouth: strength = mapIntensity(value, 0.0f, 0.1f); break;
        case FacialIndex_Chin: strength = -mapIntensity(value, 0.0f, 0.2f); break;  // negative: a longer chin
        case FacialIndex_BigEye: strength = mapIntensity(value, 0.0f, 0.2f); break;
        case FacialIndex_Nose: strength = mapIntensity(value, 0.0f, 1.0f); break;
        default: break;
    }
    std::lock_guard<std::mutex> lock(mPartsMutex);
    effectIntensities[index] = value;
    if (program && isFacialPart(index)) program->setIntensity(index, strength);
}

void FacialMicroAdjustFilter::setEffectEnable(FacialIndex index, bool enable) {
    std::lock_guard<std::mutex> lock(mPartsMutex);
    if (program) program->setEnable(index, enable);
}

int FacialMicroAdjustFilter::getEffectIntensity(FacialIndex index) {
    std::lock_guard<std::mutex> lock(mPartsMutex);
    auto it = effectIntensities.find(index);
    return it == effectIntensities.end() ? 0 : it->second;
}

bool FacialMicroAdjustFilter::isEffectEnable(FacialIndex index) {
    std::lock_guard<std::mutex> lock(mPartsMutex);
    return program && program->isEnable(index);
}

float FacialMicroAdjustFilter::getEffectStrength(FacialIndex index) {
    std::lock_guard<std::mutex> lock(mPartsMutex);
    return program ? program->getIntensity(index) : 0.0f;
}

std::shared_ptr<LumoTexture> FacialMicroAdjustFilter::onRender(RenderParams* params) {
    auto coordinates =
        std::dynamic_pointer_cast<LandmarkCoordinates>(mContext->getOutputData(OutputDataKey_LandmarkCoordinates));
    auto landmarks = publishedLandmarks(*mContext);
    if (!coordinates || !landmarks || landmarks->faceCount <= 0 || landmarks->seq != params->seq) return params->input;

    // The face box in texture pixels, whose y counts the frame's rows from the first (the face's
    // y runs the other way): from a third of the region's height before its centre to half after.
    // The region is the one around this frame's mesh: the face's own region is the crop its mesh
    // was read from, which lags a moving face.
    const float height = static_cast<float>(params->input->height);
    const FaceRegion region = face::regionAroundMesh(landmarks->faces[0], params->input->height);
    const float cx = static_cast<float>(region.centerX);
    const float cy = height - static_cast<float>(region.centerY);
    const float w = static_cast<float>(region.width);
    const float h = static_cast<float>(region.height);
    faceBox[0] = cx - w * 0.5f;
    faceBox[1] = cy - h / 3.0f;
    faceBox[2] = cx + w * 0.5f;
    faceBox[3] = cy + h * 0.5f;

    LumoTexture input;
    input.copyTextureInfo(*params->input);
    DrawParams draw;
    draw.textures = &input;
    draw.textureCount = 1;
    draw.viewport = LumoRectangle(0, 0, input.width, input.height);
    // Texture pixels are viewport pixels here. The pass changes nothing outside the face box, so
    // the frame is copied and the pass drawn over the box alone: the rest of the frame costs a
    // plain copy instead of the pass's early exit.
    const int x0 = std::max(0, static_cast<int>(std::floor(faceBox[0])));
    const int y0 = std::max(0, static_cast<int>(std::floor(faceBox[1])));
    const int x1 = std::min(input.width, static_cast<int>(std::ceil(faceBox[2])));
    const int y1 = std::min(input.height, static_cast<int>(std::ceil(faceBox[3])));
    if (mFullDrawProgram) FullDrawProgram::drawTexture(mFullDrawProgram.get(), &input, true);
    if (x1 <= x0 || y1 <= y0) return params->output;
    std::lock_guard<std::mutex> lock(mPartsMutex);
    if (!program) return params->output;
    program->setFaceBox(faceBox);
    program->setFacePoints(&coordinates->texCoords[0][0]);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, x1 - x0, y1 - y0);
    program->draw(&draw);
    glDisable(GL_SCISSOR_TEST);
    return params->output;
}

void FacialMicroAdjustFilter::FilterRefImpl::setEffectIntensity(FacialIndex index, int value) {
    post([index, value](FacialMicroAdjustFilter& filter) { filter.setEffectIntensity(index, value); });
}

int FacialMicroAdjustFilter::FilterRefImpl::getEffectIntensity(FacialIndex index) {
    return read([index](FacialMicroAdjustFilter& filter) { return filter.getEffectIntensity(index); }, 0);
}

void FacialMicroAdjustFilter::FilterRefImpl::setEffectEnable(FacialIndex index, bool enable) {
    post([index, enable](FacialMicroAdjustFilter& filter) { filter.setEffectEnable(index, enable); });
}

bool FacialMicroAdjustFilter::FilterRefImpl::isEffectEnable(FacialIndex index) {
    return read([index](FacialMicroAdjustFilter& filter) { return filter.isEffectEnable(index); }, false);
}

}  // namespace filter
}  // namespace lumo
