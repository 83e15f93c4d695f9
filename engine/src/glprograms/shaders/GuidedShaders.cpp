// The guided filter's statistics and result passes (GuidedYBlurProgram, GuidedResultProgram),
// drawn over the plain quad. Taps outside the texture are left out of every mean.
#include "glprograms/shaders/ShaderSources.h"

extern const char kPlainQuadVertex[];  // AverageShaders.cpp

namespace {

const char* const kYYAverageFragment = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec2 vTexCoord;
uniform sampler2D uTexture;
uniform int uRadius;
uniform float uDelta;
uniform float uTexPixelStepH;
uniform float uTexPixelStepV;
const int kMaxRadius = 16;
void main() {
    float sumY = 0.0;
    float sumYY = 0.0;
    float count = 0.0;
    for (int k = 0; k <= 2 * kMaxRadius; ++k) {
        if (k > 2 * uRadius) break;
        int i = k - uRadius;
        vec2 c = vec2(vTexCoord.x + float(i) * uTexPixelStepH, vTexCoord.y);
        if (c.x < 0.0 || c.x > 1.0 || c.y < 0.0 || c.y > 1.0) continue;
        float y = dot(texture2D(uTexture, c).rgb, vec3(0.299, 0.587, 0.114));
        sumY += y;
        sumYY += y * y;
        count += 1.0;
    }
    count = max(count, 1.0);
    gl_FragColor = vec4(sumY / count, sumYY / count, 0.0, 0.0);
}
)";

// The variance is kept from going below 0: the 8-bit statistics can put mean Y^2 a level under
// (mean Y)^2, and a negative variance would turn the luminance upside down. With GUIDED_HIGH_PASS
// defined (after the version line) it also writes the high pass of the source against the result
// as its 8-bit texture holds it, into a second target: the high pass program's output, without a
// pass of its own reading the source again.
const char* const kABAverageFragment = R"(#version 100
#ifdef GUIDED_HIGH_PASS
#extension GL_EXT_draw_buffers : require
#endif
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec2 vTexCoord;
uniform sampler2D uY_YYTexture;
uniform sampler2D uTexture;
uniform int uRadius;
uniform float uDelta;
uniform float uTexPixelStepH;
uniform float uTexPixelStepV;
const int kMaxRadius = 16;
void main() {
    float sumA = 0.0;
    float sumB = 0.0;
    float count = 0.0;
    for (int k = 0; k <= 2 * kMaxRadius; ++k) {
        if (k > 2 * uRadius) break;
        int i = k - uRadius;
        vec2 c = vec2(vTexCoord.x + float(i) * uTexPixelStepH, vTexCoord.y);
        if (c.x < 0.0 || c.x > 1.0 || c.y < 0.0 || c.y > 1.0) continue;
        vec2 stats = texture2D(uY_YYTexture, c).xy;
        float variance = max(stats.y - stats.x * stats.x, 0.0);
        float a = variance / (variance + uDelta);
        sumA += a;
        sumB += stats.x - a * stats.x;
        count += 1.0;
    }
    count = max(count, 1.0);
    float a = sumA / count;
    float b = sumB / count;
    vec3 rgb = texture2D(uTexture, vTexCoord).rgb;
    float y = 0.299 * rgb.r + 0.587 * rgb.g + 0.114 * rgb.b;
    float cb = -0.168736 * rgb.r - 0.331264 * rgb.g + 0.5 * rgb.b + 0.5;
    float cr = 0.5 * rgb.r - 0.418688 * rgb.g - 0.081312 * rgb.b + 0.5;
    y = clamp(a * y + b, 0.0, 1.0);
    vec3 result = clamp(vec3(y + 1.402 * (cr - 0.5),
                             y - 0.34414 * (cb - 0.5) - 0.71414 * (cr - 0.5),
                             y + 1.772 * (cb - 0.5)), 0.0, 1.0);
#ifdef GUIDED_HIGH_PASS
    vec3 d = rgb - floor(result * 255.0 + 0.5) / 255.0;
    gl_FragData[0] = vec4(result, 1.0);
    gl_FragData[1] = vec4(clamp(2.0 * d * d * 24.0, 0.0, 1.0), 1.0);
#else
    gl_FragColor = vec4(result, 1.0);
#endif
}
)";

const ShaderSource kEntries[] = {
    {"shaders/guided/guided.vertex", kPlainQuadVertex},
    {"shaders/guided/guided_ab_average.frag", kABAverageFragment},
    {"shaders/guided/guided_y_yy_average.frag", kYYAverageFragment},
};

}  // namespace

ShaderGroup guidedShaders() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }
