/*
 * Draws an image as mosaic cells; the shapes share one onDraw and differ only in the fragment
 * shader that init picks, so each of those shaders has to work with the same uniforms.
 */
#include "glprograms/mosaic/MosaicProgram.h"

#include "gl/GLUtils.h"
#include "glprograms/shaders/ShaderTable.h"
#include "texture/LumoTexture.h"

void MosaicProgram::initFrom(const char* shaderKey) {
    programHandle = createProgram(kDefaultVertexShader, getShader(shaderKey));
}

void MosaicProgram::init() { initFrom("shaders/mosaic/mosaic_square.frag"); }
void TriangleMosaicProgram::init() { initFrom("shaders/mosaic/mosaic_triangle.frag"); }
void CircleMosaicProgram::init() { initFrom("shaders/mosaic/mosaic_circle.frag"); }
void HexagonMosaicProgram::init() { initFrom("shaders/mosaic/mosaic_hexagon.frag"); }

int MosaicProgram::onDraw(DrawParams* params) {
    if (!params->textures) return -1;
    const lumo::LumoTexture& image = params->textures[0];
    bindStandardQuad(kMirrorMatrix);
    bindTexture2D("uTexture", static_cast<GLuint>(image.id), 0);
    // The size is the image's, not the target's, because mosaicSize counts image pixels.
    setUniform1f("imageWidth", static_cast<float>(image.width));
    setUniform1f("imageHeight", static_cast<float>(image.height));
    // This is 0 until setMosaicSize is called, so set a size before drawing.
    setUniform1f("mosaicSize", mosaicSize);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    LUMO_GL_CHECK("MosaicProgram::onDraw");
    return 0;
}
