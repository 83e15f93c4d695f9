// One linked GL program of the engine, with the locations of its built-in uniforms and the type
// of every active uniform. Attributes are bound to fixed locations before linking, matching the
// vertex layout of the renderer (position 0, colour 1, texture coordinate 2).
#pragma once

#include <GLES3/gl3.h>

#include <map>
#include <string>

#include "cocos/base/Ref.h"

namespace cocos2d {
namespace backend {

// The built-in uniforms, in list order; the third texture slot is reserved. TEXTURE3 is the
// background that blending sprite programs read, EFFECT_TYPE their blend mode.
enum Uniform {
    MVP_MATRIX,
    TEXTURE,
    TEXTURE1,
    TEXTURE2,
    TEXTURE3,
    TEXT_COLOR,
    EFFECT_TYPE,
    EFFECT_COLOR,
    UNIFORM_MAX
};
enum Attribute { POSITION, COLOR, TEXCOORD, ATTRIBUTE_MAX };

struct UniformInfo {
    int location = -1;
    GLenum type = 0;
    int count = 0;
};

class ProgramGL : public Ref {
public:
    ProgramGL(const std::string& vertexShader, const std::string& fragmentShader);
    ~ProgramGL() override;

    // False when a shader did not compile or the program did not link (the reason is logged).
    bool isValid() const { return _program != 0; }
    GLuint getHandler() const { return _program; }

    // -1 when the program does not use it.
    int getBuiltinUniformLocation(Uniform name) const { return _builtinUniformLocation[name]; }
    int getUniformLocation(const std::string& name) const;
    // Null for a location the program does not have.
    const UniformInfo* getUniformInfo(int location) const;

private:
    GLuint _program = 0;
    int _builtinUniformLocation[UNIFORM_MAX];
    std::map<std::string, UniformInfo> _uniformsByName;
    std::map<int, UniformInfo> _uniformsByLocation;
};

}  // namespace backend
}  // namespace cocos2d
