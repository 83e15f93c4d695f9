/*
 * Draws a frame through the table by one of two routes: the colour cube when one could be made,
 * else the shader that reads the squares. The setters only mark the cube stale; the next draw
 * rebuilds it, so setting both texture and layout costs one rebuild.
 */
#include "filters/lookup/LookupProgram.h"

#include "filters/lookup/LookupCubeProgram.h"
#include "gl/GLUtils.h"
#include "glprograms/shaders/ShaderTable.h"

LookupProgram::LookupProgram() = default;

LookupProgram::~LookupProgram() = default;

void LookupProgram::init() {
    programHandle = createProgram(getShader("shaders/facial/lookup_fragment.frag"));
    cubeProgram = std::make_unique<LookupCubeProgram>();
    cubeProgram->init();
    if (cubeProgram->getProgramHandle() < 0) cubeProgram.reset();  // the squares still work
}

void LookupProgram::setLookupTexture(const lumo::LumoTexture& table) {
    lookupTexture.copyTextureInfo(table);
    cubeStale = true;
}

void LookupProgram::setLookupTextureLayout(int width, int squares) {
    // An unchanged layout keeps the cube, so this can be called before each draw at no cost.
    if (width == lookupTextureWidth && squares == squaresPerLine) return;
    lookupTextureWidth = width;
    squaresPerLine = squares;
    cubeStale = true;
}

int LookupProgram::draw(DrawParams* params) {
    if (cubeProgram && cubeStale) cubeProgram->makeCube(lookupTexture, lookupTextureWidth, squaresPerLine);
    // Cleared even when no cube came out of it, so a table that does not fit is not tried again
    // every frame.
    cubeStale = false;
    if (cubeProgram && cubeProgram->hasCube()) {
        // The cube program holds its own intensity and skin texture, so both are passed on at each
        // draw.
        cubeProgram->setIntensity(intensity);
        cubeProgram->setSkinTexture(skinTexture);
        return cubeProgram->draw(params);
    }
    return GLProgram::draw(params);
}

int LookupProgram::onDraw(DrawParams* params) {
    if (!params->textures) return -1;
    glUseProgram(static_cast<GLuint>(programHandle));
    bindStandardQuad(kMirrorMatrix);
    // Unit 0 holds the frame, 1 the table and 2 the skin texture, which is bound only when there
    // is one.
    bindTexture2D("uTexture", static_cast<GLuint>(params->textures[0].id), 0);
    bindTexture2D("lookupTexture", static_cast<GLuint>(lookupTexture.id), 1);
    setUniform1f("lookupTextureWidth", static_cast<float>(lookupTextureWidth));
    setUniform1f("lookupTextureSquarePreLine", static_cast<float>(squaresPerLine));
    setUniform1i("hasSkin", skinTexture ? 1 : 0);
    if (skinTexture) bindTexture2D("skinTexture", static_cast<GLuint>(skinTexture->id), 2);
    setUniform1f("intensity", intensity);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    LUMO_GL_CHECK("onDraw");
    return 0;
}

void LookupProgram::drawThroughTable(const lumo::LumoTexture& input, float value) {
    lumo::LumoTexture source;
    source.copyTextureInfo(input);
    DrawParams params;
    params.textures = &source;
    params.viewport = lumo::LumoRectangle(0, 0, source.width, source.height);
    intensity = value;
    draw(&params);
}
