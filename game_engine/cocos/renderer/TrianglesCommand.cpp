/*
 * Fills a sprite's draw command and tells whether two commands can share a batch. A command takes
 * no references, so its texture, program state and vertices must outlive it.
 */
#include "cocos/renderer/TrianglesCommand.h"

#include "cocos/renderer/Texture2D.h"
#include "cocos/renderer/backend/ProgramState.h"

namespace cocos2d {

void TrianglesCommand::init(float globalOrder, Texture2D* texture, backend::ProgramState* programState,
                            const BlendFunc& blendType, const Triangles& triangles, const Mat4& mv, uint32_t flags) {
    _globalOrder = globalOrder;
    _texture = texture;
    _programState = programState;
    _blendType = blendType;
    _triangles = triangles;
    _mv = mv;
    _flags = flags;
}

bool TrianglesCommand::hasSameMaterial(const TrianglesCommand& other) const {
    // Programs are compared, not program states, so two sprites holding separate clones of one
    // state still match. A null state or texture compares as null, and two nulls are equal.
    const auto* program = _programState ? _programState->getProgram() : nullptr;
    const auto* otherProgram = other._programState ? other._programState->getProgram() : nullptr;
    const auto* texture = _texture ? _texture->getBackendTexture() : nullptr;
    const auto* otherTexture = other._texture ? other._texture->getBackendTexture() : nullptr;
    return program == otherProgram && texture == otherTexture && _blendType == other._blendType;
}

}  // namespace cocos2d
