#include "filters/cocos/CocosFilter.h"

#include <GLES3/gl3.h>

#include "ai/face/model/FaceTypes.h"
#include "cocos/renderer/backend/Texture2DGL.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "filters/cocos/renderer/mobile/MobileLuaRenderer.h"
#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/virtual_background/ImageMixinProgram.h"
#include "pendant/CocosInitData.h"
#include "sticker_host/ILumoEngineHolder.h"
#include "util/TimeUtil.h"

namespace lumo {

CocosFilter::CocosFilter(const std::shared_ptr<LumoContext>& context, FilterType type) : Filter(context, type) {}

CocosFilter::~CocosFilter() = default;

void CocosFilter::onCreate(FilterInitData* /*initData*/) { mRenderer = std::make_shared<MobileLuaRenderer>(); }

std::shared_ptr<LumoTexture> CocosFilter::shareTexture(const std::string& name) {
    std::shared_ptr<LumoTexture> texture = mContext->applyTexture(TextureSizeClass_Full);
    if (!texture) return nullptr;
    LuaTextureParam param;
    param.textures[0] = {texture->id, texture->width, texture->height, true};
    mHolder->setParam(name, param);
    bindRenderTarget(*texture);
    glViewport(0, 0, texture->width, texture->height);
    glClearColor(1, 1, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    return texture;
}

void CocosFilter::onInit(FilterInitParams* params) {
    const double start = currentTimeMs();
    auto* data = dynamic_cast<CocosInitData*>(params->initData);
    if (!data || !data->holder) {
        LUMO_LOGE(LogTag_Filter, "CocosLuaFilter must have init data!");
        return;
    }
    mHasFaceMesh = data->hasFaceMesh;
    mHasSegment = data->hasSegment;
    if (!mRenderer) return;
    if (!mRenderer->isInited()) mRenderer->init(mContext, data->commonPath, params->width, params->height);
    if (!mRenderer->isInited()) {
        // Another scripted sticker owns the game engine: this one stays off, and says so.
        mContext->reportError(EngineError_CreateFilterFailed, FilterType_Cocos);
        return;
    }
    mPendantPath = data->pendantPath;
    mMixProgram = makeProgram<ImageMixinProgram>();
    mHolder = data->holder;
    mMediaTexture = shareTexture("media");
    if (mHasSegment) mSegmentTexture = shareTexture("segment");
    mRenderer->start(mHolder, mPendantPath);
    LUMO_LOGI(LogTag_Filter, "CocosLuaFilter onInit, path:%s commonPath:%s, time cost:%4.2f", mPendantPath.c_str(),
              data->commonPath.c_str(), currentTimeMs() - start);
}

std::shared_ptr<LumoTexture> CocosFilter::onRender(filter::RenderParams* params) {
    if (!mHolder || !mMediaTexture || !params->input || !mRenderer->isInited() || mRenderer->isSwitchedOff())
        return params->input;
    // The script's "media" is this frame's input: the game engine reads the input in its place,
    // so the frame is not copied.
    const auto media = static_cast<GLuint>(mMediaTexture->id), frame = static_cast<GLuint>(params->input->id);
    mRenderer->runWithNextFrame([media, frame] { cocos2d::backend::Texture2DGL::showInstead(media, frame); });
    if (mHasFaceMesh) sendFaces();
    if (mHasSegment && mSegmentTexture) updateSegment(*params);
    // The renderer orders these draws before the game engine reads them.
    return mRenderer->render(params->input, params->output);
}

void CocosFilter::sendFaces() {
    auto published = std::dynamic_pointer_cast<FaceLandmarkResult>(mContext->getOutputData(OutputDataKey_FaceLandmark));
    if (!published) return;
    // A copy goes with the task (the records point into it): the face mesh filter may publish
    // into the one it made again while the renderer's thread reads.
    auto result = std::make_shared<const FaceLandmarkResult>(*published);
    std::shared_ptr<ILumoEngineHolder> holder = mHolder;
    mRenderer->runWithNextFrame([result, holder] {
        FaceRecord records[kMaxScriptFaces];
        const int count = result->faceCount < 0 ? 0 : std::min(result->faceCount, kMaxScriptFaces);
        for (int i = 0; i < count; ++i) {
            const FaceLandmark& face = result->faces[i];
            records[i] = FaceRecord{face.region.xAngle, face.region.yAngle, face.region.zAngle, face.region.width,
                                    face.region.height, &face.points[0][0], kFaceMeshPointCount};
        }
        holder->onFaceLandmarks(records, count);
    });
}

// Only a mask of this very frame replaces the picture; otherwise "segment" keeps its last one.
void CocosFilter::updateSegment(const filter::RenderParams& params) {
    auto mask = std::dynamic_pointer_cast<LumoTexture>(mContext->getOutputData(OutputDataKey_SegmentMask));
    if (!mask || mask->seq != params.seq || mask->id <= 0) return;
    bindRenderTarget(*mSegmentTexture);
    glViewport(0, 0, mSegmentTexture->width, mSegmentTexture->height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_BLEND);
    LumoTexture textures[2];
    textures[0].copyTextureInfo(*params.input);
    textures[1].copyTextureInfo(*mask);
    DrawParams draw;
    draw.textures = textures;
    draw.textureCount = 2;
    draw.alpha = 1.0f;
    draw.viewport = LumoRectangle(0, 0, params.input->width, params.input->height);
    mMixProgram->draw(&draw);
}

void CocosFilter::onDestroy() {
    if (mRenderer) mRenderer->stop();
    // GL objects of the engine render thread, where destroy runs.
    mMixProgram.reset();
    mMediaTexture.reset();
    mSegmentTexture.reset();
}

}  // namespace lumo
