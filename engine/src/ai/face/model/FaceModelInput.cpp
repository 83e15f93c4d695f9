#include "ai/face/model/FaceModelInput.h"

#include <cmath>

#include "ai/face/model/FaceModelGeometry.h"
#include "util/Matrix4.h"

namespace lumo {
namespace face {

namespace {

constexpr double kQuarter = 1.57079632679489661923;  // radians

// The region in GL texture space (y up from texture row 0), as floats.
struct CropBox {
    float cx, cy, hw, hh;
};

// Every frame converts a model input's worth of bytes: a table lookup per value, holding exactly
// what the formula gives, costs less than converting and scaling each one.
struct NormalizeTable {
    float values[256];
};

const NormalizeTable& detectTable() {
    static const NormalizeTable table = [] {
        NormalizeTable t;
        for (int v = 0; v < 256; ++v) t.values[v] = (float(v) - 127.5f) / 127.5f;
        return t;
    }();
    return table;
}

const NormalizeTable& landmarkTable() {
    static const NormalizeTable table = [] {
        NormalizeTable t;
        for (int v = 0; v < 256; ++v) t.values[v] = (float(v) - 128.0f) * 0.0078125f;
        return t;
    }();
    return table;
}

void normalizeWithTable(const uint8_t* rgba, size_t pixelCount, float* rgb, const NormalizeTable& table) {
    for (size_t i = 0; i < pixelCount; ++i) {
        const uint8_t* in = rgba + 4 * i;
        float* out = rgb + 3 * i;
        out[0] = table.values[in[0]];
        out[1] = table.values[in[1]];
        out[2] = table.values[in[2]];
    }
}

CropBox cropBox(const FaceRegion& region, int imageHeight) {
    return {float(region.centerX), float(double(imageHeight) - region.centerY), float(region.width * 0.5),
            float(region.height * 0.5)};
}

}  // namespace

double nearestQuarterTurn(double angle) {
    const double quarters = std::nearbyint(angle / kQuarter);
    if (!std::isfinite(quarters) || quarters == 0.0) return 0.0;
    // Whole turns off; a half turn either way is -pi, the end of [-pi, pi) it belongs to.
    double folded = std::fmod(quarters, 4.0);
    if (folded >= 2.0) folded -= 4.0;
    if (folded < -2.0) folded += 4.0;
    return folded * kQuarter;
}

void nearestQuarterTurns(double angle, double turns[2]) {
    turns[0] = nearestQuarterTurn(angle);
    // The neighbour on the angle's side of the nearer one.
    const double offset = FaceModelGeometry::foldAngle(angle - turns[0]);
    turns[1] = FaceModelGeometry::foldAngle(turns[0] + (offset >= 0.0 ? kQuarter : -kQuarter));
}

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
    const double turn = nearestQuarterTurn(region.zAngle);
    if (turn != 0.0) {
        FaceRegion turned = region;
        turned.zAngle = turn;
        meshCropTexCoords(turned, imageWidth, imageHeight, texCoords);
        return;
    }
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
    normalizeWithTable(rgba, pixelCount, rgb, detectTable());
}

void normalizeLandmarkPixels(const uint8_t* rgba, size_t pixelCount, float* rgb) {
    normalizeWithTable(rgba, pixelCount, rgb, landmarkTable());
}

}  // namespace face
}  // namespace lumo
