// The uniform values and textures one draw uses with a program. Values are kept as bytes in the
// layout GL reads for the uniform's type, and applied when the command buffer draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "cocos/base/Ref.h"

namespace cocos2d {
namespace backend {

class ProgramGL;
class Texture2DGL;

class ProgramState : public Ref {
public:
    explicit ProgramState(ProgramGL* program);
    ~ProgramState() override;

    // A new state (one reference, owned by the caller) with the same program, values and
    // textures; its blend mode starts at 0.
    ProgramState* clone() const;
    ProgramGL* getProgram() const { return _program; }

    // Ignored for a location the program does not have (-1 among them).
    void setUniform(int location, const void* data, size_t size);
    // Binds `texture` to texture unit `slot` and sets the sampler at `location` to it.
    void setTexture(int location, int slot, Texture2DGL* texture);

    // Makes the program current and sets every value and texture.
    void apply() const;

    // The blend mode of the sprite drawn with this state (0 none): the renderer copies the
    // background for a batch whose first state has a non-zero mode.
    void setBlendMode(int mode) { _blendMode = mode; }
    int getBlendMode() const { return _blendMode; }

private:
    struct TextureBinding {
        int slot;
        Texture2DGL* texture;
    };
    ProgramGL* _program;
    std::map<int, std::vector<uint8_t>> _uniforms;
    std::map<int, TextureBinding> _textures;
    int _blendMode = 0;
};

}  // namespace backend
}  // namespace cocos2d
