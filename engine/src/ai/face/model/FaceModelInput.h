// Geometry and pixel conversion of the face models' inputs: the quads and texture coordinates
// with which a landmark crop is drawn, and the read-back pixels turned into input floats.
// Texture coordinates follow the face convention: frame point (x, y) is (x / w, 1 - y / h).
// Quads list their corners in strip order (-x-y, -x+y, +x-y, +x+y) as x, y pairs, and each
// texture coordinate array gives the matching corner of the frame at the same index; read-back
// row 0 is the quad's -y edge, which the model sees as its top row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ai/face/model/FaceTypes.h"

namespace lumo {
namespace face {

// Drawing areas the crops are drawn into; a model input must fit inside its area.
constexpr int kLandmarkDrawArea = 600;        // mesh model, the input at the area's lower left
constexpr int kLandmark10outDrawArea = 64;    // ten-point model

// Whether a model input of width x height can be drawn and read back from an area x area square.
bool modelInputFits(int width, int height, int area);

// Mesh crop: the region turned by its roll angle about its centre.
void meshCropTexCoords(const FaceRegion& region, int imageWidth, int imageHeight, float texCoords[8]);
// The W x H lower-left corner of the 600 x 600 drawing area, in normalised device coordinates.
void meshCropQuad(int inputWidth, int inputHeight, float vertices[8]);

// The multiple of a quarter turn nearest to `angle` (radians), in [-pi, pi): 0 for an angle
// within 45 degrees of upright.
double nearestQuarterTurn(double angle);
// The two multiples of a quarter turn nearest to `angle`, the nearer first, each in [-pi, pi).
void nearestQuarterTurns(double angle, double turns[2]);

// Ten-point crop: the region turned by the quarter turn nearest its roll, drawn over the full
// quad (-1, -1) .. (1, 1). A face within 45 degrees of upright is cut out upright (the model
// measures the roll); a face lying on its side or upside down is turned upright first, since
// the model reads only nearly upright faces. For a turn of 0 it equals meshCropTexCoords of the
// unrolled region corner by corner.
void landmark10outCropTexCoords(const FaceRegion& region, int imageWidth, int imageHeight, float texCoords[8]);

// RGBA bytes to RGB floats (v - 127.5) / 127.5, in [-1, 1]; alpha dropped. Detector input.
void normalizeDetectPixels(const uint8_t* rgba, size_t pixelCount, float* rgb);
// RGBA bytes to RGB floats (v - 128) / 128; alpha dropped. Landmark model inputs.
void normalizeLandmarkPixels(const uint8_t* rgba, size_t pixelCount, float* rgb);

}  // namespace face
}  // namespace lumo
