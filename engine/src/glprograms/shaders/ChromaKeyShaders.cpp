// Keying against a colour (ChromaKeyProgram).
#include "glprograms/shaders/ShaderSources.h"

namespace {

// The alpha follows how far a pixel's chroma (Cb, Cr, BT.709 studio range) lies from the key's,
// averaged over the two diagonals through it (the centre on both); the smaller of the averages
// over one texel and over borderSize texels decides. Loop bounds must be constant in ES 1.00:
// borderSize is at most 10. The text opens with an empty line: white space may precede the
// version directive.
const char* const kChromaKeyFragment = R"(
#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec2 vTexCoord;
uniform sampler2D image;
uniform vec4 color;
uniform vec2 chroma_key;
uniform vec2 pixel_size;
uniform float similarity;
uniform float smoothness;
uniform int borderSize;

const vec4 kCb = vec4(-0.100644, -0.338572, 0.439216, 0.501961);
const vec4 kCr = vec4(0.439216, -0.398942, -0.040274, 0.501961);

float chromaDistance(vec3 rgb) {
    vec4 c = vec4(rgb, 1.0);
    return distance(vec2(dot(c, kCb), dot(c, kCr)), chroma_key);
}

float distanceAt(vec2 t) { return chromaDistance(texture2D(image, t).rgb); }

float windowed(int n, float centre) {
    float sum = 2.0 * centre;
    for (int i = 1; i <= 10; ++i) {
        if (i > n) break;
        vec2 a = float(i) * pixel_size;
        vec2 b = vec2(a.x, -a.y);
        sum += distanceAt(vTexCoord + a) + distanceAt(vTexCoord - a) + distanceAt(vTexCoord + b) +
               distanceAt(vTexCoord - b);
    }
    return sum / float(2 * n + 1) / 2.0;
}

void main() {
    vec4 c = texture2D(image, vTexCoord);
    float centre = chromaDistance(c.rgb);
    float near = windowed(1, centre);
    float wide = borderSize == 1 ? near : windowed(borderSize, centre);
    float d = near < wide ? near : wide;
    // A smoothness of 0 is a hard edge at the similarity, not a division by zero.
    float mask = pow(clamp((d - similarity) / max(smoothness, 0.0001), 0.0, 1.0), 1.5);
    gl_FragColor = vec4(c.rgb, c.a * color.a * mask);
}
)";

const ShaderSource kEntries[] = {
    {"shaders/chroma_key/chroma_key.frag", kChromaKeyFragment},
};

}  // namespace

ShaderGroup chromaKeyShaders() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }
