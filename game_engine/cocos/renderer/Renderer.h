// Draws the frame's triangles commands in the order nodes added them. Consecutive commands of one
// material go into one batch: their vertices are moved into world space on the CPU, appended to
// one vertex and index buffer, and drawn with one call using the first command's program state.
// A command whose program state has a blend mode is a batch of its own: just before it is drawn,
// the framebuffer behind it (1.5 times its bounding box, within the viewport) is copied into the
// command buffer's back texture for its fragment program to blend with.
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

    // Makes a new command buffer, whose back texture takes the director's visible size: the
    // director calls it whenever it is given a GL view. Nothing is drawn before the first call.
    void init();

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
    // The director's projection puts world y at framebuffer row (viewport height - y): the
    // background behind a blending sprite is copied from there.
    void setFlippedY(bool flipped) { _flippedY = flipped; }

    // Draw calls, vertices and copies of the background behind blending sprites of the last render.
    size_t getDrawnBatches() const { return _drawnBatches; }
    size_t getDrawnVertices() const { return _drawnVertices; }
    size_t getBackgroundCopies() const { return _backgroundCopies; }

    // Null until init.
    backend::CommandBufferGL* getCommandBuffer() const { return _commandBuffer; }

protected:
    void drawBatchedTriangles();
    void prepareBlendBackground(const TrianglesCommand& command);

    backend::CommandBufferGL* _commandBuffer = nullptr;
    std::vector<TrianglesCommand*> _queue;
    std::vector<TrianglesCommand*> _batchQueue;
    std::vector<V3F_C4B_T2F> _verts;
    std::vector<uint16_t> _indices;
    Viewport _viewport;
    bool _depthTestEnabled = false;
    bool _flippedY = false;
    size_t _drawnBatches = 0;
    size_t _drawnVertices = 0;
    size_t _backgroundCopies = 0;
};

}  // namespace cocos2d
