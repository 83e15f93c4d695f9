/*
 * Grades the frame through a colour table, blended by the filter's intensity. Init creates the
 * program and then loads the table into a texture, whose id decides in each render whether to draw
 * or hand the input back. The filter owns that texture and must delete it by hand, on a thread
 * where the GL context is current.
 */
#include "filters/lookup/ColourFilter.h"

#include "core/EngineError.h"
#include "core/IFileIO.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "filters/lookup/LookupProgram.h"
#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"
#include "pendant/ColourInitData.h"

using namespace lumo;

ColourFilter::ColourFilter(const std::shared_ptr<LumoContext>& context, FilterType type) : Filter(context, type) {}

ColourFilter::~ColourFilter() = default;

void ColourFilter::onCreate(FilterInitData* /*initData*/) { setIntensity(50); }

void ColourFilter::onInit(FilterInitParams* params) {
    mProgram = makeProgram<LookupProgram>();
    // Anything but a sticker's colour data counts as no table.
    auto* colour = dynamic_cast<ColourInitData*>(params ? params->initData : nullptr);
    setLookupTable(colour ? colour->tablePath : std::string());
}

// Errors 23 and 24 carry filter type 3000; the SDK maps only the code, so a host sees the code
// alone.
void ColourFilter::setLookupTable(const std::string& path) {
    if (path.empty()) {
        LUMO_LOGE(LogTag_Filter, "ColourSubFilter: lookupTablePath is empty.");
        mContext->reportError(EngineError_LookupPathInvalid, FilterType_FaceLifting);
        return;
    }
    IFileIO* io = mContext->getFileIO();
    if (!io || !io->isFileExist(path.c_str())) {
        LUMO_LOGE(LogTag_Filter, "ColourSubFilter: lookupTablePath is not exist.");
        return;
    }
    // The old table goes only once the new path has passed both checks, so an empty or missing
    // path leaves the current one in use. An image that fails to load does replace it, and
    // rendering then passes frames through.
    deleteLookupTexture();
    mLookupTexture = LumoTexture(path);
    if (mProgram) mProgram->setLookupTexture(mLookupTexture);
    if (mLookupTexture.id <= 0) {
        LUMO_LOGE(LogTag_Filter, "ColourSubFilter: create lookupTexture from lookupTablePath fail. lookupTablePath=%s",
                  path.c_str());
        mContext->reportError(EngineError_LookupTextureFailed, FilterType_FaceLifting);
    }
}

std::shared_ptr<LumoTexture> ColourFilter::onRender(filter::RenderParams* params) {
    if (mLookupTexture.id <= 0) {
        LUMO_LOGE(LogTag_Filter, "ColourFilter: _lookupTexture is null.");
        return params->input;
    }
    // Intensity 50 becomes a strength of 0.5. The program is used without a null check because
    // onInit creates it before loading a table and onDestroy clears the table first.
    mProgram->drawThroughTable(*params->input, static_cast<float>(getIntensity()) / 100.0f);
    return params->output;
}

// Resetting the member makes a repeated call harmless, and passing the empty texture on keeps the
// program from sampling a deleted id.
void ColourFilter::deleteLookupTexture() {
    if (mLookupTexture.id > 0) deleteTexture(mLookupTexture.id);
    mLookupTexture = LumoTexture();
    if (mProgram) mProgram->setLookupTexture(mLookupTexture);
}

void ColourFilter::onDestroy() {
    deleteLookupTexture();
    mProgram.reset();
}
