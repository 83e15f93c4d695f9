// The person mask: mixing it into a frame's alpha (ImageMixinProgram), smoothing it over
// neighbouring frames (MaskMixinProgram) and tinting the person it marks (ForegroundProgram).
#include "glprograms/shaders/ShaderSources.h"

namespace {

// The mask channel "alphaChannel" of a texel. ES 1.00 fragment shaders need not index vectors
// with a uniform, so the channel is picked by comparison.
#define LUMO_PICK_CHANNEL \
    "uniform int alphaChannel;\n" \
    "float pick(vec4 m) {\n" \
    "    if (alphaChannel == 0) return m.r;\n" \
    "    if (alphaChannel == 1) return m.g;\n" \
    "    if (alphaChannel == 2) return m.b;\n" \
    "    return m.a;\n" \
    "}\n"

const char* const kImageMixinFragment = R"(#version 100
precision mediump float;
varying vec2 vTexCoord;
uniform sampler2D uTexture;
uniform sampler2D uTextureSegment;
)" LUMO_PICK_CHANNEL R"(void main() {
    vec4 c = texture2D(uTexture, vTexCoord);
    gl_FragColor = vec4(c.rgb, pick(texture2D(uTextureSegment, vTexCoord)));
}
)";

// A hole in one frame between two frames that agree is filled; then a 1-8-1 blend over time,
// with near-certain values pushed to the ends.
const char* const kMaskMixinFragment = R"(#version 100
precision mediump float;
varying vec2 vTexCoord;
uniform sampler2D uCurrentTexture;
uniform sampler2D uNextTexture;
uniform sampler2D uPrevTexture;
uniform int textureCount;
)" LUMO_PICK_CHANNEL R"(void main() {
    float now = pick(texture2D(uCurrentTexture, vTexCoord));
    float prev = now;
    float next = now;
    if (textureCount > 1) next = pick(texture2D(uNextTexture, vTexCoord));
    if (textureCount > 2) prev = pick(texture2D(uPrevTexture, vTexCoord));
    if (prev >= 0.5 && next >= 0.5 && now < 0.5) now = (prev + next) / 2.0;
    float v = 0.1 * prev + 0.8 * now + 0.1 * next;
    if (v > 0.8) {
        v = 1.0;
    } else if (v < 0.2) {
        v = 0.0;
    }
    gl_FragColor = vec4(v, v, v, v);
}
)";

// A half-transparent red over the pixels whose alpha marks the person.
const char* const kForegroundFragment = R"(#version 100
precision mediump float;
varying vec2 vTexCoord;
uniform sampler2D uTexture;
void main() {
    float a = texture2D(uTexture, vTexCoord).a;
    if (a >= 0.5) {
        a = 1.0;
    } else if (a <= 0.3) {
        a = 0.0;
    } else {
        a = (a - 0.3) * 5.0;
    }
    gl_FragColor = a >= 0.49 ? vec4(a, 0.0, 0.0, 0.5) : vec4(0.0);
}
)";

const ShaderSource kEntries[] = {
    {"shaders/segment/image_mixin.frag", kImageMixinFragment},
    {"shaders/segment/mask_mixin.frag", kMaskMixinFragment},
    {"shaders/segment/foreground.frag", kForegroundFragment},
};

}  // namespace

ShaderGroup segmentShaders() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }
