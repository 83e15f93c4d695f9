// Face effect shaders: the smoothing mix (FaceAdjustProgram), the skin classifiers
// (ColorCollectSkinDetectionProgram, SkinDetectionProgram), the eye brightening
// (BrightEyeProgram), the lookup table (LookupProgram), the grey masks of face regions
// (MaskProgram, MaskFeatherProgram, MaskTextureProgram) and the two face-lifting meshes
// (FaceLiftingProgram_Line, FaceLiftingProgram_VSH). Masks carry one value in r, g and b and are
// read back from the red channel.
#include "glprograms/shaders/ShaderSources.h"

namespace {

// Bright (blue of both images above 0.2) and smooth (little blurred high pass) pixels move
// towards the smoothed image; the skin mask limits it further.
const char* const kBeautyAdjustFragment = R"(#version 100
precision mediump float;
varying vec2 vTexCoord;
uniform sampler2D uTexture;
uniform sampler2D blurTexture;
uniform sampler2D highPassBlurTexture;
uniform sampler2D skinTexture;
uniform int hasSkin;
uniform float intensity;
void main() {
    vec4 source = texture2D(uTexture, vTexCoord);
    vec3 blur = texture2D(blurTexture, vTexCoord).rgb;
    vec3 highPass = texture2D(highPassBlurTexture, vTexCoord).rgb;
    float value = clamp((min(source.b, blur.b) - 0.2) * 5.0, 0.0, 1.0);
    float c = max(max(highPass.r, highPass.g), highPass.b);
    float strength = (1.0 - c / (c + 0.2)) * value * intensity;
    vec3 result = mix(source.rgb, blur, strength);
    if (hasSkin == 1) {
        result = mix(source.rgb, result, texture2D(skinTexture, vTexCoord).x);
    }
    gl_FragColor = vec4(result, source.a);
}
)";

const char* const kObjectMaskFragment = R"(#version 100
precision mediump float;
uniform float uColor;
void main() {
    gl_FragColor = vec4(uColor, uColor, uColor, 1.0);
}
)";

// Searches outwards-in from uRadius texels: d is the nearest distance along the row, then the
// column, at which the other colour is found without a gap. Texels compare within half a level.
const char* const kObjectMaskFeatherFragment = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec2 vTexCoord;
uniform sampler2D uTexture;
uniform float uMaskColor;
uniform float uOtherColor;
uniform float uRadius;
uniform float uTexPixelStepH;
uniform float uTexPixelStepV;
const int kMaxRadius = 64;
bool isOther(float value) {
    return abs(value - uOtherColor) < 0.5 / 255.0;
}
bool otherAt(vec2 step) {
    return isOther(texture2D(uTexture, vTexCoord - step).r) || isOther(texture2D(uTexture, vTexCoord + step).r);
}
void main() {
    vec4 t = texture2D(uTexture, vTexCoord);
    if (isOther(t.r)) {
        gl_FragColor = t;
        return;
    }
    float d = uRadius;
    float start = min(uRadius, float(kMaxRadius));
    for (int k = 0; k < kMaxRadius; ++k) {
        float i = start - float(k);
        if (i < 1.0 || !otherAt(vec2(i * uTexPixelStepH, 0.0))) break;
        d = i;
    }
    start = min(d, float(kMaxRadius));
    for (int k = 0; k < kMaxRadius; ++k) {
        float i = start - float(k);
        if (i < 1.0 || !otherAt(vec2(0.0, i * uTexPixelStepV))) break;
        d = i;
    }
    float value = uRadius > 0.0 ? mix(uMaskColor, uOtherColor, (uRadius - d) / uRadius) : uMaskColor;
    gl_FragColor = vec4(value, value, value, t.a);
}
)";

const char* const kMaskTextureFragment = R"(#version 100
precision mediump float;
varying vec2 vTexCoord;
uniform sampler2D srcTexture;
uniform sampler2D dstTexture;
uniform sampler2D maskTexture;
uniform int hasMask;
void main() {
    vec4 src = texture2D(srcTexture, vTexCoord);
    vec3 dst = texture2D(dstTexture, vTexCoord).rgb;
    vec3 rgb = hasMask == 1 ? mix(src.rgb, dst, texture2D(maskTexture, vTexCoord).x) : dst;
    gl_FragColor = vec4(rgb, src.a);
}
)";

// The extended face mesh drawn in place; the fragment shader does the warp.
const char* const kFaceLiftingLineVertex = R"(#version 100
attribute vec4 aPosition;
attribute vec2 aTexCoordinate;
uniform mat4 uPMVMatrix;
varying vec2 vTexCoord;
void main() {
    gl_Position = uPMVMatrix * aPosition;
    vTexCoord = aTexCoordinate;
}
)";

// Field morphing over four jaw lines (texture coordinates): each destination line (P, Q) places
// the pixel at (u along, v across) it, which the line's source (S, T) turns into a source point;
// the points are blended by weights that fall off with the distance to the line, over the pixel
// itself at weight 1.
const char* const kFaceLiftingLineFragment = R"(#version 100
precision highp float;
varying vec2 vTexCoord;
uniform sampler2D uTexture;
uniform vec2 srcLine[8];
uniform vec2 destLine[8];
uniform float destLineLength[4];
vec2 perp(vec2 a) {
    return vec2(a.y, -a.x);
}
void main() {
    vec2 c = vTexCoord;
    vec2 sum = c;
    float weightSum = 1.0;
    for (int i = 0; i < 4; ++i) {
        float len = destLineLength[i];
        if (len <= 0.0) continue;
        vec2 p = destLine[2 * i];
        vec2 pq = destLine[2 * i + 1] - p;
        vec2 s = srcLine[2 * i];
        vec2 t = srcLine[2 * i + 1];
        float u = dot(c - p, pq) / (len * len);
        float v = dot(c - p, perp(pq)) / len;
        vec2 x = s + u * (t - s) + v * perp(t - s) / len;
        float d = u > 1.0 ? distance(c, t) : (u < 0.0 ? distance(c, s) : abs(v));
        float weight = pow(1.0 / ((0.5 + d) * 2.22), 11.0);
        sum += x * weight;
        weightSum += weight;
    }
    gl_FragColor = texture2D(uTexture, clamp(sum / weightSum, 0.0, 1.0));
}
)";

// Moves each vertex of the extended face mesh towards the slimming targets near it, in frame
// pixels (the face points are texture coordinates, the positions clip space); the texture
// coordinates stay, so the picture follows the vertices.
const char* const kFaceLiftingVertex = R"(#version 100
#define FACE_POINTS_COUNT (468 + 22)
#define FACE_INDEX_COUNT (26 + 20)
#define FACE_INDEX_HALF (FACE_INDEX_COUNT / 2)
attribute vec4 aPosition;
attribute vec2 aTexCoordinate;
uniform mat4 uPMVMatrix;
uniform vec2 facePoints[FACE_POINTS_COUNT];
uniform vec2 faceIndexes[FACE_INDEX_COUNT];
uniform vec2 eyesIndexes;
uniform float faceLiftScale;
uniform vec2 frameSize;
varying vec2 vTexCoord;
vec2 facePoint(float index) {
    int i = int(index);
    if (i < 0 || i >= FACE_POINTS_COUNT) return vec2(0.0);
    return facePoints[i] * frameSize;
}
void main() {
    vec2 c = vec2(aPosition.x + 1.0, 1.0 - aPosition.y) * 0.5 * frameSize;
    float radius = distance(facePoint(eyesIndexes.x), facePoint(eyesIndexes.y)) * 0.5;
    vec2 nose = facePoint(4.0);
    float left = distance(facePoint(93.0), nose);
    float right = distance(facePoint(323.0), nose);
    if (radius > 0.0 && left + right > 0.0) {
        for (int i = 0; i < FACE_INDEX_COUNT; ++i) {
            vec2 record = faceIndexes[i];
            if (record.x == 0.0 && record.y == 0.0) continue;
            float scale = faceLiftScale * (i < FACE_INDEX_HALF ? left : right) / (left + right);
            vec2 origin = facePoint(record.x);
            vec2 target = origin + (facePoint(record.y) - origin) * scale;
            float t = distance(c, origin) / radius;
            if (t < 1.0) c += pow(clamp(1.0 - t, 0.0, 1.0), 2.0) * (target - origin);
        }
    }
    vec2 position = vec2(c.x / frameSize.x * 2.0 - 1.0, 1.0 - c.y / frameSize.y * 2.0);
    gl_Position = uPMVMatrix * vec4(position, aPosition.z, aPosition.w);
    vTexCoord = aTexCoordinate;
}
)";

const char* const kFaceLiftingFragment = R"(#version 100
precision mediump float;
varying vec2 vTexCoord;
uniform sampler2D uTexture;
void main() {
    gl_FragColor = texture2D(uTexture, vTexCoord);
}
)";

// Cb and Cr (0..255, alpha-weighted offsets) near the face's statistics count as skin; variances
// of 0 (no statistics yet) leave everything outside the face mask out.
const char* const kColorCollectSkinFragment = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec2 vTexCoord;
uniform sampler2D uTexture;
uniform sampler2D faceMaskTexture;
uniform float meanCb;
uniform float meanCr;
uniform float varCb;
uniform float varCr;
void main() {
    vec4 mask = texture2D(faceMaskTexture, vTexCoord);
    if (mask.x > 0.0) {
        gl_FragColor = vec4(mask.r, mask.r, mask.r, 1.0);
        return;
    }
    vec4 c = texture2D(uTexture, vTexCoord);
    float gray = 0.0;
    if (varCb > 0.0 && varCr > 0.0) {
        float cb = (-0.168736 * c.r - 0.331264 * c.g + 0.5 * c.b + 0.5 * c.a) * 255.0;
        float cr = (0.5 * c.r - 0.418688 * c.g - 0.081312 * c.b + 0.5 * c.a) * 255.0;
        float p = 2.0 * exp(-0.5 * (cb - meanCb) * (cb - meanCb) / varCb) *
                  exp(-0.5 * (cr - meanCr) * (cr - meanCr) / varCr);
        gray = clamp(p, 0.0, 1.0);
        if (gray >= 0.05) gray = 1.0;
    }
    gl_FragColor = vec4(gray, gray, gray, c.a);
}
)";

// A decision tree over (x1, x2, x3, x4) = (g, b, Cr, Cb) with r, g, b in 0..1.
const char* const kSkinDetectionFragment = R"(#version 100
precision mediump float;
varying vec2 vTexCoord;
uniform sampler2D uTexture;
void main() {
    vec3 c = texture2D(uTexture, vTexCoord).rgb;
    float x1 = c.g;
    float x2 = c.b;
    float x3 = 0.5 * c.r - 0.4187 * c.g - 0.0813 * c.b;
    float x4 = -0.1687 * c.r - 0.3313 * c.g + 0.5 * c.b;
    float pos = 0.0;
    if (x4 <= -0.0615369) {
        if (x3 <= 0.0678488) {
            pos = x3 <= 0.0352417 ? 0.0 : (x2 <= 0.686631 ? 0.0 : 1.0);
        } else {
            pos = x3 <= 0.185183 ? 1.0 : 0.0;
        }
    } else if (x4 <= -0.029597) {
        pos = x3 <= 0.0434402 ? 0.0 : (x1 <= 0.168271 ? 0.0 : 1.0);
    }
    gl_FragColor = vec4(pos);
}
)";

// Inside the eye mask: the colour pulled 60 % towards its 5 x 5 mean, then pushed away from that
// mean five times as far, never darker than before the push; mixed in by intensity x mask. The
// taps step single texels of frames up to 1920 wide: high precision where there is one.
const char* const kBrightEyeFragment = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec2 vTexCoord;
uniform sampler2D uTexture;
uniform sampler2D uMaskTexture;
uniform float uWidth;
uniform float uHeight;
uniform float uIntensity;
void main() {
    vec4 source = texture2D(uTexture, vTexCoord);
    float mask = texture2D(uMaskTexture, vTexCoord).x;
    if (mask == 0.0) {
        gl_FragColor = source;
        return;
    }
    vec3 mean = vec3(0.0);
    for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) {
            mean += texture2D(uTexture, vTexCoord + vec2(float(i) / uWidth, float(j) / uHeight)).rgb;
        }
    }
    mean /= 25.0;
    vec3 soft = mix(source.rgb, mean, 0.6);
    vec3 lifted = max(soft, clamp(soft + (soft - mean) * 5.0, 0.0, 1.0));
    gl_FragColor = mix(source, vec4(lifted, 1.0), uIntensity * mask);
}
)";

// W = lookupTextureWidth, N = squares per row: blue picks two neighbouring squares, red and
// green the texel inside each (offset half a texel, spanning N x N squares of W / N texels).
const char* const kLookupFragment = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec2 vTexCoord;
uniform sampler2D uTexture;
uniform sampler2D lookupTexture;
uniform sampler2D skinTexture;
uniform float lookupTextureWidth;
uniform float lookupTextureSquarePreLine;
uniform int hasSkin;
uniform float intensity;
void main() {
    vec4 source = texture2D(uTexture, vTexCoord);
    float n = lookupTextureSquarePreLine;
    float squareSize = 1.0 / n - 1.0 / lookupTextureWidth;
    float stepSize = 0.5 / lookupTextureWidth;
    float blue = source.b * (n * n - 1.0);
    vec2 quad1 = vec2(floor(blue) - n * floor(floor(blue) / n), floor(floor(blue) / n));
    vec2 quad2 = vec2(ceil(blue) - n * floor(ceil(blue) / n), floor(ceil(blue) / n));
    vec2 texPos1 = vec2(quad1.x / n + stepSize + squareSize * source.r, quad1.y / n + stepSize + squareSize * source.g);
    vec2 texPos2 = vec2(quad2.x / n + stepSize + squareSize * source.r, quad2.y / n + stepSize + squareSize * source.g);
    vec3 graded = mix(texture2D(lookupTexture, texPos1).rgb, texture2D(lookupTexture, texPos2).rgb, fract(blue));
    vec3 result = mix(source.rgb, graded, intensity);
    if (hasSkin == 1) {
        result = mix(source.rgb, result, texture2D(skinTexture, vTexCoord).x);
    }
    gl_FragColor = vec4(result, source.a);
}
)";

const ShaderSource kEntries[] = {
    {"shaders/facial/beauty_adjust_fragment.shader", kBeautyAdjustFragment},
    {"shaders/facial/bright_eye_fragment.frag", kBrightEyeFragment},
    {"shaders/facial/color_collect_skin_detection.frag", kColorCollectSkinFragment},
    {"shaders/facial/face_lifting.fsh", kFaceLiftingFragment},
    {"shaders/facial/face_lifting.vsh", kFaceLiftingVertex},
    {"shaders/facial/face_lifting_line.fsh", kFaceLiftingLineFragment},
    {"shaders/facial/face_lifting_line.vsh", kFaceLiftingLineVertex},
    {"shaders/facial/lookup_fragment.frag", kLookupFragment},
    {"shaders/facial/mask_texture_fragment.frag", kMaskTextureFragment},
    {"shaders/facial/object_mask.frag", kObjectMaskFragment},
    {"shaders/facial/object_mask_feather.frag", kObjectMaskFeatherFragment},
    {"shaders/facial/skin_detection.frag", kSkinDetectionFragment},
};

}  // namespace

ShaderGroup facialShaders() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }
