/*
 * Draws each face, up to the number of textures, as a textured mesh into a square texture of its
 * own. onInit() creates the textures and publishes their descriptors; onRender() redraws those
 * same textures from the current landmarks. fitFacePoints() fills position and texture coordinate
 * arrays that hold one face at a time, so each fit must be followed by its draw before the next
 * face is fitted. onDestroy() deletes the textures and withdraws the published item.
 */
#include "filters/face_segment/FaceSegmentFilter.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#include "ai/face/FaceMeshTopology.h"
#include "ai/face/FaceResults.h"
#include "core/LumoContext.h"
#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/base/TextureMeshProgram.h"

using namespace lumo;

namespace {
// The whole mesh, eye and mouth openings included: the cut-out shows the face as it is.
constexpr int kWholeFace = 2;
}  // namespace

FaceSegmentFilter::FaceSegmentFilter(const std::shared_ptr<LumoContext>& context, FilterType type)
    : Filter(context, type) {}

FaceSegmentFilter::~FaceSegmentFilter() = default;

void FaceSegmentFilter::onInit(FilterInitParams* params) {
    // Half the shorter side: a 720x1280 frame gives squares of 360.
    mSide = std::min(params->width / 2, params->height / 2);
    mResult = std::make_shared<FaceSegmentResult>();
    for (int i = 0; i < FaceSegmentResult::kTextureCount; ++i) {
        const GLuint id = create2DTexture(nullptr, mSide, mSide, GL_RGBA);
        mFaceTextures[i] = LumoTexture(static_cast<int>(id), mSide, mSide, 0);
        mResult->textures[i] = FaceSegmentTexture{static_cast<int>(id), mSide, mSide, true};
    }
    // Publishing once is enough, because the texture ids stay the same until onDestroy().
    if (mContext) mContext->setOutputData(OutputDataKey_FaceSegment, mResult);
    mMeshProgram = makeProgram<TextureMeshProgram>();
    mMeshProgram->setBlendEnable(false);
    int count = 0;
    const int* triangles = getFaceMeshTriangles(&count, kWholeFace);
    // Copied into unsigned ints, the index type that the draw parameters take.
    mTriangles.assign(triangles, triangles + count);
}

bool FaceSegmentFilter::fitFacePoints(int width, int height, const FaceLandmark& face) {
    // Factors that make both axes of the frame's clip space one unit of length.
    const float cx = height > width ? 1.0f : static_cast<float>(height) / width;
    // For 720x1280, cy is 0.5625 and cx is 1: x then spans 1.125 units for 720 pixels and y 2
    // units for 1280, which is 640 pixels per unit both ways. Without this the rotation below
    // would skew the face.
    const float cy = height > width ? static_cast<float>(width) / height : 1.0f;
    float minX = 99999, maxX = -99999, minY = 99999, maxY = -99999;
    for (int i = 0; i < kFaceMeshPointCount; ++i) {
        const float x = face.points[i][0], y = face.points[i][1];
        // Y is flipped in step with the texture coordinate: y = 0 gives 1 in both, and y = height
        // gives -1 here and 0 there.
        const float X = 2.0f * x / width - 1.0f, Y = -(2.0f * y / height - 1.0f);
        minX = std::min(minX, X);
        maxX = std::max(maxX, X);
        minY = std::min(minY, Y);
        maxY = std::max(maxY, Y);
        // A point exactly on the edge still passes. On false the arrays are partly overwritten, so
        // the caller must not draw them.
        if (minX < -1.0f || maxX > 1.0f || minY < -1.0f || maxY > 1.0f) return false;  // it leaves the frame
        mPositions[i][0] = X * cy;
        mPositions[i][1] = Y * cx;
        mTexCoords[i][0] = x / width;
        mTexCoords[i][1] = 1.0f - y / height;
    }
    // Turned upright about the box's centre before the fit, so that the upright face, not the
    // box of the tilted one, fills the square.
    const float centreX = (minX + maxX) / 2 * cy, centreY = (minY + maxY) / 2 * cx;
    // The negated angle undoes the face's roll; at 0 the points are only moved to the centre.
    const double turn = -face.region.zAngle;
    const float c = static_cast<float>(std::cos(turn)), s = static_cast<float>(std::sin(turn));
    float lowX = 99999, highX = -99999, lowY = 99999, highY = -99999;
    for (auto& position : mPositions) {
        const float dx = position[0] - centreX, dy = position[1] - centreY;
        position[0] = c * dx - s * dy;
        position[1] = s * dx + c * dy;
        lowX = std::min(lowX, position[0]);
        highX = std::max(highX, position[0]);
        lowY = std::min(lowY, position[1]);
        highY = std::max(highY, position[1]);
    }
    // One factor for both axes keeps the proportions. A box of 0.5 by 0.8 gets 2 / 0.8 = 2.5 and
    // becomes 1.25 by 2, with the shorter side centred from -0.625 to 0.625.
    const float scale = 2.0f / std::max(highX - lowX, highY - lowY);
    const float midX = (lowX + highX) / 2, midY = (lowY + highY) / 2;
    for (auto& position : mPositions) {
        position[0] = (position[0] - midX) * scale;
        position[1] = (position[1] - midY) * scale;
    }
    return true;
}

std::shared_ptr<LumoTexture> FaceSegmentFilter::onRender(filter::RenderParams* params) {
    std::shared_ptr<FaceLandmarkResult> result = publishedLandmarks(*mContext);
    // With no face the textures are not even cleared, and the frame goes on as it came.
    if (!result || result->faceCount <= 0) return params->input;
    const int faces = std::min(result->faceCount, FaceSegmentResult::kTextureCount);
    LumoTexture input;
    input.copyTextureInfo(*params->input);
    for (int i = 0; i < faces; ++i) {
        if (!fitFacePoints(input.width, input.height, result->faces[i])) continue;
        bindRenderTarget(mFaceTextures[i]);
        glViewport(0, 0, mSide, mSide);
        // The mesh covers only part of the square, so without this clear the previous picture
        // would show around the face.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawParams draw;
        draw.vertexCount = kFaceMeshPointCount;
        draw.vertices = &mPositions[0][0];
        draw.vertexSize = 2;
        draw.texCoords = &mTexCoords[0][0];
        draw.texCoordSize = 2;
        draw.textures = &input;
        draw.useIndices = true;
        draw.indices = mTriangles.data();
        draw.indexCount = static_cast<int>(mTriangles.size());
        draw.viewport = LumoRectangle(0, 0, mSide, mSide);
        mMeshProgram->draw(&draw);
    }
    return params->input;
}

void FaceSegmentFilter::onDestroy() {
    // The textures go with the filter; holders of the published item see them unavailable.
    for (int i = 0; i < FaceSegmentResult::kTextureCount; ++i) {
        deleteTexture(mFaceTextures[i].id);
        mFaceTextures[i] = LumoTexture();
        if (mResult) mResult->textures[i].available = false;
    }
    // Only our own item: a newer sticker's cut-out filter may have published its own meanwhile.
    if (mContext && mContext->getOutputData(OutputDataKey_FaceSegment) == mResult) {
        mContext->removeOutputData(OutputDataKey_FaceSegment);
    }
    mMeshProgram.reset();
}
