// Base of every shader program: one linked GL program, a location cache keyed by name, one vertex
// buffer per attribute name, an index buffer and a vertex array, and the fixed draw sequence that
// ends in the subclass's onDraw.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <map>
#include <string>

#include "core/LumoDataItem.h"

namespace eagl {
struct Context;
}

namespace lumo {
class LumoTexture;
}

struct DrawParams {
    int vertexCount = 0;
    const float* vertices = nullptr;
    int vertexSize = 0;
    const float* texCoords = nullptr;
    int texCoordSize = 2;
    const float* alphas = nullptr;
    lumo::LumoTexture* textures = nullptr;
    bool useIndices = false;
    const uint32_t* indices = nullptr;
    int indexCount = 0;
    const float* matrix = nullptr;
    float alpha = 1.0f;
    lumo::LumoRectangle viewport;
    int frameBuffer = 0;
    int textureCount = 0;
};

// Made, drawn and destroyed on one render thread with its context current.
class GLProgram {
public:
    GLProgram();
    virtual int onDraw(DrawParams* params) = 0;
    virtual ~GLProgram();
    virtual void init() = 0;
    virtual int draw(DrawParams* params);

    GLProgram(const GLProgram&) = delete;
    GLProgram& operator=(const GLProgram&) = delete;

    int getProgramHandle() const { return programHandle; }

    // kind 0 attribute, 1 uniform
    int getLocation(const std::string& name, int kind);

    void bindTexture(const std::string& name, GLuint texture, GLenum target, int unit);
    void bindTexture2D(const std::string& name, GLuint texture, int unit);
    void bindCoordinate(const std::string& name, int size, int count, const float* data);
    void bindCoordinate4(const std::string& name, int size, const float* data);
    void unbindCoordinate(const std::string& name);
    void uploadIndices(int count, const uint32_t* indices);
    // The standard full-frame quad on "aPosition" and "aTexCoordinate", and `matrix` (when not
    // null) on "uPMVMatrix".
    void bindStandardQuad(const float* matrix);

    void setUniformMatrix4fv(const std::string& name, const float* m);
    void setUniform1i(const std::string& name, int value);
    void setUniform1f(const std::string& name, float value);
    void setUniform1fv(const std::string& name, int count, const float* values);
    void setUniform1iv(const std::string& name, int count, const int* values);
    void setUniform2iv(const std::string& name, int count, const int* values);
    void setUniform2f(const std::string& name, float x, float y);
    void setUniform4f(const std::string& name, float x, float y, float z, float w);
    void setUniform2fv(const std::string& name, int count, const float* values);
    void setUniform3fv(const std::string& name, int count, const float* values);

protected:
    std::map<std::string, int> locationCache;
    std::map<std::string, GLuint> attributeBuffers;
    GLuint vertexArray = 0;
    int programHandle = -1;
    GLuint indexBuffer = 0;

private:
    // The context current when the program was made; its GL objects are deleted only there.
    eagl::Context* mOwnerContext = nullptr;
};
