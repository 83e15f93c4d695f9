// Draws the frame's triangles commands in the order nodes added them. Consecutive commands of one
// material go into one batch: their vertices are moved into world space on the CPU, appended to
// one vertex and index buffer, and drawn with one call using the first command's program state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cocos/base/Types.h"

namespace cocos2d {

class TrianglesCommand;
namespace backend {
class CommandBufferGL;
}

struct Viewport {
    int x = 0;
    int y = 0;
    unsigned int w = 0;
    unsigned int h = 0;
};

class Renderer {
public:
    // Vertices per batch: indices are 16 bits.
    static constexpr size_t VBO_SIZE = 65536;

    Renderer();
    ~Renderer();

    // Before anything is drawn: GL state, viewport.
    void beginFrame();
    void clear(const Color4F& color);
    void addCommand(TrianglesCommand* command);
    // Draws and drops every command added since the last render.
    void render();
    void endFrame();

    void setViewPort(int x, int y, unsigned int w, unsigned int h);
    const Viewport& getViewport() const { return _viewport; }
    void setDepthTest(bool enabled) { _depthTestEnabled = enabled; }

    // Draw calls and vertices of the last render.
    size_t getDrawnBatches() const { return _drawnBatches; }
    size_t getDrawnVertices() const { return _drawnVertices; }

    backend::CommandBufferGL* getCommandBuffer() const { return _commandBuffer; }

protected:
    void drawBatchedTriangles();

    backend::CommandBufferGL* _commandBuffer;
    std::vector<TrianglesCommand*> _queue;
    std::vector<TrianglesCommand*> _batchQueue;
    std::vector<V3F_C4B_T2F> _verts;
    std::vector<uint16_t> _indices;
    Viewport _viewport;
    bool _depthTestEnabled = false;
    size_t _drawnBatches = 0;
    size_t _drawnVertices = 0;
};

}  // namespace cocos2d
