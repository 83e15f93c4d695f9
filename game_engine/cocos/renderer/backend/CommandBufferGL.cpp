/*
 * Turns batches of sprite triangles into GL calls. A frame starts with beginFrame, whose bindings
 * the buffer setters write through. For each batch the program state is set first, then
 * prepareBlendBackground may add the copied background to it, and drawElements sends the state's
 * values and draws. endFrame lets go of the state, so the next frame has to set one again.
 */
#include "cocos/renderer/backend/CommandBufferGL.h"

#include <algorithm>

#include "cocos/base/Director.h"
#include "cocos/renderer/backend/ProgramGL.h"
#include "cocos/renderer/backend/ProgramState.h"
#include "cocos/renderer/backend/Texture2DGL.h"
#include "game_engine_changes/Log.h"

namespace cocos2d {
namespace backend {

CommandBufferGL::CommandBufferGL() {
    const Size visible = Director::getInstance()->getVisibleSize();
    TextureDescriptor descriptor;
    // The visible size is cut to whole pixels, so 720.5 becomes 720, and a negative size becomes
    // 0, which gives a texture without storage.
    descriptor.width = static_cast<uint32_t>(std::max(0, static_cast<int>(visible.width)));
    descriptor.height = static_cast<uint32_t>(std::max(0, static_cast<int>(visible.height)));
    // Linear, clamped to the edge (the sampler's defaults); every texel read is copied first.
    descriptor.zeroFill = false;
    _backTexture = Device::getInstance()->newTexture(descriptor);
    log("CommandBufferGL back texture width:%d height%d textureID:%d", _backTexture->getWidth(),
        _backTexture->getHeight(), static_cast<int>(_backTexture->getHandler()));
}

CommandBufferGL::~CommandBufferGL() {
    setRetained(_programState, static_cast<ProgramState*>(nullptr));
    // The names are still 0 if no frame was ever begun. Deleting them needs the context they were
    // made on to be current.
    if (_vertexArray) glDeleteVertexArrays(1, &_vertexArray);
    if (_vertexBuffer) glDeleteBuffers(1, &_vertexBuffer);
    if (_indexBuffer) glDeleteBuffers(1, &_indexBuffer);
    _backTexture->release();
}

void CommandBufferGL::beginFrame() {
    if (!_vertexArray) {
        glGenVertexArrays(1, &_vertexArray);
        glGenBuffers(1, &_vertexBuffer);
        glGenBuffers(1, &_indexBuffer);
        glBindVertexArray(_vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
        const GLsizei stride = sizeof(V3F_C4B_T2F);
        glEnableVertexAttribArray(POSITION);
        glVertexAttribPointer(POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, vertices)));
        glEnableVertexAttribArray(COLOR);
        // Normalised, so a colour byte of 255 reaches the shader as 1.0.
        glVertexAttribPointer(COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, colors)));
        glEnableVertexAttribArray(TEXCOORD);
        glVertexAttribPointer(TEXCOORD, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, u)));
    } else {
        glBindVertexArray(_vertexArray);
        // The vertex array remembers the attribute layout and the index buffer, but not the
        // GL_ARRAY_BUFFER binding. Without this line setVertexBuffer would fill whatever buffer
        // was bound last.
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    }
    // Whatever else drew on this context may have left these on.
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    // glClear obeys the colour mask and the scissor test, so both have to be reset before clear
    // for it to reach the whole framebuffer.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void CommandBufferGL::setViewport(int x, int y, unsigned int w, unsigned int h) {
    glViewport(x, y, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
}

void CommandBufferGL::setDepthTest(bool enabled) {
    if (enabled) {
        glEnable(GL_DEPTH_TEST);
        // With LEQUAL a later sprite at the same depth still draws over an earlier one, and depth
        // 1.0 passes against the cleared value.
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

void CommandBufferGL::clear(const Color4F& color) {
    glClearColor(color.r, color.g, color.b, color.a);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void CommandBufferGL::setBlendFunc(const BlendFunc& blend) {
    if (blend == BlendFunc::DISABLE) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    glBlendEquation(static_cast<GLenum>(blend.operation));
    glBlendFunc(static_cast<GLenum>(blend.src), static_cast<GLenum>(blend.dst));
    glBlendColor(blend.blendColorR, blend.blendColorG, blend.blendColorB, blend.blendColorA);
}

void CommandBufferGL::setVertexBuffer(const V3F_C4B_T2F* vertices, size_t count) {
    // Orphaning: a fresh store per batch, so GL never waits for the previous draw.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(V3F_C4B_T2F)), vertices, GL_STREAM_DRAW);
}

void CommandBufferGL::setIndexBuffer(const uint16_t* indices, size_t count) {
    // The index buffer binding belongs to the bound vertex array, so this must run between
    // beginFrame and endFrame.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(uint16_t)), indices,
                 GL_STREAM_DRAW);
}

void CommandBufferGL::setProgramState(ProgramState* programState) { setRetained(_programState, programState); }

void CommandBufferGL::drawElements(size_t count, size_t offset) {
    // A batch whose program is null or did not build is skipped without a GL call.
    if (!_programState || !_programState->getProgram() || !_programState->getProgram()->isValid()) return;
    _programState->apply();
    // The offset counts indices while GL wants bytes: offset 6 becomes byte 12.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(offset * sizeof(uint16_t)));
}

void CommandBufferGL::prepareBlendBackground(int x, int y, int width, int height) {
    // Values are only stored in the state here, so this has to come after setProgramState and
    // before the drawElements that sends them.
    if (!_programState || !_programState->getProgram()) return;
    ProgramGL* program = _programState->getProgram();
    const int mode = _programState->getBlendMode();
    // Mode 0 is written too; otherwise a state that blended earlier would keep its old mode in the
    // uniform.
    _programState->setUniform(program->getBuiltinUniformLocation(EFFECT_TYPE), &mode, sizeof(mode));
    if (mode == 0) return;

    // Only the part inside the back texture can be copied: a view resized after this buffer was
    // made may be larger than it.
    const int x1 = std::min(x + width, _backTexture->getWidth()), y1 = std::min(y + height, _backTexture->getHeight());
    // The far edges were taken from the unclamped origin, so cutting the near side does not shift
    // them. For x = -10 and width 50, x1 is 40 and 40 columns are copied from 0; clamping first
    // would have given 50.
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (x1 > x && y1 > y) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, _backTexture->getHandler());
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x, y, x, y, x1 - x, y1 - y);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    _programState->setTexture(program->getBuiltinUniformLocation(TEXTURE3), 3, _backTexture);
    const float backWidth = static_cast<float>(_backTexture->getWidth());
    const float backHeight = static_cast<float>(_backTexture->getHeight());
    _programState->setUniform(program->getUniformLocation("u_width"), &backWidth, sizeof(backWidth));
    _programState->setUniform(program->getUniformLocation("u_height"), &backHeight, sizeof(backHeight));
}

void CommandBufferGL::endFrame() {
    // The vertex array goes first. It keeps its index buffer binding for the next frame, and later
    // index buffer calls by other code on this context cannot alter it.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    setRetained(_programState, static_cast<ProgramState*>(nullptr));
}

}  // namespace backend
}  // namespace cocos2d
