// Issues the renderer's draws to GL on the calling thread's current context, into the
// framebuffer bound there: one vertex array with the sprite vertex layout, one streaming vertex
// and index buffer, blend and depth state, and the program state of the batch being drawn.
#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>

#include "cocos/base/Ref.h"
#include "cocos/base/Types.h"

namespace cocos2d {
namespace backend {

class ProgramState;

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

    ProgramState* getProgramState() const { return _programState; }

private:
    GLuint _vertexArray = 0;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    ProgramState* _programState = nullptr;
};

}  // namespace backend
}  // namespace cocos2d
