// Box means along one direction (AverageProgram), drawn over the plain quad.
#include "glprograms/shaders/ShaderSources.h"

// Also the guided-filter programs' vertex shader: plain quad, no matrix. An array, so that the
// other group's table refers to it by address and is filled before any dynamic initialisation.
extern const char kPlainQuadVertex[];
const char kPlainQuadVertex[] = R"(#version 100
attribute vec4 aPosition;
attribute vec2 aTexCoordinate;
varying vec2 vTexCoord;
void main() {
    gl_Position = aPosition;
    vTexCoord = aTexCoordinate;
}
)";

namespace {

// Negative coordinates are mirrored back in; taps beyond 1.0 are left out of the mean.
const char* const kAverageFragment = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec2 vTexCoord;
uniform sampler2D uTexture;
uniform int uRadius;
uniform float uTexPixelStepH;
uniform float uTexPixelStepV;
uniform int hOrV;
const int kMaxRadius = 16;
void main() {
    vec4 sum = vec4(0.0);
    float count = 0.0;
    for (int k = 0; k <= 2 * kMaxRadius; ++k) {
        if (k > 2 * uRadius) break;
        int i = k - uRadius;
        vec2 c = hOrV == 1 ? vec2(vTexCoord.x, vTexCoord.y + float(i) * uTexPixelStepV)
                           : vec2(vTexCoord.x + float(i) * uTexPixelStepH, vTexCoord.y);
        c = abs(c);
        if (c.x > 1.0 || c.y > 1.0) continue;
        sum += texture2D(uTexture, c);
        count += 1.0;
    }
    gl_FragColor = sum / max(count, 1.0);
}
)";

const ShaderSource kEntries[] = {
    {"shaders/average/average.frag", kAverageFragment},
    {"shaders/average/average.vertex", kPlainQuadVertex},
};

}  // namespace

ShaderGroup averageShaders() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }
