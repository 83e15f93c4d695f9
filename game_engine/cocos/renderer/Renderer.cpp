#include "cocos/renderer/Renderer.h"

#include "cocos/renderer/TrianglesCommand.h"
#include "cocos/renderer/backend/CommandBufferGL.h"
#include "game_engine_changes/Log.h"

namespace cocos2d {

Renderer::Renderer() : _commandBuffer(new backend::CommandBufferGL()) {}

Renderer::~Renderer() { _commandBuffer->release(); }

void Renderer::beginFrame() {
    _commandBuffer->beginFrame();
    _commandBuffer->setViewport(_viewport.x, _viewport.y, _viewport.w, _viewport.h);
    _commandBuffer->setDepthTest(_depthTestEnabled);
}

void Renderer::clear(const Color4F& color) { _commandBuffer->clear(color); }

void Renderer::addCommand(TrianglesCommand* command) {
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
    size_t batchVertices = 0;
    for (TrianglesCommand* command : _queue) {
        const size_t vertices = command->getTriangles().vertCount;
        if (!_batchQueue.empty() &&
            (!command->hasSameMaterial(*_batchQueue.front()) || batchVertices + vertices > VBO_SIZE)) {
            drawBatchedTriangles();
            batchVertices = 0;
        }
        _batchQueue.push_back(command);
        batchVertices += vertices;
    }
    drawBatchedTriangles();
    _queue.clear();
}

void Renderer::endFrame() { _commandBuffer->endFrame(); }

void Renderer::setViewPort(int x, int y, unsigned int w, unsigned int h) {
    _viewport.x = x;
    _viewport.y = y;
    _viewport.w = w;
    _viewport.h = h;
}

void Renderer::drawBatchedTriangles() {
    if (_batchQueue.empty()) return;
    _verts.clear();
    _indices.clear();
    for (const TrianglesCommand* command : _batchQueue) {
        const TrianglesCommand::Triangles& triangles = command->getTriangles();
        const auto base = static_cast<uint16_t>(_verts.size());
        const Mat4& mv = command->getModelView();
        for (unsigned int i = 0; i < triangles.vertCount; ++i) {
            V3F_C4B_T2F vertex = triangles.verts[i];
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
    _commandBuffer->drawElements(_indices.size(), 0);
    ++_drawnBatches;
    _drawnVertices += _verts.size();
    _batchQueue.clear();
}

}  // namespace cocos2d
