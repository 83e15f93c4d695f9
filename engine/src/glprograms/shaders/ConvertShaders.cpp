// Colour conversion between RGBA frames and YUV 4:2:0 planes.
#include "glprograms/shaders/ShaderSources.h"

namespace {

// The download's building blocks; YUVDownloadProgram appends the main function that picks the
// region by t for its format. The target's rows carry the planes as one continuous byte stream,
// four bytes per texel: Y in t < 0.25, chroma up to t < 0.375.
const char* const kRgbToYuv = R"(#version 100
precision highp float;
uniform sampler2D uTexture;
uniform float uWidth;
uniform float uHeight;
varying vec2 vTexCoord;

// Full-range BT.601.
float rgbToY(vec3 rgb) { return dot(rgb, vec3(0.299, 0.587, 0.114)); }
float rgbToU(vec3 rgb) { return dot(rgb, vec3(-0.169, -0.331, 0.499)) + 0.5; }
float rgbToV(vec3 rgb) { return dot(rgb, vec3(0.499, -0.418, -0.0813)) + 0.5; }

// Source pixel of the first value this texel carries. Texel i of output row j stands for the
// values i*k .. i*k + k - 1 of the row-major stream, where a stream row is f source rows.
vec2 sourcePosition(float regionStart, float k, float f) {
    float i = floor(uWidth * vTexCoord.x);
    float j = floor(uHeight * (vTexCoord.y - regionStart));
    float n = i * k;
    float x = mod(n, uWidth);
    float y = (j * k + floor(n / uWidth)) * f;
    return vec2(x, y);
}

// Sampled at the pixel's corner.
vec3 sampleAt(float x, float y) {
    return texture2D(uTexture, vec2(x / uWidth, y / uHeight)).rgb;
}

// Chroma is computed once per 2 x 2 block of source pixels.
vec3 average4(float x, float y) {
    return (sampleAt(x, y) + sampleAt(x + 1.0, y) + sampleAt(x, y + 1.0) + sampleAt(x + 1.0, y + 1.0)) * 0.25;
}

// Y of four neighbouring pixels (t < 0.25).
vec4 yTexel() {
    vec2 p = sourcePosition(0.0, 4.0, 1.0);
    return vec4(rgbToY(sampleAt(p.x, p.y)), rgbToY(sampleAt(p.x + 1.0, p.y)),
                rgbToY(sampleAt(p.x + 2.0, p.y)), rgbToY(sampleAt(p.x + 3.0, p.y)));
}

// Four values of one chroma plane (I420, YV12) for source columns x, x+2, x+4, x+6.
vec4 planarChromaTexel(float regionStart, bool takeU) {
    vec2 p = sourcePosition(regionStart, 8.0, 2.0);
    vec4 values;
    for (int c = 0; c < 4; ++c) {
        vec3 rgb = average4(p.x + 2.0 * float(c), p.y);
        float value = takeU ? rgbToU(rgb) : rgbToV(rgb);
        if (c == 0) values.x = value;
        else if (c == 1) values.y = value;
        else if (c == 2) values.z = value;
        else values.w = value;
    }
    return values;
}

// Interleaved chroma pairs (NV12: U, V; NV21: V, U) for source columns x and x+2.
vec4 interleavedChromaTexel(bool uFirst) {
    vec2 p = sourcePosition(0.25, 4.0, 2.0);
    vec3 a = average4(p.x, p.y);
    vec3 b = average4(p.x + 2.0, p.y);
    vec2 first = vec2(rgbToU(a), rgbToV(a));
    vec2 second = vec2(rgbToU(b), rgbToV(b));
    return uFirst ? vec4(first, second) : vec4(first.yx, second.yx);
}
)";

// NV12 planes (Y as luminance, interleaved U, V as luminance-alpha) back to RGBA.
const char* const kYuvToRgba = R"(#version 100
precision highp float;
uniform sampler2D uTextureY;
uniform sampler2D uTextureU;
varying vec2 vTexCoord;
void main() {
    float y = texture2D(uTextureY, vTexCoord).r;
    vec4 chroma = texture2D(uTextureU, vTexCoord);
    float u = chroma.r - 0.5;
    float v = chroma.a - 0.5;
    gl_FragColor = vec4(y + 1.402 * v, y - 0.344 * u - 0.714 * v, y + 1.772 * u, 1.0);
}
)";

const ShaderSource kEntries[] = {
    {"shaders/convert/rgb_to_yuv.frag", kRgbToYuv},
    {"shaders/convert/yuv_to_rgba.frag", kYuvToRgba},
};

}  // namespace

ShaderGroup convertShaders() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }
