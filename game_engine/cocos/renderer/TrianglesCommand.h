// One draw of a node's triangles: vertices in the node's own coordinates with the model-view
// matrix that places them, the texture, program state and blend function they are drawn with.
// The node keeps the vertices alive until the frame is rendered.
#pragma once

#include <cstdint>

#include "cocos/base/Mat4.h"
#include "cocos/base/Types.h"

namespace cocos2d {

class Texture2D;
namespace backend {
class ProgramState;
}

class TrianglesCommand {
public:
    struct Triangles {
        const V3F_C4B_T2F* verts = nullptr;
        const unsigned short* indices = nullptr;
        unsigned int vertCount = 0;
        unsigned int indexCount = 0;
    };

    void init(float globalOrder, Texture2D* texture, backend::ProgramState* programState, const BlendFunc& blendType,
              const Triangles& triangles, const Mat4& mv, uint32_t flags);

    // Commands of one material are drawn together: same program, texture and blend function.
    bool hasSameMaterial(const TrianglesCommand& other) const;

    float getGlobalOrder() const { return _globalOrder; }
    Texture2D* getTexture() const { return _texture; }
    backend::ProgramState* getProgramState() const { return _programState; }
    const BlendFunc& getBlendType() const { return _blendType; }
    const Triangles& getTriangles() const { return _triangles; }
    const Mat4& getModelView() const { return _mv; }
    uint32_t getFlags() const { return _flags; }

private:
    float _globalOrder = 0;
    Texture2D* _texture = nullptr;
    backend::ProgramState* _programState = nullptr;
    BlendFunc _blendType;
    Triangles _triangles;
    Mat4 _mv;
    uint32_t _flags = 0;
};

}  // namespace cocos2d
