/*
 * Holds the keying settings and draws an image with them. The setters of ChromaKeyState clamp and
 * convert once, so onDraw only passes stored values to uniforms, and a changed setting shows at
 * the next draw without relinking.
 */
#include "glprograms/chroma_key/ChromaKeyProgram.h"

#include <algorithm>

#include "gl/GLUtils.h"
#include "glprograms/shaders/ShaderTable.h"
#include "texture/LumoTexture.h"

namespace {

constexpr int kDefaultKeyColor = 0x00FF00;

}  // namespace

// The 0.501961 offset is 128 / 255, the neutral chroma. Pure green 0x00FF00 gives Cb 0.501961 -
// 0.338572 = 0.163389 and Cr 0.501961 - 0.398942 = 0.103019.
void keyChromaOf(int color, float out[2]) {
    const float r = static_cast<float>(static_cast<double>(color & 0xFF) / 255.0);
    const float g = static_cast<float>(static_cast<double>((color >> 8) & 0xFF) / 255.0);
    const float b = static_cast<float>(static_cast<double>((color >> 16) & 0xFF) / 255.0);
    out[0] = -0.100644f * r - 0.338572f * g + 0.439216f * b + 0.501961f;
    out[1] = 0.439216f * r - 0.398942f * g - 0.040274f * b + 0.501961f;
}

// Similarity 67 is stored as 0.402 and smoothness 80 as 0.08. borderSize is assigned directly in
// stored units, since setBorderSize(1) would divide down to 0.
ChromaKeyState::ChromaKeyState() {
    setSimilarity(67.0f);
    setSmoothness(80.0f);
    setOpacity(100);
    setKeyColor(kDefaultKeyColor);
    borderSize = 1;
}

void ChromaKeyState::setSimilarity(float v) { similarity = std::clamp(v, 0.0f, 100.0f) * 6.0f / 1000.0f; }

float ChromaKeyState::getSimilarity() const { return similarity * 1000.0f / 6.0f; }

void ChromaKeyState::setSmoothness(float v) { smoothness = std::clamp(v, 0.0f, 100.0f) / 1000.0f; }

float ChromaKeyState::getSmoothness() const { return smoothness * 1000.0f; }

// The alpha is truncated to a whole 8-bit step first: 50 gives 12750 / 100 = 127, hence 127 / 255,
// about 0.498.
void ChromaKeyState::setOpacity(int v) {
    opacity = std::clamp(v, 0, 100);
    color[3] = static_cast<float>(opacity * 255 / 100) / 255.0f;
}

void ChromaKeyState::setKeyColor(int v) {
    keyColor = std::clamp(v, 0, 0xFFFFFF);
    keyChromaOf(keyColor, keyChroma);
}

// Integer division makes steps of ten: 0 to 9 store 0, 19 stores 1 and only 100 stores 10.
void ChromaKeyState::setBorderSize(int v) { borderSize = std::clamp(v, 0, 100) / 10; }

void ChromaKeyProgram::init() {
    programHandle = createProgram(kDefaultVertexShader, getShader("shaders/chroma_key/chroma_key.frag"));
    initGLSLParams();
    LUMO_GL_CHECK("ChromaKeyProgram::init");
}

void ChromaKeyProgram::initGLSLParams() {
    for (const char* name : {"color", "chroma_key", "pixel_size", "similarity", "smoothness", "borderSize"}) {
        getLocation(name, 1);
    }
}

int ChromaKeyProgram::onDraw(DrawParams* params) {
    if (!params->textures) return -1;
    glUseProgram(static_cast<GLuint>(programHandle));
    // The lower bound of 1 keeps the reciprocals in pixel_size finite for an empty viewport and
    // stops a negative size from wrapping to a huge unsigned value.
    viewportWidth = static_cast<unsigned>(std::max(params->viewport.width, 1));
    viewportHeight = static_cast<unsigned>(std::max(params->viewport.height, 1));
    bindStandardQuad(kMirrorMatrix);
    setUniform2f("pixel_size", static_cast<float>(1.0 / viewportWidth), static_cast<float>(1.0 / viewportHeight));
    setUniform1f("similarity", state.similarity);
    setUniform1f("smoothness", state.smoothness);
    setUniform2f("chroma_key", state.keyChroma[0], state.keyChroma[1]);
    setUniform4f("color", state.color[0], state.color[1], state.color[2], state.color[3]);
    setUniform1i("borderSize", state.borderSize);
    bindTexture2D("image", static_cast<GLuint>(params->textures[0].id), 0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    unbindCoordinate("aPosition");
    unbindCoordinate("aTexCoordinate");
    LUMO_GL_CHECK("ChromaKeyProgram::onDraw");
    return 0;
}
