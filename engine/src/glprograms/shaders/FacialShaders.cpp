// Face effect shaders: the smoothing mix (FaceAdjustProgram) and the grey masks of face regions
// (MaskProgram, MaskFeatherProgram, MaskTextureProgram). Masks carry one value in r, g and b and
// are read back from the red channel.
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

const ShaderSource kEntries[] = {
    {"shaders/facial/beauty_adjust_fragment.shader", kBeautyAdjustFragment},
    {"shaders/facial/mask_texture_fragment.frag", kMaskTextureFragment},
    {"shaders/facial/object_mask.frag", kObjectMaskFragment},
    {"shaders/facial/object_mask_feather.frag", kObjectMaskFeatherFragment},
};

}  // namespace

ShaderGroup facialShaders() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }
