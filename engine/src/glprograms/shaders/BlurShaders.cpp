// Bilateral blur, 3x3 convolution and high pass (BilateralBlurProgram, BoxFilterProgram,
// HighPassProgram), over the standard quad with the mirror matrix.
#include "glprograms/shaders/ShaderSources.h"

namespace {

// Nine samples m = -4..4 steps along uSingleStepOffset.
const char* const kBilateralVertex = R"(#version 100
attribute vec4 aPosition;
attribute vec2 aTexCoordinate;
uniform mat4 uPMVMatrix;
uniform vec2 uSingleStepOffset;
varying vec2 blurCoordinates[9];
void main() {
    gl_Position = uPMVMatrix * aPosition;
    blurCoordinates[0] = aTexCoordinate - 4.0 * uSingleStepOffset;
    blurCoordinates[1] = aTexCoordinate - 3.0 * uSingleStepOffset;
    blurCoordinates[2] = aTexCoordinate - 2.0 * uSingleStepOffset;
    blurCoordinates[3] = aTexCoordinate - uSingleStepOffset;
    blurCoordinates[4] = aTexCoordinate;
    blurCoordinates[5] = aTexCoordinate + uSingleStepOffset;
    blurCoordinates[6] = aTexCoordinate + 2.0 * uSingleStepOffset;
    blurCoordinates[7] = aTexCoordinate + 3.0 * uSingleStepOffset;
    blurCoordinates[8] = aTexCoordinate + 4.0 * uSingleStepOffset;
}
)";

// Spatial weights 0.05, 0.09, 0.12, 0.15, 0.18 (centre) and back, each cut by the sample's RGBA
// distance from the centre.
const char* const kBilateralFragment = R"(#version 100
precision mediump float;
uniform sampler2D uTexture;
uniform float distanceNormalizationFactor;
varying vec2 blurCoordinates[9];
vec4 centre;
vec4 sum;
float total;
void tap(vec2 coordinate, float weight) {
    vec4 tapped = texture2D(uTexture, coordinate);
    float w = weight * (1.0 - min(distance(centre, tapped) * distanceNormalizationFactor, 1.0));
    total += w;
    sum += tapped * w;
}
void main() {
    centre = texture2D(uTexture, blurCoordinates[4]);
    total = 0.18;
    sum = centre * 0.18;
    tap(blurCoordinates[0], 0.05);
    tap(blurCoordinates[1], 0.09);
    tap(blurCoordinates[2], 0.12);
    tap(blurCoordinates[3], 0.15);
    tap(blurCoordinates[5], 0.15);
    tap(blurCoordinates[6], 0.12);
    tap(blurCoordinates[7], 0.09);
    tap(blurCoordinates[8], 0.05);
    gl_FragColor = sum / total;
}
)";

// The taps step single texels of frames up to 1920 wide: at medium precision (which llvmpipe
// and mobile GPUs run as 16-bit floats) a tap near the middle of the frame lands a sixth of a
// texel off, enough to blur a sharpened edge. High precision where the driver offers it.
const char* const kBoxFilterFragment = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec2 vTexCoord;
uniform sampler2D uTexture;
uniform vec2 uStepOffsets;
uniform float uKernels[9];
uniform float uScale;
vec3 tap(float dx, float dy) {
    return texture2D(uTexture, vTexCoord + vec2(dx, dy) * uStepOffsets).rgb;
}
void main() {
    vec3 sum = tap(-1.0, -1.0) * uKernels[0] + tap(0.0, -1.0) * uKernels[1] + tap(1.0, -1.0) * uKernels[2]
             + tap(-1.0, 0.0) * uKernels[3] + tap(0.0, 0.0) * uKernels[4] + tap(1.0, 0.0) * uKernels[5]
             + tap(-1.0, 1.0) * uKernels[6] + tap(0.0, 1.0) * uKernels[7] + tap(1.0, 1.0) * uKernels[8];
    gl_FragColor = vec4(sum * uScale, 1.0);
}
)";

const char* const kHighPassFragment = R"(#version 100
precision mediump float;
varying vec2 vTexCoord;
uniform sampler2D uTexture;
uniform sampler2D blurTexture;
void main() {
    vec3 d = texture2D(uTexture, vTexCoord).rgb - texture2D(blurTexture, vTexCoord).rgb;
    gl_FragColor = vec4(clamp(2.0 * d * d * 24.0, 0.0, 1.0), 1.0);
}
)";

const ShaderSource kEntries[] = {
    {"shaders/blur/bilateral_blur_fragment2.shader", kBilateralFragment},
    {"shaders/blur/bilateral_blur_vertex2.shader", kBilateralVertex},
    {"shaders/blur/box_filter_fragment.frag", kBoxFilterFragment},
    {"shaders/blur/highpass_fragment.shader", kHighPassFragment},
};

}  // namespace

ShaderGroup blurShaders() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }
