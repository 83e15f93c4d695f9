/*
 * Grades a frame through a 3D texture built from a flat table of squares, so one linearly filtered
 * fetch interpolates all three colour channels. init must run first, since it makes the shader and
 * the sampler, and makeCube must succeed before onDraw has anything to draw with. The cube and its
 * side length are set and cleared together, and the same context has to be current throughout.
 */
#include "filters/lookup/LookupCubeProgram.h"

#include "eagl/EAGLContext.h"
#include "gl/GLUtils.h"

namespace {

const char* const kCubeVertex = R"(#version 300 es
in vec4 aPosition;
in vec2 aTexCoordinate;
uniform mat4 uPMVMatrix;
out vec2 vTexCoord;
void main() {
    gl_Position = uPMVMatrix * aPosition;
    vTexCoord = aTexCoordinate;
}
)";

// The texel centres 0.5 .. side - 0.5 stand for the levels 0..1 of each channel, as in the
// table's squares.
const char* const kCubeFragment = R"(#version 300 es
precision highp float;
precision highp sampler3D;
in vec2 vTexCoord;
uniform sampler2D uTexture;
uniform sampler3D lookupCube;
uniform sampler2D skinTexture;
uniform float cubeSide;
uniform int hasSkin;
uniform float intensity;
out vec4 fragColor;
void main() {
    vec4 source = texture(uTexture, vTexCoord);
    vec3 graded = texture(lookupCube, source.rgb * ((cubeSide - 1.0) / cubeSide) + 0.5 / cubeSide).rgb;
    vec3 result = mix(source.rgb, graded, intensity);
    if (hasSkin == 1) {
        result = mix(source.rgb, result, texture(skinTexture, vTexCoord).x);
    }
    fragColor = vec4(result, source.a);
}
)";

}  // namespace

LookupCubeProgram::LookupCubeProgram() : ownerContext(eagl::currentContext()) {}

LookupCubeProgram::~LookupCubeProgram() {
    // Texture names belong to a context, so deleting under another one could hit an unrelated
    // texture with the same number.
    if (eagl::currentContext() != ownerContext) return;
    dropCube();
}

void LookupCubeProgram::init() {
    programHandle = createProgram(kCubeVertex, kCubeFragment);
    texelSampler = std::make_unique<SamplerObject>(GL_NEAREST);
}

// Any earlier cube is dropped before the checks, so a false result leaves none and onDraw returns
// -1 until a later call succeeds.
bool LookupCubeProgram::makeCube(const lumo::LumoTexture& table, int width, int squaresPerLine) {
    dropCube();
    const int s = squaresPerLine > 0 ? width / squaresPerLine : 0;
    // A width of 512 with 8 squares per line gives s = 64 = 8 * 8, which passes. Multiplying back
    // catches the remainder lost in the division: 515 / 8 is also 64, but 64 * 8 is not 515.
    if (table.id <= 0 || s <= 1 || s != squaresPerLine * squaresPerLine || s * squaresPerLine != width ||
        table.width != width || table.height != width) {
        return false;
    }
    // Only the read binding is changed, and it is put back below, so the caller's framebuffers
    // stay as they were.
    GLint previousRead = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    GLuint reader = 0;
    glGenFramebuffers(1, &reader);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, reader);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, static_cast<GLuint>(table.id), 0);
    const bool readable = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (readable) {
        glGenTextures(1, &cube);
        glBindTexture(GL_TEXTURE_3D, cube);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        glTexStorage3D(GL_TEXTURE_3D, 1, GL_RGBA8, s, s, s);
        // Square q (row q / N of squares from the table's first row, column q % N) is slice q.
        for (int q = 0; q < s; ++q) {
            // With 8 squares of 64 per line, slice 10 is copied from column 2, row 1, at origin
            // (128, 64).
            glCopyTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, q, (q % squaresPerLine) * s, (q / squaresPerLine) * s, s, s);
        }
        glBindTexture(GL_TEXTURE_3D, 0);
        side = s;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    glDeleteFramebuffers(1, &reader);
    LUMO_GL_CHECK("LookupCubeProgram::makeCube");
    return readable;
}

void LookupCubeProgram::dropCube() {
    if (cube) glDeleteTextures(1, &cube);
    cube = 0;
    side = 0;
}

int LookupCubeProgram::onDraw(DrawParams* params) {
    if (!params->textures || !cube) return -1;
    const lumo::LumoTexture& source = params->textures[0];
    glUseProgram(static_cast<GLuint>(programHandle));
    bindStandardQuad(kMirrorMatrix);
    bindTexture2D("uTexture", static_cast<GLuint>(source.id), 0);
    // At equal size the nearest sampler overrides the texture's own filtering, so pixels are
    // graded unblended; a scaled draw keeps that filtering. The sampler must be unbound afterwards
    // or it would affect later draws on unit 0.
    const bool oneToOne = params->viewport.width == source.width && params->viewport.height == source.height;
    if (oneToOne) texelSampler->bind(0);
    // The cube needs a unit of its own, because GL rejects a draw in which samplers of different
    // types share one.
    bindTexture("lookupCube", cube, GL_TEXTURE_3D, 1);
    // For side 64 the shader maps level 0 to 0.5 / 64 and level 1 to 63.5 / 64, the centres of the
    // first and last texels.
    setUniform1f("cubeSide", static_cast<float>(side));
    setUniform1i("hasSkin", skinTexture ? 1 : 0);
    if (skinTexture) bindTexture2D("skinTexture", static_cast<GLuint>(skinTexture->id), 2);
    setUniform1f("intensity", intensity);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (oneToOne) SamplerObject::unbind(0);
    // Unit 0 is made active again after the cube is unbound, so later code that binds without
    // choosing a unit doesn't land on unit 1.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_3D, 0);
    glActiveTexture(GL_TEXTURE0);
    LUMO_GL_CHECK("onDraw");
    return 0;
}
