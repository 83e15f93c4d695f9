/*
 * Uses two pooled quarter-size textures in turn: the face mesh is drawn into the first, the frame
 * is classified against it into the second, and the box blur writes back into the first, which is
 * published. Colour statistics reach the classifier through the collector, which is fed before
 * classification, so a collection already counts in the frame it was made from. Without a face the
 * last statistics go on deciding. The collector keeps a bare pointer into the pixel buffer owned
 * here, which ties the lifetimes of the two together.
 */
#include "filters/base_beauty/ColorCollectSkinDetectFilter.h"

#include <GLES3/gl3.h>

#include "ai/face/FaceMeshTopology.h"
#include "ai/face/FaceResults.h"
#include "core/FilterManager.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "filters/base_beauty/ColorCollectSkinDetectionProgram.h"
#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/blur/BoxFilterProgram.h"
#include "glprograms/mask/MaskProgram.h"

namespace lumo {
namespace filter {

namespace {

constexpr int kFaceWithoutOpenings = 1;
// Above 0, so the classifier passes it through: a lip texel stays at 0.2 before the blur, however
// close its colour is to skin.
constexpr float kLipBrowLevel = 0.2f;
// The eye and mouth openings are drawn with the smallest level above 0: the classifier takes
// every texel above 0 from the face mask, so they stay (all but) 0 instead of being classified
// by colour, which takes a brown iris or a dark mouth for skin.
constexpr float kOpeningLevel = 1.0f / 255.0f;
constexpr float kCollectScale = 0.25f;  // the read-back is at quarter size

// Appends a topology list; `list` fills in its length.
template <typename List>
void append(std::vector<uint32_t>* out, List list) {
    int count = 0;
    const int* indices = list(&count);
    // A null list adds nothing, whatever the count says.
    for (int i = 0; indices && i < count; ++i) out->push_back(static_cast<uint32_t>(indices[i]));
}

}  // namespace

ColorCollectSkinDetectFilter::ColorCollectSkinDetectFilter(const std::shared_ptr<LumoContext>& context,
                                                           FilterType type)
    : Filter(context, type) {}

ColorCollectSkinDetectFilter::~ColorCollectSkinDetectFilter() = default;

void ColorCollectSkinDetectFilter::onInit(FilterInitParams* /*params*/) {
    colorCollectProgram = makeProgram<ColorCollectSkinDetectionProgram>();
    boxProgram = makeProgram<BoxFilterProgram>();
    boxProgram->setKernel(BoxFilterProgram::kAllOnes);
    maskProgram = makeProgram<MaskProgram>();
    append(&faceIndices, [](int* count) { return getFaceMeshTriangles(count, kFaceWithoutOpenings); });
}

// The face is copied while `result` holds the landmarks, so the returned pointer does not depend
// on how long the published result lives. Null means that no face qualifies, and both later users
// accept that.
std::shared_ptr<FaceLandmark> ColorCollectSkinDetectFilter::firstFace() {
    std::shared_ptr<FaceLandmarkResult> result = publishedLandmarks(*mContext);
    const FaceLandmark* face = firstEffectFace(result.get());
    return face ? std::make_shared<FaceLandmark>(*face) : nullptr;
}

std::shared_ptr<LumoTexture> ColorCollectSkinDetectFilter::onRender(RenderParams* params) {
    // Checked on each frame, so a mesh filter that was switched off in between is switched on
    // again at the next render.
    if (auto manager = mContext->getFilterManager()) {
        auto faceMesh = manager->findByType(FilterType_FaceMesh);
        if (faceMesh && !faceMesh->isEnable()) faceMesh->setEnable(true);
    }
    std::shared_ptr<LumoTexture> mask = mContext->applyTexture(TextureSizeClass_Quarter);
    std::shared_ptr<LumoTexture> classified = mContext->applyTexture(TextureSizeClass_Quarter);
    // Without both textures the frame passes through and no new mask is published.
    if (!mask || !classified) return params->input;
    const std::shared_ptr<FaceLandmark> face = firstFace();
    // The order of the test matters: shouldCollect() counts its calls, so it must be asked only
    // when there is a face. Collecting comes before setSkinStatistics() below, which then sees the
    // new values.
    if (face && collector.shouldCollect()) collect(*params->input, face);

    // Also called without a face: the mask must still be cleared, since a pooled texture may hold
    // an older picture.
    drawFaceMask(*mask, face.get());

    bindRenderTarget(*classified);
    colorCollectProgram->setFaceMaskTexture(static_cast<GLuint>(mask->id));
    colorCollectProgram->setSkinStatistics(collector.meanCb, collector.meanCr, collector.varCb, collector.varCr);
    LumoTexture input;
    input.copyTextureInfo(*params->input);
    DrawParams draw;
    draw.textures = &input;
    draw.viewport = LumoRectangle(0, 0, classified->width, classified->height);
    colorCollectProgram->draw(&draw);

    // The classifier has finished sampling the mask, so it can now become the target. Blurring in
    // place would read the texture being written.
    bindRenderTarget(*mask);
    draw.textures = classified.get();
    draw.viewport = LumoRectangle(0, 0, mask->width, mask->height);
    boxProgram->setStepOffset(1.0f);
    boxProgram->draw(&draw);

    mask->seq = params->seq;
    mContext->setOutputData(OutputDataKey_SkinMask, mask);
    return params->input;
}

// A failed attempt changes no statistics, but its turn is used up: the countdown has already
// restarted, so the next try comes five face frames later.
void ColorCollectSkinDetectFilter::collect(const LumoTexture& input, const std::shared_ptr<FaceLandmark>& face) {
    std::shared_ptr<LumoTexture> copy = mContext->applyTexture(TextureSizeClass_Quarter);
    if (!copy) return;
    bindRenderTarget(*copy);
    FullDrawProgram::drawTextureId(mFullDrawProgram.get(), input.id, copy->width, copy->height, true);
    // Must follow the draw while the copy is still the bound target. A null result is passed on,
    // and the collector logs it and keeps its old values.
    uint8_t* pixels = readPixelToBuffer(copy->width, copy->height);
    collector.start(copy->width, copy->height, pixels, face, kCollectScale);
}

void ColorCollectSkinDetectFilter::drawFaceMask(const LumoTexture& mask, const FaceLandmark* face) {
    bindRenderTarget(mask);
    glViewport(0, 0, mask.width, mask.height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // An all-black mask leaves the decision to the colour test over the whole frame.
    if (!face) return;
    // Points are pixels of the frame the chain draws, the output texture's size.
    const float width = static_cast<float>(mOutputTexture.width), height = static_cast<float>(mOutputTexture.height);
    for (int i = 0; i < kFaceMeshPointCount; ++i) {
        // Maps 0..width to clip space -1..1: at width 720, x = 180 gives 0.25 * 2 - 1 = -0.5. The
        // result is independent of resolution, so it fits the quarter-size mask without another
        // scale.
        faceVertices[i][0] = face->points[i][0] / width * 2.0f - 1.0f;
        faceVertices[i][1] = face->points[i][1] / height * 2.0f - 1.0f;
    }
    // Filled at the first face and kept. The lip and brow list stands for both lists, so the two
    // must be filled and cleared together.
    if (lipBrowIndices.empty()) {
        append(&lipBrowIndices, [](int* count) { return getLipTriangles(count, true); });
        append(&lipBrowIndices, getEyebrowTriangles);
        append(&openingIndices, getEyeTriangles);
        // The full lip list is the lips followed by the triangles that close the mouth opening.
        std::vector<uint32_t> lipsAndOpening;
        append(&lipsAndOpening, [](int* count) { return getLipTriangles(count, false); });
        int lipsOnly = 0;
        getLipTriangles(&lipsOnly, true);
        openingIndices.insert(openingIndices.end(), lipsAndOpening.begin() + lipsOnly, lipsAndOpening.end());
    }
    DrawParams draw;
    draw.vertices = &faceVertices[0][0];
    draw.vertexSize = 2;
    draw.vertexCount = kFaceMeshPointCount;
    draw.useIndices = true;
    draw.viewport = LumoRectangle(0, 0, mask.width, mask.height);
    // The face comes first and the special regions after it, so that their lower levels land on
    // top where the triangles overlap.
    for (const auto& [indices, level] : {std::make_pair(&faceIndices, 1.0f), std::make_pair(&lipBrowIndices, kLipBrowLevel),
                                         std::make_pair(&openingIndices, kOpeningLevel)}) {
        draw.indices = indices->data();
        draw.indexCount = static_cast<int>(indices->size());
        maskProgram->setColor(level);
        maskProgram->draw(&draw);
    }
}

uint8_t* ColorCollectSkinDetectFilter::readPixelToBuffer(int width, int height) {
    const size_t size = static_cast<size_t>(width) * height * 4;
    // Reallocated only when the size changes; 180 x 320 takes 230400 bytes. The collector's older
    // pointer may dangle after that, but start() replaces it before reading through it.
    if (pixelBuffer.size() != size) pixelBuffer.assign(size, 0);
    if (!mContext->dumpToBufferWithDefaultENV(width, height, pixelBuffer.data())) {
        LUMO_LOGE(LogTag_Render, "ColorCollectSkinDetectFilter::readPixelToBuffer, dump to buffer failed");
        return nullptr;
    }
    return pixelBuffer.data();
}

void ColorCollectSkinDetectFilter::onDestroy() {
    // The collector lets go of its pointer before the storage behind it is released.
    collector.reset();
    pixelBuffer.clear();
    // clear() alone keeps the capacity; this asks for the memory back.
    pixelBuffer.shrink_to_fit();
    lipBrowIndices.clear();
    openingIndices.clear();
    colorCollectProgram.reset();
    boxProgram.reset();
    maskProgram.reset();
    mContext->removeOutputData(OutputDataKey_SkinMask);
}

}  // namespace filter
}  // namespace lumo
