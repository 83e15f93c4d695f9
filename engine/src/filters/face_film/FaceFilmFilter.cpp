/*
 * Film frames come from mAnimation, the reference layout from two chained tasks that initSrc
 * queues at init, and the live face from countDstKeyPoints during rendering; drawFaceFilm joins
 * the three in one mesh draw. onRender tests these sources in turn and returns its input as soon
 * as one is lacking. It draws either into the output or into the input itself, so the result is
 * the texture it returns, not always params->output. onCreate has to run before onInit, since
 * initSrc does its decoding on the animation's thread.
 */
#include "filters/face_film/FaceFilmFilter.h"

#include <GLES3/gl3.h>

#include <functional>

#include "ai/face/FaceMeshTopology.h"
#include "ai/face/FaceResults.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "filters/face_film/FrameAnimation.h"
#include "filters/face_film/ReferenceFace.h"
#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/face_film/FaceFilmProgram.h"
#include "glprograms/mask/MaskRegion.h"
#include "util/ImageUtil.h"

namespace lumo {
namespace filter {

namespace {

// The face without the mouth opening: an open mouth shows the live mouth through the film.
constexpr int kFaceWithoutMouthOpening = 0;
// Faces scoring at most this carry no film; up to kFullStrengthScore the film fades in.
constexpr float kMinFilmScore = 10.0f;
constexpr float kFullStrengthScore = 15.0f;

using Pixels = std::shared_ptr<uint8_t>;

}  // namespace

FaceFilmFilter::FaceFilmFilter(const std::shared_ptr<LumoContext>& context, FilterType type) : Filter(context, type) {}

FaceFilmFilter::~FaceFilmFilter() = default;

void FaceFilmFilter::setTarget(const std::vector<std::string>& files, int fps) {
    LUMO_LOGI(LogTag_Filter, "FaceFilmFilter setTarget files size:%d fps:%d", static_cast<int>(files.size()), fps);
    // Before onCreate there is no animation, and the files and rate are dropped, not kept for
    // later.
    if (!mAnimation) return;
    mAnimation->setImageFiles(files);
    mAnimation->setFPS(fps);
}

void FaceFilmFilter::setBlendType(int type) { mBlendType.store(type); }

void FaceFilmFilter::start(int faceId, int loop) {
    LUMO_LOGI(LogTag_Filter, "FaceFilmFilter start face id:%d fps:%d", faceId, loop);
    mStarted.store(true);
    if (mAnimation) mAnimation->start(loop);
}

void FaceFilmFilter::stop() {
    LUMO_LOGI(LogTag_Filter, "FaceFilmFilter stop");
    // The flag alone is enough to make the next onRender pass its input through.
    mStarted.store(false);
    if (mAnimation) mAnimation->stop();
}

bool FaceFilmFilter::isSourceReady() const { return mSource->ready.load(); }

void FaceFilmFilter::onCreate(FilterInitData* /*initData*/) {
    LUMO_LOGI(LogTag_CreateFilter, "FaceFilmFilter onCreate");
    mAnimation = std::make_shared<FrameAnimation>(mContext);
}

void FaceFilmFilter::onInit(FilterInitParams* /*params*/) {
    mFilmProgram = makeProgram<FaceFilmProgram>();
    initSrc();
    // The film fades out towards the face outline and the lips' inner edge.
    for (int i = 0; i < kFaceMeshPointCount; ++i) {
        // Alpha is given per vertex, so the fade spans the triangles between a 0 point and its
        // neighbours at 1.
        mVertexAlphas[i] = isFaceOvalPoint(i) || isInnerLipPoint(i) ? 0.0f : 1.0f;
    }
    int count = 0;
    const int* triangles = getFaceMeshTriangles(&count, kFaceWithoutMouthOpening);
    // Copied element by element because the table holds int while the draw call and the box
    // calculation take uint32_t indices.
    mTriangles.assign(triangles, triangles + count);
    // A start made before init is cancelled here: onRender draws no film until start is called
    // again.
    mStarted.store(false);
}

void FaceFilmFilter::initSrc() {
    if (!mContext || !mAnimation) return;
    const std::string path = normalFacePath(*mContext);
    IFileIO* files = mContext->getFileIO();
    if (!files || !files->isFileExist(path.c_str())) {
        // Only logged: both tasks are still queued, so that ready gets set and the state does not
        // stay pending.
        LUMO_LOGW(LogTag_Filter, "FaceFilmFilter normalFacePath[%s] not exist!", path.c_str());
    }
    // The file is decoded on the film's thread and analysed on the render thread between frames.
    // Neither task keeps the filter or the context alive: a filter gone by then gets nothing.
    std::weak_ptr<SourceLayout> weakSource = mSource;
    std::weak_ptr<LumoContext> weakContext = mContext;
    mAnimation->runOnThreadAsync([path, weakSource, weakContext] {
        int width = 0, height = 0, channels = 0;
        // freeImage is the deleter, so the pixels live until the last task holding a copy of the
        // pointer is gone, even if the second task returns early.
        Pixels pixels(loadImage(path, &width, &height, &channels), freeImage);
        std::shared_ptr<LumoContext> context = weakContext.lock();
        if (!context) return;
        context->runOnThreadAsync([pixels, width, height, weakSource, weakContext] {
            std::shared_ptr<SourceLayout> source = weakSource.lock();
            std::shared_ptr<LumoContext> context = weakContext.lock();
            if (!source || !context) return;
            if (pixels) {
                const GLuint id = create2DTexture(pixels.get(), width, height, GL_RGBA);
                const LumoTexture reference(static_cast<int>(id), width, height, 0);
                countSrcKeyPoints(context, reference, source.get());
                // The texture serves the measurement alone; what lasts of the reference image is
                // the coordinates in source.
                deleteTexture(static_cast<int>(id));
            }
            // Set last, and on failure too. found and texCoords are plain fields, so this atomic
            // store is what hands them over to a reader that tests ready first; nothing here
            // writes them afterwards.
            source->ready.store(true);
        });
    });
}

// Static and given the layout to fill, because the task that calls it holds no pointer to the
// filter.
void FaceFilmFilter::countSrcKeyPoints(const std::shared_ptr<LumoContext>& context, const LumoTexture& reference,
                                       SourceLayout* source) {
    float points[kFaceMeshPointCount][2];
    // Leaves found false, and with it onRender passes every frame through even though ready
    // becomes true.
    if (!measureReferenceFace(context, reference, "FaceFilmFilter", LogTag_Filter, points)) return;
    const float width = static_cast<float>(reference.width);
    const float height = static_cast<float>(reference.height);
    for (int i = 0; i < kFaceMeshPointCount; ++i) {
        source->texCoords[i][0] = points[i][0] / width;
        // Points count y up from the bottom row while the film's rows start at the top: y = 128 in
        // an image 512 high gives 1 - 0.25 = 0.75.
        source->texCoords[i][1] = 1.0f - points[i][1] / height;
    }
    source->found = true;
}

bool FaceFilmFilter::countDstKeyPoints(const LumoTexture& camera) {
    std::shared_ptr<FaceLandmarkResult> result = publishedLandmarks(*mContext);
    if (!result || result->faceCount <= 0) return false;
    const FaceLandmark& face = result->faces[0];
    // On a false return the arrays and mAlpha still hold the values of an earlier frame, so the
    // caller must not draw.
    if (face.score <= kMinFilmScore) return false;
    const float width = static_cast<float>(camera.width);
    const float height = static_cast<float>(camera.height);
    for (int i = 0; i < kFaceMeshPointCount; ++i) {
        const float x = face.points[i][0];
        const float y = face.points[i][1];
        mDstTexCoords[i][0] = x / width;
        mDstTexCoords[i][1] = 1.0f - y / height;
        mDstPositions[i][0] = 2.0f * x / width - 1.0f;
        // Negated to agree with the texture coordinate above. For y = 320 in a frame 1280 high the
        // coordinate is 0.75 and the position 0.5, and (0.5 + 1) / 2 = 0.75, so each vertex
        // samples the camera exactly where it is drawn.
        mDstPositions[i][1] = -(2.0f * y / height - 1.0f);
    }
    mAlpha = static_cast<float>(getIntensity()) / 100.0f;
    // Starts from 0 at the minimum score, so the film does not pop in: a score of 12 gives (12 -
    // 10) / (15 - 10) = 0.4, and with an intensity of 80 the alpha is 0.8 x 0.4 = 0.32.
    if (face.score < kFullStrengthScore) mAlpha *= (face.score - kMinFilmScore) / (kFullStrengthScore - kMinFilmScore);
    LUMO_LOGI(LogTag_Filter, "countDstKeyPoints score:%4.2f _alpha:%4.2f", static_cast<double>(face.score),
              static_cast<double>(mAlpha));
    return true;
}

std::shared_ptr<LumoTexture> FaceFilmFilter::onRender(RenderParams* params) {
    std::shared_ptr<LumoTexture> frame = mAnimation ? mAnimation->getTexture() : nullptr;
    const bool started = mStarted.load();
    // ready is tested before found, since found may be read only once ready is set.
    if (!started || !frame || !mSource->ready.load() || !mSource->found) return params->input;
    LUMO_LOGI(LogTag_Filter, "FaceFilmFilter onRender _started:%d targetTexID:%d", started ? 1 : 0, frame->id);
    LumoTexture camera;
    camera.copyTextureInfo(*params->input);
    if (!countDstKeyPoints(camera)) return params->input;
    // The frame the analysis reads (the first call's input is it) keeps its pixels: the film goes
    // over a copy of it.
    if (params->origin && params->origin->id == params->input->id) {
        FullDrawProgram::drawTextureId(mFullDrawProgram.get(), camera.id, mOutputTexture.width, mOutputTexture.height,
                                       true);
        drawFaceFilm(frame.get(), &camera);
        return params->output;
    }
    // Only the face changes: the film is drawn straight into the frame, combined with a copy of
    // the box around the face, so the rest of the frame is neither read nor written again.
    const LumoRectangle box =
        MaskRegion::aroundClipPoints(&mDstPositions[0][0], mTriangles.data(), static_cast<int>(mTriangles.size()))
            .texels(camera.width, camera.height, 1.0f);
    if (box.width <= 0 || box.height <= 0) return params->input;
    std::shared_ptr<LumoTexture> under = mContext->applyTexture(TextureSizeClass_Full);
    // The sizes must match because the copy uses the same texel offsets in both textures, and
    // mDstTexCoords, worked out for the camera's size, are then used to sample this one.
    if (!under || under->width != camera.width || under->height != camera.height) return params->input;
    // This binding serves twice: glCopyTexSubImage2D reads from the bound framebuffer, and the
    // film is then drawn into it. The copy is needed because sampling a texture while rendering
    // into it is undefined in OpenGL ES.
    bindRenderTarget(camera);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(under->id));
    // Only the box is filled; the rest of the pooled texture keeps whatever it held, so the mesh
    // must not sample outside the box.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, box.x, box.y, box.x, box.y, box.width, box.height);
    glBindTexture(GL_TEXTURE_2D, 0);
    LumoTexture behind;
    behind.copyTextureInfo(*under);
    drawFaceFilm(frame.get(), &behind);
    // The film is now in the input's own pixels, so the input is the result and params->output was
    // not drawn by this path.
    return params->input;
}

// The three arrays share the mesh's point index: a vertex takes its film texel from texCoords, its
// camera texel from mDstTexCoords and its place from mDstPositions. camera must not be the texture
// being drawn into, which is why onRender passes the copy when it draws in place.
void FaceFilmFilter::drawFaceFilm(LumoTexture* frame, LumoTexture* camera) {
    mFilmProgram->setSrcTexture(frame, &mSource->texCoords[0][0]);
    mFilmProgram->setDstTexture(camera, &mDstTexCoords[0][0]);
    mFilmProgram->setBlendType(mBlendType.load());
    DrawParams draw;
    draw.vertexCount = kFaceMeshPointCount;
    draw.vertices = &mDstPositions[0][0];
    draw.vertexSize = 2;
    draw.alphas = mVertexAlphas;
    draw.alpha = mAlpha;
    draw.useIndices = true;
    draw.indices = mTriangles.data();
    draw.indexCount = static_cast<int>(mTriangles.size());
    draw.viewport = LumoRectangle(0, 0, mOutputTexture.width, mOutputTexture.height);
    mFilmProgram->draw(&draw);
}

void FaceFilmFilter::onDestroy() {
    // GL objects go here, on the render thread: the programs and the film's texture.
    if (mAnimation) mAnimation->clear();
    mFilmProgram.reset();
}

}  // namespace filter
}  // namespace lumo
