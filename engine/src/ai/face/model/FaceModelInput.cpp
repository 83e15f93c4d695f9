#include "ai/face/model/FaceModelInput.h"

#include "util/Matrix4.h"

namespace lumo {
namespace face {

namespace {

constexpr double kRadiansPerDegree = 0.017453292;

// The region in GL texture space (y up from texture row 0), as floats.
struct CropBox {
    float cx, cy, hw, hh;
};

CropBox cropBox(const FaceRegion& region, int imageHeight) {
    return {float(region.centerX), float(double(imageHeight) - region.centerY), float(region.width * 0.5),
            float(region.height * 0.5)};
}

}  // namespace

bool modelInputFits(int width, int height, int area) {
    return width > 0 && height > 0 && width <= area && height <= area;
}

void meshCropTexCoords(const FaceRegion& region, int imageWidth, int imageHeight, float texCoords[8]) {
    const CropBox box = cropBox(region, imageHeight);
    const float corners[4][2] = {{box.cx - box.hw, box.cy + box.hh},
                                 {box.cx - box.hw, box.cy - box.hh},
                                 {box.cx + box.hw, box.cy + box.hh},
                                 {box.cx + box.hw, box.cy - box.hh}};
    // Mirrored about the centre's row, so read-back row 0 is the region's larger frame y as the
    // mesh placement expects, and turned by the roll so the eyes come out level.
    Matrix4 transform;
    transform.translate(box.cx, box.cy, 0.0f);
    transform.scale(1.0f, -1.0f, 1.0f);
    transform.rotate(float(region.zAngle / -kRadiansPerDegree), 0.0f, 0.0f, 1.0f);
    transform.translate(-box.cx, -box.cy, 0.0f);
    for (int i = 0; i < 4; ++i) {
        float turned[2];
        transform.transformPoint(corners[i], turned);
        texCoords[2 * i] = turned[0] / float(imageWidth);
        texCoords[2 * i + 1] = turned[1] / float(imageHeight);
    }
}

void meshCropQuad(int inputWidth, int inputHeight, float vertices[8]) {
    const float right = float(inputWidth) / float(kLandmarkDrawArea) * 2.0f - 1.0f;
    const float top = float(inputHeight) / float(kLandmarkDrawArea) * 2.0f - 1.0f;
    const float quad[8] = {-1.0f, -1.0f, -1.0f, top, right, -1.0f, right, top};
    for (int i = 0; i < 8; ++i) vertices[i] = quad[i];
}

void landmark10outCropTexCoords(const FaceRegion& region, int imageWidth, int imageHeight, float texCoords[8]) {
    const CropBox box = cropBox(region, imageHeight);
    const float left = (box.cx - box.hw) / float(imageWidth);
    const float right = (box.cx + box.hw) / float(imageWidth);
    const float top = (box.cy + box.hh) / float(imageHeight);
    const float bottom = (box.cy - box.hh) / float(imageHeight);
    // Row 0 samples the region's larger frame y (texture "bottom"), as the mesh crop does and
    // as the ten-point decoding assumes (v = 0 -> centerY + height / 2).
    const float coords[8] = {left, bottom, left, top, right, bottom, right, top};
    for (int i = 0; i < 8; ++i) texCoords[i] = coords[i];
}

void normalizeDetectPixels(const uint8_t* rgba, size_t pixelCount, float* rgb) {
    for (size_t i = 0; i < pixelCount; ++i) {
        for (int c = 0; c < 3; ++c) rgb[3 * i + c] = (float(rgba[4 * i + c]) - 127.5f) / 127.5f;
    }
}

void normalizeLandmarkPixels(const uint8_t* rgba, size_t pixelCount, float* rgb) {
    for (size_t i = 0; i < pixelCount; ++i) {
        for (int c = 0; c < 3; ++c) rgb[3 * i + c] = (float(rgba[4 * i + c]) - 128.0f) * 0.0078125f;
    }
}

}  // namespace face
}  // namespace lumo
