// Sources the table carries under their keys although no program of the engine asks for them:
// variants of the blur, face and guided-filter passes, and a lip tint over the face mesh. Each is a
// complete GLSL ES 1.00 shader of its own, so that whoever picks one up gets a working pass.
#include "glprograms/shaders/ShaderSources.h"

extern const char kTextureMeshVertex[];  // TextureMeshProgram.cpp

namespace {

// Nine taps along uSingleStepOffset, computed here rather than in the vertex shader; each tap's
// spatial weight is cut by its colour distance from the centre.
const char* const kBilateralBlurFragment = R"(#version 100
precision mediump float;
varying vec2 vTexCoord;
uniform sampler2D uTexture;
uniform vec2 uSingleStepOffset;
uniform float distanceNormalizationFactor;
float spatialWeight(int m) {
    if (m == 1) return 0.15;
    if (m == 2) return 0.12;
    if (m == 3) return 0.09;
    return 0.05;
}
void main() {
    vec4 centre = texture2D(uTexture, vTexCoord);
    vec4 sum = centre * 0.18;
    float total = 0.18;
    for (int m = 1; m <= 4; ++m) {
        float spatial = spatialWeight(m);
        for (int side = 0; side < 2; ++side) {
            vec2 offset = float(side == 0 ? -m : m) * uSingleStepOffset;
            vec4 tapped = texture2D(uTexture, vTexCoord + offset);
            float w = spatial * (1.0 - min(distance(centre, tapped) * distanceNormalizationFactor, 1.0));
            sum += tapped * w;
            total += w;
        }
    }
    gl_FragColor = sum / total;
}
)";

// Softens a grey mask's edge: the mean of a 5 x 5 neighbourhood, eased with smoothstep.
const char* const kFeatheringFragment = R"(#version 100
precision mediump float;
varying vec2 vTexCoord;
uniform sampler2D uTexture;
uniform vec2 uTexelSize;
void main() {
    float sum = 0.0;
    for (int y = -2; y <= 2; ++y) {
        for (int x = -2; x <= 2; ++x) {
            sum += texture2D(uTexture, vTexCoord + vec2(float(x), float(y)) * uTexelSize).r;
        }
    }
    float value = smoothstep(0.0, 1.0, sum / 25.0);
    gl_FragColor = vec4(value, value, value, 1.0);
}
)";

// One direction of a fixed nine-tap Gaussian (sigma 2 texels), paired with the vertex shader
// below, which hands over the step.
const char* const kGaussianPassFragment = R"(#version 100
precision mediump float;
varying vec2 vTexCoord;
varying vec2 vStep;
uniform sampler2D uTexture;
void main() {
    vec4 sum = texture2D(uTexture, vTexCoord) * 0.20417;
    sum += (texture2D(uTexture, vTexCoord - vStep) + texture2D(uTexture, vTexCoord + vStep)) * 0.18018;
    sum += (texture2D(uTexture, vTexCoord - 2.0 * vStep) + texture2D(uTexture, vTexCoord + 2.0 * vStep)) * 0.12383;
    sum += (texture2D(uTexture, vTexCoord - 3.0 * vStep) + texture2D(uTexture, vTexCoord + 3.0 * vStep)) * 0.06629;
    sum += (texture2D(uTexture, vTexCoord - 4.0 * vStep) + texture2D(uTexture, vTexCoord + 4.0 * vStep)) * 0.02763;
    gl_FragColor = sum;
}
)";

const char* const kGaussianPassVertex = R"(#version 100
attribute vec4 aPosition;
attribute vec2 aTexCoordinate;
uniform float texelWidthOffset;
uniform float texelHeightOffset;
varying vec2 vTexCoord;
varying vec2 vStep;
void main() {
    gl_Position = aPosition;
    vTexCoord = aTexCoordinate;
    vStep = vec2(texelWidthOffset, texelHeightOffset);
}
)";

// The median of the 3 x 3 neighbourhood, channel by channel, through a network of min/max
// exchanges that leaves the middle value in v4.
const char* const kMedianBlurFragment = R"(#version 100
precision mediump float;
varying vec2 vTexCoord;
uniform sampler2D uTexture;
uniform vec2 uTexelSize;
#define s2(a, b) t = a; a = min(a, b); b = max(t, b);
#define mn3(a, b, c) s2(a, b); s2(a, c);
#define mx3(a, b, c) s2(b, c); s2(a, c);
#define mnmx3(a, b, c) mx3(a, b, c); s2(a, b);
#define mnmx4(a, b, c, d) s2(a, b); s2(c, d); s2(a, c); s2(b, d);
#define mnmx5(a, b, c, d, e) s2(a, b); s2(c, d); mn3(a, c, e); mx3(b, d, e);
#define mnmx6(a, b, c, d, e, f) s2(a, d); s2(b, e); s2(c, f); mn3(a, b, c); mx3(d, e, f);
vec3 at(float x, float y) {
    return texture2D(uTexture, vTexCoord + vec2(x, y) * uTexelSize).rgb;
}
void main() {
    vec3 t;
    vec3 v0 = at(-1.0, -1.0);
    vec3 v1 = at(0.0, -1.0);
    vec3 v2 = at(1.0, -1.0);
    vec3 v3 = at(-1.0, 0.0);
    vec3 v4 = at(0.0, 0.0);
    vec3 v5 = at(1.0, 0.0);
    vec3 v6 = at(-1.0, 1.0);
    vec3 v7 = at(0.0, 1.0);
    vec3 v8 = at(1.0, 1.0);
    mnmx6(v0, v1, v2, v3, v4, v5)
    mnmx5(v1, v2, v3, v4, v6)
    mnmx4(v2, v3, v4, v7)
    mnmx3(v3, v4, v8)
    gl_FragColor = vec4(v4, texture2D(uTexture, vTexCoord).a);
}
)";

// A cross of four neighbours averaged with the centre where their colour is close to it.
const char* const kBeautyBlurFragment = R"(#version 100
precision mediump float;
varying vec2 vTexCoord;
varying vec4 vNeighbours[2];
uniform sampler2D uTexture;
uniform float uSimilarity;
void main() {
    vec4 centre = texture2D(uTexture, vTexCoord);
    vec4 sum = centre;
    float total = 1.0;
    vec2 taps[4];
    taps[0] = vNeighbours[0].xy;
    taps[1] = vNeighbours[0].zw;
    taps[2] = vNeighbours[1].xy;
    taps[3] = vNeighbours[1].zw;
    for (int i = 0; i < 4; ++i) {
        vec4 tapped = texture2D(uTexture, taps[i]);
        float w = max(0.0, 1.0 - distance(centre.rgb, tapped.rgb) * uSimilarity);
        sum += tapped * w;
        total += w;
    }
    gl_FragColor = vec4(sum.rgb / total, centre.a);
}
)";

const char* const kBeautyBlurVertex = R"(#version 100
attribute vec4 aPosition;
attribute vec2 aTexCoordinate;
uniform mat4 uPMVMatrix;
uniform vec2 uTexelSize;
varying vec2 vTexCoord;
varying vec4 vNeighbours[2];
void main() {
    gl_Position = uPMVMatrix * aPosition;
    vTexCoord = aTexCoordinate;
    vNeighbours[0] = vec4(aTexCoordinate - vec2(uTexelSize.x, 0.0), aTexCoordinate + vec2(uTexelSize.x, 0.0));
    vNeighbours[1] = vec4(aTexCoordinate - vec2(0.0, uTexelSize.y), aTexCoordinate + vec2(0.0, uTexelSize.y));
}
)";

// Magnifies the picture around the two eye centres (texture coordinates) within a radius:
// a pixel at distance d samples nearer the centre, by 1 - scale x (1 - (d / radius)^2).
const char* const kBigEyeFragment = R"(#version 100
precision highp float;
varying vec2 vTexCoord;
uniform sampler2D uTexture;
uniform vec2 leftEyeCenter;
uniform vec2 rightEyeCenter;
uniform float radius;
uniform float scaleRatio;
uniform float aspectRatio;
vec2 enlarge(vec2 c, vec2 centre) {
    vec2 d = (c - centre) * vec2(1.0, aspectRatio);
    float r = length(d);
    if (r >= radius || radius <= 0.0) return c;
    float k = 1.0 - scaleRatio * (1.0 - (r / radius) * (r / radius));
    return centre + (c - centre) * k;
}
void main() {
    vec2 c = enlarge(vTexCoord, leftEyeCenter);
    c = enlarge(c, rightEyeCenter);
    gl_FragColor = texture2D(uTexture, clamp(c, 0.0, 1.0));
}
)";

// Slims in the fragment shader: each of four jaw points pulls the pixels within the radius
// towards its target, strongest at the point; the sample is taken where the pixel came from.
const char* const kFaceLiftingFragmentPC = R"(#version 100
precision highp float;
varying vec2 vTexCoord;
uniform sampler2D uTexture;
uniform vec2 liftOrigins[4];
uniform vec2 liftTargets[4];
uniform float liftRadius;
uniform float aspectRatio;
void main() {
    vec2 c = vTexCoord;
    for (int i = 0; i < 4; ++i) {
        vec2 d = (c - liftOrigins[i]) * vec2(1.0, aspectRatio);
        float t = liftRadius > 0.0 ? length(d) / liftRadius : 1.0;
        if (t < 1.0) {
            float k = (1.0 - t) * (1.0 - t);
            c -= k * (liftTargets[i] - liftOrigins[i]);
        }
    }
    gl_FragColor = texture2D(uTexture, clamp(c, 0.0, 1.0));
}
)";

// The guided filter in one pass, the image guiding itself over a 3 x 3 window per channel:
// a = var / (var + delta), b = mean - a x mean, out = a x I + b.
const char* const kGuidedFragment = R"(#version 100
precision highp float;
varying vec2 vTexCoord;
uniform sampler2D uTexture;
uniform vec2 uTexelSize;
uniform float uDelta;
void main() {
    vec3 mean = vec3(0.0);
    vec3 meanSquare = vec3(0.0);
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            vec3 c = texture2D(uTexture, vTexCoord + vec2(float(x), float(y)) * uTexelSize).rgb;
            mean += c;
            meanSquare += c * c;
        }
    }
    mean /= 9.0;
    meanSquare /= 9.0;
    vec3 variance = max(meanSquare - mean * mean, vec3(0.0));
    vec3 a = variance / (variance + uDelta);
    vec3 b = mean - a * mean;
    vec4 source = texture2D(uTexture, vTexCoord);
    gl_FragColor = vec4(clamp(a * source.rgb + b, 0.0, 1.0), source.a);
}
)";

// The vertical pass of the guided filter's box means: the mean of 2 x uRadius + 1 rows of the
// statistics texture, rows outside it left out.
const char* const kGuidedAverageVFragment = R"(#version 100
precision highp float;
varying vec2 vTexCoord;
uniform sampler2D uTexture;
uniform int uRadius;
uniform float uTexPixelStepV;
const int kMaxRadius = 16;
void main() {
    vec4 sum = vec4(0.0);
    float count = 0.0;
    for (int k = 0; k <= 2 * kMaxRadius; ++k) {
        if (k > 2 * uRadius) break;
        float y = vTexCoord.y + float(k - uRadius) * uTexPixelStepV;
        if (y < 0.0 || y > 1.0) continue;
        sum += texture2D(uTexture, vec2(vTexCoord.x, y));
        count += 1.0;
    }
    gl_FragColor = sum / max(count, 1.0);
}
)";

// The guided filter's last step from the averaged coefficients: a in red, b in green, applied to
// the luminance; the chroma stays.
const char* const kGuidedResultFragment = R"(#version 100
precision highp float;
varying vec2 vTexCoord;
uniform sampler2D uTexture;
uniform sampler2D uCoefficients;
void main() {
    vec4 source = texture2D(uTexture, vTexCoord);
    vec2 ab = texture2D(uCoefficients, vTexCoord).rg;
    float y = dot(source.rgb, vec3(0.299, 0.587, 0.114));
    float smoothed = clamp(ab.x * y + ab.y, 0.0, 1.0);
    gl_FragColor = vec4(clamp(source.rgb + (smoothed - y), 0.0, 1.0), source.a);
}
)";

// A lip colour over the face mesh, drawn with the mesh program's vertex shader: the colour laid
// over the camera picture by the lip mask and each vertex's alpha.
const char* const kLipFragment = R"(#version 100
precision mediump float;
varying vec2 v_texCoord;
varying float v_alpha;
uniform sampler2D u_texture;
uniform sampler2D u_mask;
uniform vec4 u_lipColor;
void main() {
    vec4 camera = texture2D(u_texture, v_texCoord);
    float strength = texture2D(u_mask, v_texCoord).r * u_lipColor.a * v_alpha;
    gl_FragColor = vec4(mix(camera.rgb, camera.rgb * u_lipColor.rgb, strength), camera.a);
}
)";

const ShaderSource kEntries[] = {
    {"shaders/blur/bilateral_blur_fragment.shader", kBilateralBlurFragment},
    {"shaders/blur/feathering.frag", kFeatheringFragment},
    {"shaders/blur/gaussian_pass_fragment.frag", kGaussianPassFragment},
    {"shaders/blur/gaussian_pass_vertex.vert", kGaussianPassVertex},
    {"shaders/blur/median_blur_fragment.shader", kMedianBlurFragment},
    {"shaders/facial/beauty_blur_fragment.shader", kBeautyBlurFragment},
    {"shaders/facial/beauty_blur_vertex.shader", kBeautyBlurVertex},
    {"shaders/facial/big_eye_fragment.shader", kBigEyeFragment},
    {"shaders/facial/face_lifting_fragment-PC.frag", kFaceLiftingFragmentPC},
    {"shaders/guided/guided.frag", kGuidedFragment},
    {"shaders/guided/guided_averge_v.frag", kGuidedAverageVFragment},
    {"shaders/guided/guided_result.frag", kGuidedResultFragment},
    {"shaders/lip/lip.frag", kLipFragment},
    {"shaders/lip/lip.vertex", kTextureMeshVertex},
};

}  // namespace

ShaderGroup spareShaders() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }
