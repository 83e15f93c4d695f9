#include "game_engine_changes/BlendShaderSources.h"

#include <cstring>
#include <vector>

#include "QuonBlendLibrary.h"
#include "cocos/renderer/backend/ShaderSources.h"

namespace cocos2d {

namespace {

// The background's texel is looked up from the fragment's place: at the blend library's medium
// precision the coordinate misses by up to a pixel in a frame of a few hundred, and edges behind
// a blending sprite came out smeared.
#define BACK_PRECISION_HEAD                  \
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"    \
    "#define BACK_PRECISION highp\n"         \
    "#else\n"                                \
    "#define BACK_PRECISION mediump\n"       \
    "#endif\n"

const char kPositionTextureColorMain[] = BACK_PRECISION_HEAD R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D u_texture3;
uniform int u_effectType;
uniform BACK_PRECISION float u_width;
uniform BACK_PRECISION float u_height;
void main() {
    vec4 blendColor = v_fragmentColor * texture2D(u_texture, v_texCoord);
    BACK_PRECISION vec2 backCoord = vec2(gl_FragCoord.x / u_width, gl_FragCoord.y / u_height);
    vec4 baseColor = texture2D(u_texture3, backCoord);
    gl_FragColor = quon_blend(baseColor, blendColor, u_effectType);
}
)";

// Alpha from the red channel of a second texture.
const char kEtc1Main[] = BACK_PRECISION_HEAD R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D u_texture1;
uniform sampler2D u_texture3;
uniform int u_effectType;
uniform BACK_PRECISION float u_width;
uniform BACK_PRECISION float u_height;
void main() {
    vec4 blendColor = v_fragmentColor *
        vec4(texture2D(u_texture, v_texCoord).rgb, texture2D(u_texture1, v_texCoord).r);
    BACK_PRECISION vec2 backCoord = vec2(gl_FragCoord.x / u_width, gl_FragCoord.y / u_height);
    vec4 baseColor = texture2D(u_texture3, backCoord);
    gl_FragColor = quon_blend(baseColor, blendColor, u_effectType);
}
)";

struct BlendShaderBuffers {
    std::vector<char> positionTextureColor;
    std::vector<char> etc1;
    bool built = false;
};

// Room for the library, the main and the terminator (each array's size counts its own).
BlendShaderBuffers allocateBlendShaderSources() {
    BlendShaderBuffers buffers;
    buffers.positionTextureColor.resize(sizeof(kQuonBlendLibrary) + sizeof(kPositionTextureColorMain) - 1);
    buffers.etc1.resize(sizeof(kQuonBlendLibrary) + sizeof(kEtc1Main) - 1);
    return buffers;
}

BlendShaderBuffers gBlendShaderBuffers = allocateBlendShaderSources();

const char* fill(std::vector<char>& buffer, const char* main) {
    std::memcpy(buffer.data(), kQuonBlendLibrary, sizeof(kQuonBlendLibrary) - 1);
    std::strcpy(buffer.data() + sizeof(kQuonBlendLibrary) - 1, main);
    return buffer.data();
}

}  // namespace

// In the blend library's precision, so that these give the very colours of the blend versions.
const char* const kPlainSpriteFragment = R"(#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord);
}
)";

const char* const kScreenSpriteFragment = R"(#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    vec4 blendColor = v_fragmentColor * texture2D(u_texture, v_texCoord);
    gl_FragColor = vec4(blendColor.rgb * blendColor.a, 1.0);
}
)";

void buildBlendShaderSources() {
    BlendShaderBuffers& buffers = gBlendShaderBuffers;
    if (buffers.built) return;
    positionTextureColor_frag = fill(buffers.positionTextureColor, kPositionTextureColorMain);
    etc1_frag = fill(buffers.etc1, kEtc1Main);
    buffers.built = true;
}

}  // namespace cocos2d
