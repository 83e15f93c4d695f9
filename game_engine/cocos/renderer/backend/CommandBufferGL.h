// Issues the renderer's draws to GL on the calling thread's current context, into the
// framebuffer bound there: one vertex array with the sprite vertex layout, one streaming vertex
// and index buffer, blend and depth state, and the program state of the batch being drawn. It
// also holds the back texture, of the director's visible size when the buffer is made, into which
// the region behind a blending sprite is copied for its fragment program to read.
#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>

#include "cocos/base/Ref.h"
#include "cocos/base/Types.h"

namespace cocos2d {
namespace backend {

class ProgramState;
class Texture2DGL;

class CommandBufferGL : public Ref {
public:
    CommandBufferGL();
    ~CommandBufferGL() override;

    // Binds the vertex array (made on first use) and puts the fixed state in place.
    virtual void beginFrame();
    virtual void setViewport(int x, int y, unsigned int w, unsigned int h);
    virtual void setDepthTest(bool enabled);
    virtual void clear(const Color4F& color);
    // Blending is off for BlendFunc::DISABLE.
    virtual void setBlendFunc(const BlendFunc& blend);
    virtual void setVertexBuffer(const V3F_C4B_T2F* vertices, size_t count);
    virtual void setIndexBuffer(const uint16_t* indices, size_t count);
    virtual void setProgramState(ProgramState* programState);
    // Draws `count` indices from `offset` as triangles with the current program state.
    virtual void drawElements(size_t count, size_t offset);
    // Unbinds what beginFrame bound.
    virtual void endFrame();
    // For the current program state: sets its "u_effectType" to its blend mode and, when the mode
    // is not 0, copies the bound framebuffer's rectangle (x, y, width, height), in framebuffer
    // pixels, into the back texture at the same place and hands the back texture to the state
    // ("u_texture3", slot 3, with its size in "u_width" and "u_height"). A rectangle without area
    // inside the back texture copies nothing.
    virtual void prepareBlendBackground(int x, int y, int width, int height);

    ProgramState* getProgramState() const { return _programState; }
    Texture2DGL* getBackTexture() const { return _backTexture; }

private:
    GLuint _vertexArray = 0;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    ProgramState* _programState = nullptr;
    Texture2DGL* _backTexture = nullptr;
};

}  // namespace backend
}  // namespace cocos2d
