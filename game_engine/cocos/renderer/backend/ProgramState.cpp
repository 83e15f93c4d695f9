/*
 * Stores uniform bytes and texture bindings by location and sends them to GL in one go when a draw
 * applies them. The setters touch no GL state, so they can run in any order before the draw. Each
 * state holds a reference to its program and to every texture bound in it.
 */
#include "cocos/renderer/backend/ProgramState.h"

#include <GLES3/gl3.h>

#include <cstring>

#include "cocos/renderer/backend/ProgramGL.h"
#include "cocos/renderer/backend/Texture2DGL.h"

namespace cocos2d {
namespace backend {

namespace {

void applyUniform(const UniformInfo& info, const std::vector<uint8_t>& bytes) {
    const auto* floats = reinterpret_cast<const GLfloat*>(bytes.data());
    const auto* ints = reinterpret_cast<const GLint*>(bytes.data());
    // Counts 4-byte values, from which each case derives its element count: 32 bytes are 8 values,
    // so two vec4s, and 64 bytes are one mat4. Leftover values that do not fill an element are
    // dropped.
    const GLsizei n4 = static_cast<GLsizei>(bytes.size() / 4);
    switch (info.type) {
        case GL_FLOAT:
            glUniform1fv(info.location, n4, floats);
            break;
        case GL_FLOAT_VEC2:
            glUniform2fv(info.location, n4 / 2, floats);
            break;
        case GL_FLOAT_VEC3:
            glUniform3fv(info.location, n4 / 3, floats);
            break;
        case GL_FLOAT_VEC4:
            glUniform4fv(info.location, n4 / 4, floats);
            break;
        case GL_FLOAT_MAT4:
            glUniformMatrix4fv(info.location, n4 / 16, GL_FALSE, floats);
            break;
        case GL_INT:
        case GL_BOOL:
        case GL_SAMPLER_2D:
            glUniform1iv(info.location, n4, ints);
            break;
        // Values of other uniform types are not sent.
        default:
            break;
    }
}

}  // namespace

ProgramState::ProgramState(ProgramGL* program) : _program(program) {
    if (_program) _program->retain();
}

ProgramState::~ProgramState() {
    for (auto& binding : _textures)
        if (binding.second.texture) binding.second.texture->release();
    if (_program) _program->release();
}

ProgramState* ProgramState::clone() const {
    auto* copy = new ProgramState(_program);
    copy->_uniforms = _uniforms;
    copy->_textures = _textures;
    // The copied bindings point at the same textures, and each state's destructor releases them
    // once, so the copy needs references of its own.
    for (auto& binding : copy->_textures)
        if (binding.second.texture) binding.second.texture->retain();
    return copy;
}

void ProgramState::setUniform(int location, const void* data, size_t size) {
    // Letting in only locations the program knows is what allows apply to dereference
    // getUniformInfo without a check.
    if (!_program || !_program->getUniformInfo(location) || !data) return;
    std::vector<uint8_t>& bytes = _uniforms[location];
    bytes.resize(size);
    std::memcpy(bytes.data(), data, size);
}

void ProgramState::setTexture(int location, int slot, Texture2DGL* texture) {
    if (!_program || !_program->getUniformInfo(location)) return;
    TextureBinding& binding = _textures[location];
    // Retained before the old one is released, so setting the same texture again cannot destroy it
    // in between.
    if (texture) texture->retain();
    if (binding.texture) binding.texture->release();
    binding.slot = slot;
    binding.texture = texture;
}

void ProgramState::apply() const {
    // Needs a non-null program, which drawElements checks. glUniform calls act on the current
    // program, so this comes first.
    glUseProgram(_program->getHandler());
    for (const auto& uniform : _uniforms) applyUniform(*_program->getUniformInfo(uniform.first), uniform.second);
    // Textures follow the plain values, so a binding's slot wins over a number stored for the same
    // sampler.
    for (const auto& binding : _textures) {
        if (!binding.second.texture) continue;
        binding.second.texture->apply(binding.second.slot);
        glUniform1i(binding.first, binding.second.slot);
    }
    // Texture2DGL::apply leaves its own unit active; unit 0 is made active again for whatever
    // binds next.
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace backend
}  // namespace cocos2d
