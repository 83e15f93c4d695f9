/*
 * Decides from the face landmarks whether the person is shown, and blends the person over a
 * background that a derived filter has already drawn.
 */
#include "filters/segment_filter/BackgroundBaseFilter.h"

#include <GLES3/gl3.h>

#include "ai/face/model/FaceTypes.h"
#include "core/FilterManager.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "glprograms/base/FullDrawProgram.h"

namespace lumo {
namespace filter {

namespace {

// Faceless frames in a row that still show the person.
constexpr int kShownFacelessFrames = 8;

bool presentAndEnabled(const std::shared_ptr<Filter>& filter) { return filter && filter->isEnable(); }

}  // namespace

bool BackgroundBaseFilter::isOnlyShowBackground() {
    std::shared_ptr<FilterManager> manager = mContext ? mContext->getFilterManager() : nullptr;
    if (!manager || !presentAndEnabled(manager->findByType(FilterType_FaceMesh)) ||
        !presentAndEnabled(manager->findByType(FilterType_Segment))) {
        return false;
    }
    // A missing landmark item gives null and takes the path that resets the count, so absent data
    // is not treated as an absent face.
    auto landmarks = std::dynamic_pointer_cast<FaceLandmarkResult>(mContext->getOutputData(OutputDataKey_FaceLandmark));
    if (landmarks && landmarks->faceCount <= 0) {
        LUMO_LOGI(LogTag_Render, "BackgroundFilter: cannot find face! only show bg");
        // The count from before this frame is compared: the first eight faceless frames see 0 to 7
        // and return false, the ninth sees 8 and returns true. The stored count then rests at 9.
        const int count = missingFaceCount;
        // Past the threshold the exact count no longer matters; it must not overflow.
        if (count <= kShownFacelessFrames) missingFaceCount = count + 1;
        return count >= kShownFacelessFrames;
    }
    missingFaceCount = 0;
    return false;
}

void BackgroundBaseFilter::drawPersonOver(LumoTexture* frame, LumoRectangle viewport) {
    glEnable(GL_BLEND);
    // Alpha has its own factors: coverage 0.4 over an opaque background gives 0.4 + 1 x 0.6 = 1,
    // where the colour factors would give 0.76.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    FullDrawProgram::drawTextureInRect(mFullDrawProgram.get(), frame, &viewport, true);
    glDisable(GL_BLEND);
}

}  // namespace filter
}  // namespace lumo
