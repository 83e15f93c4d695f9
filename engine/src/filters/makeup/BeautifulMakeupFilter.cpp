/*
 * Paints makeup images onto flat layers laid out like a measured reference face, then warps those
 * layers onto the live face. Loading keeps one item per part in mItems, and onInit measures the
 * reference face, without which frames pass unchanged. For each frame onRender maps the live
 * landmarks, draws one layer per blend mode, puts the lip layer on through a feathered mask,
 * chains the other layers over that result and mixes the outcome over a copy of the frame. Part
 * intensities act while the layers are painted, the filter's own intensity only in that last mix.
 */
#include "filters/makeup/BeautifulMakeupFilter.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "ai/face/FaceMeshTopology.h"
#include "ai/face/FaceResults.h"
#include "core/IFileIO.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "filters/face_film/ReferenceFace.h"
#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/base/TextureMeshProgram.h"
#include "glprograms/blur/GaussianBlurProgram.h"
#include "glprograms/face_film/FaceFilmProgram.h"
#include "glprograms/mask/MaskFeatherProgram.h"
#include "glprograms/mask/MaskProgram.h"
#include "glprograms/mask/MaskRegion.h"
#include "glprograms/mask/MaskTextureProgram.h"

namespace lumo {
namespace filter {

namespace {

constexpr int kDefaultIntensity = 50;
// The face without the mouth opening: an open mouth shows the live mouth through the makeup.
constexpr int kFaceWithoutMouthOpening = 0;
// Faces scoring at most this wear no makeup; up to kFullStrengthScore it fades in.
constexpr float kMinFaceScore = 10.0f;
constexpr float kFullStrengthScore = 15.0f;
// The mouth corners, whose distance sets the lip mask's feather.
constexpr int kMouthLeftCorner = 61;
constexpr int kMouthRightCorner = 291;
constexpr float kMaxLipFeatherRadius = 20.0f;
// Per-vertex alphas that go with each face film draw: nothing at the face outline, little at the
// lips' outer edge (the program reads them but draws at full strength).
constexpr float kInnerLipAlpha = 0.8f;
constexpr float kOuterLipAlpha = 0.2f;

// A null table gives an empty list, whatever the count says.
std::vector<uint32_t> indexList(const int* indices, int count) {
    return indices ? std::vector<uint32_t>(indices, indices + count) : std::vector<uint32_t>();
}

// Runs `draw` blended over the target by the source's alpha, keeping the target's own alpha:
// layers stay opaque and the frame keeps its alpha (a person mask, for one).
template <typename Draw>
void blendOverKeepingAlpha(TextureMeshProgram& program, Draw draw) {
    program.setBlendEnable(true);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    draw();
    // Restored at once because glClear obeys the colour mask too: a later clear could not set the
    // alpha it asks for.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    program.setBlendEnable(false);
    glDisable(GL_BLEND);
}

// Keeps pointers to the vertices and indices, so both must outlive the draw. Without triangles the
// vertices are drawn unindexed, as the four corners of a quad are.
DrawParams meshDraw(const float* vertices, int vertexCount, const std::vector<uint32_t>* triangles,
                    const LumoTexture& target) {
    DrawParams draw;
    draw.vertexCount = vertexCount;
    draw.vertices = vertices;
    draw.vertexSize = 2;
    if (triangles) {
        draw.useIndices = true;
        draw.indices = triangles->data();
        draw.indexCount = static_cast<int>(triangles->size());
    }
    draw.viewport.setFromTexture(target);
    return draw;
}

// The texels of `texture` a pass draws for `region`: a texel more around it, which the linear
// reads of the next pass take in.
LumoRectangle readBox(const MaskRegion& region, const LumoTexture& texture) {
    return region.texels(texture.width, texture.height, 2.0f);
}

}  // namespace

void BeautifulMakeupFilter::FilterRefImpl::setMakeup(MakeupWrapperType type, const char* packagePath) {
    // Copied: the task runs on the render thread (the caller waits for it).
    std::optional<std::string> path;
    if (packagePath) path = packagePath;
    post([type, path](BeautifulMakeupFilter& filter) { filter.setMakeup(type, path ? path->c_str() : nullptr); });
}

void BeautifulMakeupFilter::FilterRefImpl::removeMakeup(MakeupWrapperType type) {
    post([type](BeautifulMakeupFilter& filter) { filter.removeMakeup(type); });
}

void BeautifulMakeupFilter::FilterRefImpl::setEffectIntensity(MakeupWrapperType type, int value) {
    post([type, value](BeautifulMakeupFilter& filter) { filter.setEffectIntensity(type, value); });
}

int BeautifulMakeupFilter::FilterRefImpl::getEffectIntensity(MakeupWrapperType type) {
    // With the context gone there is no filter to ask, so the handle answers with the default.
    if (!mContext.lock()) return kDefaultIntensity;
    return read([type](BeautifulMakeupFilter& filter) { return filter.getEffectIntensity(type); }, kDefaultIntensity);
}

BeautifulMakeupFilter::BeautifulMakeupFilter(const std::shared_ptr<LumoContext>& context, FilterType type)
    : Filter(context, type) {
    for (auto& intensity : mIntensities) intensity.store(kDefaultIntensity);
}

BeautifulMakeupFilter::~BeautifulMakeupFilter() = default;

float BeautifulMakeupFilter::lipFeatherRadius(float mouthWidth) {
    // A sixteenth of the mouth's width, held between 1 and 20: a mouth 160 texels wide gives 10,
    // one under 16 stays at 1 and one over 320 stays at 20.
    return std::clamp(mouthWidth / 16.0f, 1.0f, kMaxLipFeatherRadius);
}

IFilterRef* BeautifulMakeupFilter::newFilterRef(const std::shared_ptr<LumoContext>& context,
                                                const std::shared_ptr<Filter>& self) {
    return new FilterRefImpl(context, self);
}

void BeautifulMakeupFilter::onInit(FilterInitParams* /*params*/) {
    mMeshProgram = makeProgram<TextureMeshProgram>();
    mFilmProgram = makeProgram<FaceFilmProgram>();
    mMaskProgram = makeProgram<MaskProgram>();
    mMaskProgram->setColor(1.0f);
    mFeatherProgram = makeProgram<MaskFeatherProgram>();
    mBlurProgram = makeProgram<GaussianBlurProgram>();
    mMaskTextureProgram = makeProgram<MaskTextureProgram>();
    initNormalFace();
    int count = 0;
    mMeshUVs = getFaceMeshUVs(&count);
    // The tests run in order and a later one overrides an earlier one, so a point found in several
    // sets gets the value of the last.
    for (int i = 0; i < kFaceMeshPointCount; ++i) {
        mVertexAlphas[i] = 1.0f;
        if (isFaceOvalPoint(i)) mVertexAlphas[i] = 0.0f;
        if (isInnerLipPoint(i)) mVertexAlphas[i] = kInnerLipAlpha;
        if (isOuterLipPoint(i)) mVertexAlphas[i] = kOuterLipAlpha;
    }
    const int* triangles = getFaceMeshTriangles(&count, kFaceWithoutMouthOpening);
    mFaceTriangles = indexList(triangles, count);
    triangles = getLipTriangles(&count, true);
    mLipTriangles = indexList(triangles, count);
}

void BeautifulMakeupFilter::initNormalFace() {
    const std::string path = normalFacePath(*mContext);
    IFileIO* files = mContext->getFileIO();
    if (!files || !files->isFileExist(path.c_str())) {
        // Only logged here; whether there is a face to measure is decided by the texture's id
        // below.
        LUMO_LOGW(LogTag_Filter, "BeautifulMakeupFilter normalFacePath[%s] not exist!", path.c_str());
    }
    // Only the measured points are kept: the image is not drawn.
    LumoTexture normalFace(path);
    if (normalFace.id > 0) {
        // The size is kept after the image is gone, because loadItems needs it to place each
        // item's quad.
        mNormalWidth = normalFace.width;
        mNormalHeight = normalFace.height;
        countSrcKeyPoints(normalFace);
        deleteTexture(normalFace.id);
    }
}

// Stores every reference point twice: as a clip position for painting a layer and as a texture
// coordinate for reading that layer back. The two must agree, or makeup would land beside its
// feature. In a 512 x 512 image the point (256, 128) becomes clip (0, 0.5) and texture (0.5,
// 0.75), which is the same spot, as (0.5 + 1) / 2 = 0.75.
void BeautifulMakeupFilter::countSrcKeyPoints(const LumoTexture& normalFace) {
    float points[kFaceMeshPointCount][2];
    if (!measureReferenceFace(mContext, normalFace, "BeautifulMakeupFilter", LogTag_CreateFilter, points)) return;
    const float width = static_cast<float>(normalFace.width), height = static_cast<float>(normalFace.height);
    for (int i = 0; i < kFaceMeshPointCount; ++i) {
        const float x = points[i][0], y = points[i][1];
        mNormalTexCoords[i][0] = x / width;
        mNormalTexCoords[i][1] = 1.0f - y / height;
        mNormalVertices[i][0] = 2.0f * x / width - 1.0f;
        mNormalVertices[i][1] = 1.0f - 2.0f * y / height;
    }
    // Set only once all points are stored; a failed measurement leaves it unset and onRender hands
    // frames back untouched.
    mNormalFaceMeasured = true;
}

// Gives null both for a missing file and for one that does not load, so the caller has a single
// case to skip.
std::shared_ptr<LumoTexture> BeautifulMakeupFilter::file2Texture(const std::string& path) {
    IFileIO* files = mContext->getFileIO();
    if (!files || !files->isFileExist(path.c_str())) {
        LUMO_LOGW(LogTag_Filter, "createTexture path[%s] not exist!", path.c_str());
        return nullptr;
    }
    LumoTexture image(path);
    if (image.id <= 0) {
        LUMO_LOGW(LogTag_Filter, "createTexture path[%s] is not an image!", path.c_str());
        return nullptr;
    }
    // The item owns its image: the GL texture goes with the last reference (on the render
    // thread, where items are replaced and removed).
    return std::shared_ptr<LumoTexture>(new LumoTexture(image), [](LumoTexture* texture) {
        deleteTexture(texture->id);
        delete texture;
    });
}

// Replaces only the parts the package brings; all others keep their item. A null group is what the
// whole-package call passes.
void BeautifulMakeupFilter::loadItems(const char* packagePath, const MakeupGroup* group) {
    if (!packagePath) {
        LUMO_LOGW(LogTag_Filter, "BeautifulMakeupFilter setMakeup packagePath is null");
        return;
    }
    for (MakeupItem& item : readMakeupPackage(mContext->getFileIO(), packagePath, group)) {
        // An item without an image is kept as well, with no texture. It is not drawn, but a lip
        // item still supplies the blend mode of the lip layer.
        if (!item.imagePath.empty()) {
            // A broken image leaves the part as it was, like an item the package lacks.
            item.texture = file2Texture(item.imagePath);
            if (!item.texture) continue;
        }
        computeMakeupQuad(&item, mNormalWidth, mNormalHeight);
        const int part = item.part;
        // Drops the part's former item, and with it the texture if nothing else holds it.
        mItems[part] = std::move(item);
    }
}

void BeautifulMakeupFilter::setMakeup(const char* packagePath) { loadItems(packagePath, nullptr); }

void BeautifulMakeupFilter::setMakeup(MakeupWrapperType type, const char* packagePath) {
    const MakeupGroup* group = makeupGroup(type);
    if (!group) return;
    if (type == MakeupWrapperType_All) {
        // A complete look starts from nothing, so parts the new package lacks end up bare. Setting
        // a single group, below, leaves its missing parts as they were.
        removeMakeup(MakeupWrapperType_All);
        setMakeup(packagePath);
        return;
    }
    loadItems(packagePath, group);
}

void BeautifulMakeupFilter::removeMakeup(MakeupWrapperType type) {
    const MakeupGroup* group = makeupGroup(type);
    if (!group) return;
    // Parts that hold nothing are simply passed over. The intensities stay, so makeup put on later
    // appears at the strength last set.
    for (const auto& part : *group) mItems.erase(part.second);
}

void BeautifulMakeupFilter::setEffectIntensity(MakeupWrapperType type, int value) {
    const MakeupGroup* group = makeupGroup(type);
    if (!group) return;
    // Writes one value to every part of the group, after clamping: 130 is stored as 100 and -5 as
    // 0.
    for (const auto& part : *group) mIntensities[part.second].store(std::clamp(value, 0, 100));
}

int BeautifulMakeupFilter::getEffectIntensity(MakeupWrapperType type) {
    const MakeupGroup* group = makeupGroup(type);
    // The first part stands for the group, since setting a group gives its parts the same value.
    // If they were changed through different groups, this is still just the first part's value. An
    // unknown type gives -1.
    return group ? mIntensities[group->begin()->second].load() : -1;
}

// The pointer leads into mItems and holds only until that part is removed.
const MakeupItem* BeautifulMakeupFilter::heldItem(int part) const {
    auto item = mItems.find(part);
    return item == mItems.end() ? nullptr : &item->second;
}

bool BeautifulMakeupFilter::drawsItem(const MakeupItem& item) const {
    // Relies on the drawable modes lying in one unbroken range from Rectangle to Lip.
    return item.texture && item.mode >= MakeupMode_Rectangle && item.mode <= MakeupMode_Lip;
}

std::shared_ptr<LumoTexture> BeautifulMakeupFilter::clearedTexture(TextureSizeClass sizeClass, float alpha,
                                                                    const MaskRegion& region) {
    std::shared_ptr<LumoTexture> texture = mContext->applyTexture(sizeClass);
    if (!texture) return nullptr;
    bindRenderTarget(*texture);
    // The clear obeys the scissor, so texels outside the box keep whatever the texture held
    // before. Later passes must read only inside the region given here.
    ScopedScissor scissor(readBox(region, *texture));
    glClearColor(1.0f, 1.0f, 1.0f, alpha);
    glClear(GL_COLOR_BUFFER_BIT);
    return texture;
}

void BeautifulMakeupFilter::drawLayers(Layer* lipLayer, std::map<int, Layer>* blendLayers, const MaskRegion& region) {
    // Only layers something is drawn into: a white layer is not neutral under every blend mode.
    // Each layer is drawn whole (its items in ascending part number) before the next, so the
    // target changes once per layer.
    std::vector<const MakeupItem*> lipItems;
    // Ordered by blend number, which also fixes the order in which onRender applies the layers.
    // The item pointers stay good because mItems does not change during the frame.
    std::map<int, std::vector<const MakeupItem*>> blendItems;
    for (const auto& entry : mItems) {
        if (!drawsItem(entry.second)) continue;
        if (entry.second.mode == MakeupMode_Lip) {
            lipItems.push_back(&entry.second);
        } else {
            blendItems[entry.second.blend].push_back(&entry.second);
        }
    }
    auto lip = mItems.find(MakeupPart_Lip);
    // The lip layer takes its blend mode from the item of the lip part, even if other parts are
    // drawn in lip mode too. Without that item the layer's texture stays null and onRender leaves
    // the lip step out.
    if (lip != mItems.end() && !lipItems.empty()) {
        lipLayer->blend = lip->second.blend;
        lipLayer->texture = drawLayer(lipItems, region);
    }
    for (const auto& [blend, items] : blendItems) {
        std::shared_ptr<LumoTexture> texture = drawLayer(items, region);
        if (texture) (*blendLayers)[blend] = Layer{blend, texture};
    }
}

std::shared_ptr<LumoTexture> BeautifulMakeupFilter::drawLayer(const std::vector<const MakeupItem*>& items,
                                                              const MaskRegion& region) {
    // Starts from opaque white, and since the items leave the target's alpha alone, the layer
    // stays opaque wherever it was cleared.
    std::shared_ptr<LumoTexture> layer = clearedTexture(TextureSizeClass_Full, 1.0f, region);
    if (!layer) return nullptr;
    for (const MakeupItem* item : items) drawItem(*item, *layer, region);
    return layer;
}

void BeautifulMakeupFilter::drawItem(const MakeupItem& item, const LumoTexture& layer, const MaskRegion& region) {
    bindRenderTarget(layer);
    ScopedScissor scissor(readBox(region, layer));
    LumoTexture image;
    image.copyTextureInfo(*item.texture);
    DrawParams draw;
    // A face mesh item is stretched over the reference face by the mesh's own texture coordinates;
    // other items are a flat image on the quad worked out when they were loaded.
    if (item.mode == MakeupMode_FaceMesh) {
        draw = meshDraw(&mNormalVertices[0][0], kFaceMeshPointCount, &mFaceTriangles, layer);
        draw.texCoords = mMeshUVs;
    } else {
        draw = meshDraw(&item.quad[0][0], 4, nullptr, layer);
        draw.texCoords = kMakeupQuadTexCoords;
    }
    draw.textures = &image;
    // The part's own strength acts here: at 50 the image goes half over the layer, so white shows
    // through it. The filter's intensity is not part of this.
    draw.alpha = static_cast<float>(mIntensities[item.part].load()) / 100.0f;
    blendOverKeepingAlpha(*mMeshProgram, [&] { mMeshProgram->draw(&draw); });
}

// Builds a soft mask of the live lips at half size in three passes: fill the lip triangles,
// feather the edge inwards, blur the result. Returns null without a usable face or a texture, and
// then leaves the region as it was.
std::shared_ptr<LumoTexture> BeautifulMakeupFilter::drawLipMask(const LumoTexture& input, MaskRegion* region) {
    std::shared_ptr<FaceLandmarkResult> result = publishedLandmarks(*mContext);
    const FaceLandmark* face = firstEffectFace(result.get());
    if (!face) return nullptr;
    std::shared_ptr<LumoTexture> lips = mContext->applyTexture(TextureSizeClass_Half);
    std::shared_ptr<LumoTexture> mask = mContext->applyTexture(TextureSizeClass_Half);
    if (!lips || !mask) return nullptr;
    const float width = static_cast<float>(input.width), height = static_cast<float>(input.height);
    float vertices[kFaceMeshPointCount][2];
    for (int i = 0; i < kFaceMeshPointCount; ++i) {
        // Here y grows with the landmark's y, the reverse of countDstKeyPoints. Mirroring the
        // region below undoes this, so that it can be united with the face's region: a point a
        // quarter of the way down is at -0.5 here and at 0.5 in both regions.
        vertices[i][0] = 2.0f * face->points[i][0] / width - 1.0f;
        vertices[i][1] = 2.0f * face->points[i][1] / height - 1.0f;
    }
    // Drawn around the lips alone, each pass over what the passes after it read: the blur
    // reaches a few texels out, the feather its radius in.
    const int w = mask->width, h = mask->height;
    const float* left = face->points[kMouthLeftCorner];
    const float* right = face->points[kMouthRightCorner];
    // The landmarks are in frame pixels and the radius in mask texels, so the mouth's width is
    // scaled first: 200 pixels in a frame 1080 wide are 100 texels in a mask 540 wide, which gives
    // a radius of 6.25.
    const float radius =
        lipFeatherRadius(std::hypot(right[0] - left[0], right[1] - left[1]) * static_cast<float>(w) / width);
    const MaskRegion lipsRegion =
        MaskRegion::aroundClipPoints(&vertices[0][0], mLipTriangles.data(), static_cast<int>(mLipTriangles.size()))
            .mirroredY();
    // The boxes are worked out backwards from the last pass. With a blur reach of 4 the blur
    // writes 5 texels around the lips, so the feather has to leave valid texels 9 around them. The
    // filled lips themselves need a margin of only 1.
    const LumoRectangle blurred = lipsRegion.texels(w, h, mBlurProgram->reach() + 1.0f);
    const LumoRectangle featherBox = grownBox(blurred, static_cast<float>(mBlurProgram->reach()), w, h);
    const LumoRectangle filledBox = lipsRegion.texels(w, h, 1.0f);
    glDisable(GL_BLEND);

    bindRenderTarget(*lips);
    {
        // The feather looks as far as its radius beyond the filled box, so black must reach that
        // far; leftovers of an earlier use would otherwise count as lips.
        ScopedScissor scissor(grownBox(filledBox, radius + 1.0f, w, h));
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawParams fill = meshDraw(&vertices[0][0], kFaceMeshPointCount, &mLipTriangles, *lips);
        mMaskProgram->draw(&fill);
    }

    bindRenderTarget(*mask);
    LumoTexture filled;
    filled.copyTextureInfo(*lips);
    DrawParams feather;
    feather.textures = &filled;
    feather.viewport.setFromTexture(*mask);
    mFeatherProgram->setColors(1.0f, 0.0f);
    mFeatherProgram->setRadius(radius);
    featherInside(*mFeatherProgram, &feather, filledBox, featherBox);

    // In place: the blur's first pass goes through a texture of its own.
    LumoTexture soft;
    soft.copyTextureInfo(*mask);
    DrawParams blur;
    blur.textures = &soft;
    blur.viewport.setFromTexture(soft);
    mBlurProgram->setTargetTexture(&soft);
    mBlurProgram->setRegion(&blurred);
    mBlurProgram->drawToFrameBuffer(&blur, mFrameBuffer);
    // The region is a local variable whose address the program was given, so it is taken back
    // before this method returns.
    mBlurProgram->setRegion(nullptr);
    *region = MaskRegion::ofTexels(blurred, w, h);
    return mask;
}

// Fills the live face's coordinates and this frame's strength, which the drawing methods below
// rely on. Returns false without writing anything when there is no face or its score is 10 or
// less.
bool BeautifulMakeupFilter::countDstKeyPoints(const LumoTexture& input) {
    std::shared_ptr<FaceLandmarkResult> result = publishedLandmarks(*mContext);
    if (!result || result->faceCount <= 0) return false;
    const FaceLandmark& face = result->faces[0];
    if (face.score <= kMinFaceScore) return false;
    const float width = static_cast<float>(input.width), height = static_cast<float>(input.height);
    for (int i = 0; i < kFaceMeshPointCount; ++i) {
        const float x = face.points[i][0], y = face.points[i][1];
        // The same mapping as for the reference face, so a point has the same index in both sets
        // and the mesh can carry one onto the other.
        mFaceTexCoords[i][0] = x / width;
        mFaceTexCoords[i][1] = 1.0f - y / height;
        mFaceVertices[i][0] = 2.0f * x / width - 1.0f;
        mFaceVertices[i][1] = 1.0f - 2.0f * y / height;
    }
    mGlobalAlpha = static_cast<float>(getIntensity()) / 100.0f;
    if (face.score < kFullStrengthScore) {
        // Fades with the score so that makeup does not pop in and out: at intensity 80 a score of
        // 12.5 gives 0.8 * 2.5 / 5 = 0.4, and from 15 on the full 0.8 holds.
        mGlobalAlpha *= (face.score - kMinFaceScore) / (kFullStrengthScore - kMinFaceScore);
    }
    return true;
}

// Warps one layer onto the live face: the layer is read at the reference face's coordinates, the
// base at the live ones, and the result is drawn at the live vertices. The target must be another
// texture than the base, which is read during the draw.
void BeautifulMakeupFilter::drawFaceLayer(const LumoTexture& layer, const LumoTexture& base, const LumoTexture& target,
                                          int blend) {
    bindRenderTarget(target);
    LumoTexture source, destination;
    source.copyTextureInfo(layer);
    destination.copyTextureInfo(base);
    mFilmProgram->setSrcTexture(&source, &mNormalTexCoords[0][0]);
    mFilmProgram->setDstTexture(&destination, &mFaceTexCoords[0][0]);
    mFilmProgram->setBlendType(blend);
    DrawParams draw = meshDraw(&mFaceVertices[0][0], kFaceMeshPointCount, &mFaceTriangles, target);
    draw.alphas = mVertexAlphas;
    draw.alpha = mGlobalAlpha;
    mFilmProgram->draw(&draw);
}

// Gives the frame with the lips made up, valid only inside the changed region, which it first
// widens by the mask's. On null the caller goes on with its other layers over the plain frame.
std::shared_ptr<LumoTexture> BeautifulMakeupFilter::putOnLips(const Layer& lipLayer, const LumoTexture& input,
                                                               MaskRegion* changed) {
    MaskRegion lipRegion;
    std::shared_ptr<LumoTexture> lipMask = drawLipMask(input, &lipRegion);
    if (!lipMask) return nullptr;
    *changed = changed->unitedWith(lipRegion);
    // The mask may reach a little into the mouth opening, where the face mesh draws nothing.
    std::shared_ptr<LumoTexture> lips = clearedTexture(TextureSizeClass_Full, 1.0f, *changed);
    // Wholly drawn over below, where anything reads it.
    std::shared_ptr<LumoTexture> masked = mContext->applyTexture(TextureSizeClass_Full);
    if (!lips || !masked) return nullptr;
    // Covers the whole face mesh; the mask then limits what is kept of it to the lips.
    drawFaceLayer(*lipLayer.texture, input, *lips, lipLayer.blend);
    bindRenderTarget(*masked);
    LumoTexture sources[2];
    sources[0].copyTextureInfo(input);
    sources[1].copyTextureInfo(*lips);
    LumoTexture mask;
    mask.copyTextureInfo(*lipMask);
    DrawParams mix;
    mix.textures = sources;
    mix.textureCount = 2;
    mix.viewport.setFromTexture(input);
    // Blending is off so that the mix replaces the texture's old content, which was not cleared.
    glDisable(GL_BLEND);
    mMaskTextureProgram->setMaskTexture(&mask);
    {
        ScopedScissor scissor(readBox(*changed, *masked));
        mMaskTextureProgram->draw(&mix);
    }
    // The mask is a local too, so the program must not hold on to its address.
    mMaskTextureProgram->setMaskTexture(nullptr);
    return masked;
}

std::shared_ptr<LumoTexture> BeautifulMakeupFilter::onRender(RenderParams* params) {
    if (!mNormalFaceMeasured || mItems.empty()) return params->input;
    LumoTexture input;
    input.copyTextureInfo(*params->input);
    // Has to run before any drawing, since it sets the vertices and the strength used below. The
    // strength is looked at only after it succeeds, because on failure it would still be an
    // earlier frame's.
    if (!countDstKeyPoints(input) || mGlobalAlpha <= 0.0f) return params->input;

    // Only the face changes. The layers are drawn where the face film reads them, around the
    // normal face; the rest around the live face (and the lip mask, which may reach past it),
    // over a copy of the frame.
    Layer lipLayer;
    std::map<int, Layer> blendLayers;
    drawLayers(&lipLayer, &blendLayers, MaskRegion::aroundTexCoords(&mNormalTexCoords[0][0], kFaceMeshPointCount));
    MaskRegion changed = MaskRegion::aroundClipPoints(&mFaceVertices[0][0], kFaceMeshPointCount);
    std::shared_ptr<LumoTexture> base = lipLayer.texture ? putOnLips(lipLayer, input, &changed) : nullptr;
    for (const auto& entry : blendLayers) {
        // Each layer gets a fresh target because the one before it is being read. Alpha 0 keeps
        // everything off the face mesh transparent, so the last mix leaves the frame as it is
        // there.
        std::shared_ptr<LumoTexture> next = clearedTexture(TextureSizeClass_Full, 0.0f, changed);
        // Running out of textures ends the chain; the layers applied so far are still shown.
        if (!next) break;
        drawFaceLayer(*entry.second.texture, base ? *base : input, *next, entry.second.blend);
        base = next;
    }
    if (!base) return params->input;

    // The frame as it was, then the made-up face over it at this frame's strength.
    bindOutputTexture();
    glDisable(GL_BLEND);
    // The copy covers the whole output and comes before the scissor is set, as the mix after it
    // touches only the changed box.
    FullDrawProgram::drawTextureId(mFullDrawProgram.get(), input.id, mOutputTexture.width, mOutputTexture.height,
                                   true);
    ScopedScissor scissor(readBox(changed, mOutputTexture));
    // The strength is applied once, to the finished result: at 0.4 an opaque texel of it is mixed
    // with 0.6 of the frame.
    blendOverKeepingAlpha(*mMeshProgram, [&] { mMeshProgram->draw(*base, false, mGlobalAlpha); });
    return params->output;
}

void BeautifulMakeupFilter::onDestroy() {
    // Cleared first, so a render after this returns its input before it reaches any of the
    // programs dropped below.
    mNormalFaceMeasured = false;
    // Erasing the items also deletes their GL textures, through the deleter set in file2Texture.
    removeMakeup(MakeupWrapperType_All);
    mMeshProgram.reset();
    mFilmProgram.reset();
    mMaskProgram.reset();
    mFeatherProgram.reset();
    mBlurProgram.reset();
    mMaskTextureProgram.reset();
}

}  // namespace filter
}  // namespace lumo
