// Colour conversion between RGBA frames and YUV 4:2:0 planes.
#include "glprograms/shaders/ShaderSources.h"

namespace {

// The download's building blocks; YUVDownloadProgram appends the function that lays out the
// planes of its format and the main function. The target's rows, read back bottom row first,
// carry the planes as one continuous byte stream of four bytes per texel: the Y plane, then the
// chroma, then zeros. Every byte is placed by its offset in that stream, so a plane may end in
// the middle of a texel or a row, whatever the frame's width.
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

// (n / d, n mod d) of whole numbers held in floats. The float quotient may land one off next to
// a multiple of d; the remainder's range puts it right. Exact while n stays below 2^24.
vec2 divMod(float n, float d) {
    float q = floor(n / d);
    float r = n - q * d;
    if (r < 0.0) {
        q -= 1.0;
        r += d;
    } else if (r >= d) {
        q += 1.0;
        r -= d;
    }
    return vec2(q, r);
}

// Stream offset of the first of this texel's four bytes.
float texelOffset() {
    float column = floor(uWidth * vTexCoord.x);
    float row = floor(uHeight * vTexCoord.y);
    return (row * uWidth + column) * 4.0;
}

// Source pixel (x, y), sampled at its centre so that no neighbour is filtered in.
vec3 pixelAt(float x, float y) {
    return texture2D(uTexture, vec2((x + 0.5) / uWidth, (y + 0.5) / uHeight)).rgb;
}

float lumaBytes() { return uWidth * uHeight; }
float chromaWidth() { return floor(uWidth * 0.5); }
float chromaPlaneBytes() { return chromaWidth() * floor(uHeight * 0.5); }

// Byte n of the Y plane.
float lumaAt(float n) {
    vec2 p = divMod(n, uWidth);
    return rgbToY(pixelAt(p.y, p.x));
}

// Chroma is computed once per 2 x 2 block of source pixels, from their mean.
vec3 blockMean(float index) {
    vec2 p = divMod(index, chromaWidth());
    float x = 2.0 * p.y;
    float y = 2.0 * p.x;
    return (pixelAt(x, y) + pixelAt(x + 1.0, y) + pixelAt(x, y + 1.0) + pixelAt(x + 1.0, y + 1.0)) * 0.25;
}

// Byte m of one chroma plane (I420, YV12).
float planarChroma(float m, bool takeU) {
    vec3 rgb = blockMean(m);
    return takeU ? rgbToU(rgb) : rgbToV(rgb);
}

// Byte m of an interleaved chroma plane: (U, V) pairs for NV12, (V, U) pairs for NV21.
float interleavedChroma(float m, bool uFirst) {
    vec2 pair = divMod(m, 2.0);
    vec3 rgb = blockMean(pair.x);
    bool takeU = (pair.y < 0.5) == uFirst;
    return takeU ? rgbToU(rgb) : rgbToV(rgb);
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
    gl_FragColor = vec4(clamp(vec3(y + 1.402 * v, y - 0.344 * u - 0.714 * v, y + 1.772 * u), 0.0, 1.0), 1.0);
}
)";

const ShaderSource kEntries[] = {
    {"shaders/convert/rgb_to_yuv.frag", kRgbToYuv},
    {"shaders/convert/yuv_to_rgba.frag", kYuvToRgba},
};

}  // namespace

ShaderGroup convertShaders() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }
