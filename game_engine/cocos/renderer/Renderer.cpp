/*
 * Queues commands during a frame, splits them into batches and hands each batch to the command
 * buffer as one indexed draw. render walks the queue and has drawBatchedTriangles flush the open
 * batch whenever the next command cannot join it. Commands are held as plain pointers, neither
 * retained nor freed here, so they and their vertices must stay alive until render returns. The
 * vertex and index vectors are scratch space, refilled for each batch.
 */
#include "cocos/renderer/Renderer.h"

#include <algorithm>

#include "cocos/renderer/TrianglesCommand.h"
#include "cocos/renderer/backend/CommandBufferGL.h"
#include "cocos/renderer/backend/ProgramState.h"
#include "game_engine_changes/Log.h"

namespace cocos2d {

namespace {

bool blends(const TrianglesCommand* command) {
    // A command without a program state counts as not blending.
    return command->getProgramState() && command->getProgramState()->getBlendMode() != 0;
}

// Far beyond any framebuffer, and safe to convert to int (a script may place a node anywhere).
float limited(float coordinate) { return std::max(-1.0e7f, std::min(1.0e7f, coordinate)); }

}  // namespace

Renderer::Renderer() = default;

Renderer::~Renderer() {
    if (_commandBuffer) _commandBuffer->release();
}

void Renderer::init() {
    // A repeated call replaces the command buffer, so the reference to the old one is given up
    // first.
    if (_commandBuffer) _commandBuffer->release();
    _commandBuffer = new backend::CommandBufferGL();
}

void Renderer::beginFrame() {
    if (!_commandBuffer) return;
    _commandBuffer->beginFrame();
    // setViewPort only stores its values; they reach the command buffer here, so a later change
    // takes effect there at the next beginFrame.
    _commandBuffer->setViewport(_viewport.x, _viewport.y, _viewport.w, _viewport.h);
    _commandBuffer->setDepthTest(_depthTestEnabled);
}

void Renderer::clear(const Color4F& color) {
    if (_commandBuffer) _commandBuffer->clear(color);
}

void Renderer::addCommand(TrianglesCommand* command) {
    // 65536 vertices use the indices 0 to 65535, all that 16 bits can hold. A larger command would
    // not fit even in a batch of its own.
    if (command->getTriangles().vertCount > VBO_SIZE) {
        log("Renderer: a command of %u vertices is more than one batch holds, not drawn",
            command->getTriangles().vertCount);
        return;
    }
    _queue.push_back(command);
}

void Renderer::render() {
    _drawnBatches = 0;
    _drawnVertices = 0;
    _backgroundCopies = 0;
    size_t batchVertices = 0;
    for (TrianglesCommand* command : _queue) {
        const size_t vertices = command->getTriangles().vertCount;
        // A blending command copies the background of its own region, and the batch is drawn
        // with its first command's state: it shares a batch with neither neighbour.
        if (!_batchQueue.empty() && (blends(command) || blends(_batchQueue.front()) ||
                                     !command->hasSameMaterial(*_batchQueue.front()) ||
                                     batchVertices + vertices > VBO_SIZE)) {
            // For example, 40000 waiting vertices and a command of 30000 exceed 65536 together:
            // the 40000 are drawn now and the command opens the next batch.
            drawBatchedTriangles();
            batchVertices = 0;
        }
        _batchQueue.push_back(command);
        batchVertices += vertices;
    }
    // The last batch has no following command to flush it.
    drawBatchedTriangles();
    _queue.clear();
}

void Renderer::endFrame() {
    if (_commandBuffer) _commandBuffer->endFrame();
}

void Renderer::setViewPort(int x, int y, unsigned int w, unsigned int h) {
    _viewport.x = x;
    _viewport.y = y;
    _viewport.w = w;
    _viewport.h = h;
}

void Renderer::drawBatchedTriangles() {
    if (_batchQueue.empty()) return;
    if (!_commandBuffer) {
        // Dropped even though nothing is drawn, so that no pointer to this frame's commands is
        // left for the next render.
        _batchQueue.clear();
        return;
    }
    _verts.clear();
    _indices.clear();
    for (const TrianglesCommand* command : _batchQueue) {
        const TrianglesCommand::Triangles& triangles = command->getTriangles();
        // A command's indices count from its own first vertex. Behind a command of 4 vertices the
        // base is 4, so index 2 becomes 6.
        const auto base = static_cast<uint16_t>(_verts.size());
        const Mat4& mv = command->getModelView();
        for (unsigned int i = 0; i < triangles.vertCount; ++i) {
            V3F_C4B_T2F vertex = triangles.verts[i];
            // Moving the vertices here lets commands with different model views share one draw
            // call.
            vertex.vertices = mv.transformPoint(vertex.vertices);
            _verts.push_back(vertex);
        }
        for (unsigned int i = 0; i < triangles.indexCount; ++i)
            _indices.push_back(static_cast<uint16_t>(base + triangles.indices[i]));
    }
    const TrianglesCommand* first = _batchQueue.front();
    _commandBuffer->setVertexBuffer(_verts.data(), _verts.size());
    _commandBuffer->setIndexBuffer(_indices.data(), _indices.size());
    _commandBuffer->setProgramState(first->getProgramState());
    _commandBuffer->setBlendFunc(first->getBlendType());
    if (blends(first)) {
        // The copy has to be taken before the draw, or the background would already contain this
        // sprite. The batch holds just this command, because render never joins a blending one
        // with another.
        prepareBlendBackground(*first);
        ++_backgroundCopies;
    }
    _commandBuffer->drawElements(_indices.size(), 0);
    ++_drawnBatches;
    _drawnVertices += _verts.size();
    _batchQueue.clear();
}

void Renderer::prepareBlendBackground(const TrianglesCommand& command) {
    // The command's bounding box in world coordinates, which are framebuffer pixels here (the
    // design size is the frame size; rows counted from the other end when flipped).
    float minX = 9999, maxX = -9999, minY = 9999, maxY = -9999;
    const float* m = command.getModelView().m;
    const TrianglesCommand::Triangles& triangles = command.getTriangles();
    for (unsigned int i = 0; i < triangles.vertCount; ++i) {
        const Vec3& v = triangles.verts[i].vertices;
        // The matrix is stored by columns, with the translation in m[12] and m[13]. The vertex's z
        // is left out.
        const float x = limited(m[0] * v.x + m[4] * v.y + m[12]);
        const float y = limited(m[1] * v.x + m[5] * v.y + m[13]);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Half as large again around its centre, then clamped to the viewport.
    const int width = static_cast<int>(static_cast<int>(maxX - minX) * 1.5f);
    const int height = static_cast<int>(static_cast<int>(maxY - minY) * 1.5f);
    // With x from 100 to 300 the width is 200 * 1.5 = 300 and the centre 200, so the region starts
    // at 50 and ends at 350.
    const int x0 = static_cast<int>((minX + maxX) * 0.5f) - width / 2;
    const int viewportWidth = static_cast<int>(_viewport.w), viewportHeight = static_cast<int>(_viewport.h);
    const int worldY0 = static_cast<int>((minY + maxY) * 0.5f) - height / 2;
    // With a viewport 1000 high, a region from world y 200 and 300 high starts at row 1000 - 500 =
    // 500.
    const int y0 = _flippedY ? viewportHeight - (worldY0 + height) : worldY0;
    const int x = std::max(x0, 0);
    // Whatever an edge cuts off is taken from the width. An x0 of -20 with width 300 gives x 0 and
    // w 280; an x0 of 50 with width 300 in a viewport 320 wide gives w 270.
    const int w = x0 + width > viewportWidth ? viewportWidth - x : width + std::min(x0, 0);
    const int y = std::max(y0, 0);
    const int h = y0 + height > viewportHeight ? viewportHeight - y : height + std::min(y0, 0);
    _commandBuffer->prepareBlendBackground(x, y, w, h);
}

}  // namespace cocos2d
