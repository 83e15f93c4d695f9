/*
 * Carries a draw from caller to shader: draw resets the bindings, sets the viewport and program,
 * then calls the subclass's onDraw, which uses the bind and set helpers here. The helpers find
 * their target by name through getLocation and quietly do nothing when the linked program has no
 * such name. They act on whatever program and vertex array are current, so they belong inside
 * onDraw, after draw has bound both. The frame buffer is not touched, so the caller binds the
 * target first.
 */
#include "gl/GLProgram.h"

#include <typeinfo>

#include "core/Log.h"
#include "eagl/EAGLContext.h"
#include "gl/GLUtils.h"

using namespace lumo;

// Needs a current context: the two GL names are made at once, and that context is remembered for
// the destructor. The shader program itself comes later, from init.
GLProgram::GLProgram() : mOwnerContext(eagl::currentContext()) {
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &indexBuffer);
    LUMO_GL_CHECK("");
}

GLProgram::~GLProgram() {
    // Vertex arrays are not shared between contexts: deleting these names under another
    // context would delete that context's objects. Leave them to the owning context instead.
    if (eagl::currentContext() != mOwnerContext) {
        LUMO_LOGE(LogTag_Filter, "GLProgram::release off its GL context, handler=%d", programHandle);
        return;
    }
    // -1 is the value before a successful link, so a program whose init failed still releases its
    // buffers and vertex array below.
    if (programHandle != -1) {
        glDeleteProgram(static_cast<GLuint>(programHandle));
        LUMO_GL_CHECK("GLProgram::release");
    }
    glDeleteBuffers(1, &indexBuffer);
    for (auto& entry : attributeBuffers) glDeleteBuffers(1, &entry.second);
    glDeleteVertexArrays(1, &vertexArray);
}

// Asks GL once per name and remembers the answer, -1 included, so an absent name costs one query.
// The cache key is the name without the kind, and a lookup made before init also stores -1, so
// call this only once the program is linked.
int GLProgram::getLocation(const std::string& name, int kind) {
    if (kind != 0 && kind != 1) return -1;
    auto it = locationCache.find(name);
    if (it != locationCache.end()) return it->second;
    int location = -1;
    if (programHandle >= 0) {
        GLuint program = static_cast<GLuint>(programHandle);
        location = kind == 0 ? glGetAttribLocation(program, name.c_str()) : glGetUniformLocation(program, name.c_str());
    }
    locationCache[name] = location;
    return location;
}

int GLProgram::draw(DrawParams* params) {
    if (programHandle < 0) {
        LUMO_LOGE(LogTag_Filter, "%s not init, handler=%d ", typeid(*this).name(), programHandle);
    }
    LUMO_GL_CHECK("GLProgram::draw before");
    // Must come before the element buffer is unbound: that binding is stored in the vertex array,
    // so the other order would change whichever vertex array was bound before.
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Clears the index buffer left by the previous draw, so an indexed onDraw has to call
    // uploadIndices each time.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glActiveTexture(GL_TEXTURE0);
    glViewport(params->viewport.x, params->viewport.y, params->viewport.width, params->viewport.height);
    // An unlinked program (-1) makes GL raise GL_INVALID_VALUE, which the next check logs.
    glUseProgram(static_cast<GLuint>(programHandle));
    LUMO_GL_CHECK("GLProgram::draw start onDraw");
    return onDraw(params);
}

// glUniform1i writes to the program in use, which draw has selected. A sampler missing from the
// shader leaves the unit as it was; otherwise `unit` stays the active one afterwards.
void GLProgram::bindTexture(const std::string& name, GLuint texture, GLenum target, int unit) {
    int location = getLocation(name, 1);
    if (location < 0) return;
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(target, texture);
    glUniform1i(location, unit);
    LUMO_GL_CHECK("bindTexture: " + name);
}

void GLProgram::bindTexture2D(const std::string& name, GLuint texture, int unit) {
    bindTexture(name, texture, GL_TEXTURE_2D, unit);
}

// Uploads `count` vertices of `size` floats, tightly packed: size 2 and count 4 make 4 * 2 * 4 =
// 32 bytes. The data is copied into the buffer, so the caller's array need not outlive the call.
void GLProgram::bindCoordinate(const std::string& name, int size, int count, const float* data) {
    int location = getLocation(name, 0);
    if (location < 0) return;
    // A new name gets a zero entry, which the next line replaces with a real buffer; later draws
    // refill the same buffer.
    GLuint& buffer = attributeBuffers[name];
    if (buffer == 0) glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(float)) * size * count, data, GL_STATIC_DRAW);
    // Records the buffer bound to GL_ARRAY_BUFFER at this moment, so the bind above must precede
    // it. The null pointer is an offset of 0 into that buffer.
    glVertexAttribPointer(static_cast<GLuint>(location), size, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(static_cast<GLuint>(location));
}

void GLProgram::bindCoordinate4(const std::string& name, int size, const float* data) {
    bindCoordinate(name, size, 4, data);
}

void GLProgram::unbindCoordinate(const std::string& name) {
    int location = getLocation(name, 0);
    if (location < 0) return;
    glDisableVertexAttribArray(static_cast<GLuint>(location));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Leaves the index buffer bound so that glDrawElements can take a null offset. Indices are 32 bits
// wide, hence 4 bytes each and GL_UNSIGNED_INT at the draw call. An empty list uploads and binds
// nothing.
void GLProgram::uploadIndices(int count, const uint32_t* indices) {
    if (count <= 0 || !indices) return;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * 4, indices, GL_STATIC_DRAW);
}

// Only prepares the attributes; the caller still issues a triangle strip of 4 vertices. With a
// null matrix the uniform keeps its last value.
void GLProgram::bindStandardQuad(const float* matrix) {
    bindCoordinate("aPosition", 2, 4, kStandardQuadPositions);
    bindCoordinate("aTexCoordinate", 2, 4, kStandardQuadTexCoords);
    if (matrix) setUniformMatrix4fv("uPMVMatrix", matrix);
}

// Expects a parameter called `name` in the enclosing function, declares `location` there and may
// return from it, so it fits once in a void setter. `label` must be a string literal, as it is
// joined to ": ".
#define LUMO_UNIFORM_SETTER(label, call)       \
    int location = getLocation(name, 1);       \
    if (location < 0) return;                  \
    call;                                      \
    LUMO_GL_CHECK(std::string(label ": ") + name)

void GLProgram::setUniformMatrix4fv(const std::string& name, const float* m) {
    LUMO_UNIFORM_SETTER("setUniformMatrix4fv", glUniformMatrix4fv(location, 1, GL_FALSE, m));
}
void GLProgram::setUniform1i(const std::string& name, int value) {
    LUMO_UNIFORM_SETTER("setUniform1i", glUniform1i(location, value));
}
void GLProgram::setUniform1f(const std::string& name, float value) {
    LUMO_UNIFORM_SETTER("setUniform1f", glUniform1f(location, value));
}
void GLProgram::setUniform1fv(const std::string& name, int count, const float* values) {
    LUMO_UNIFORM_SETTER("setUniform1fv", glUniform1fv(location, count, values));
}
void GLProgram::setUniform1iv(const std::string& name, int count, const int* values) {
    LUMO_UNIFORM_SETTER("setUniform1iv", glUniform1iv(location, count, values));
}
// `count` is the number of pairs, not of ints: 3 reads 6 values.
void GLProgram::setUniform2iv(const std::string& name, int count, const int* values) {
    LUMO_UNIFORM_SETTER("setUniform2iv", glUniform2iv(location, count, values));
}
void GLProgram::setUniform2f(const std::string& name, float x, float y) {
    LUMO_UNIFORM_SETTER("setUniform2f", glUniform2f(location, x, y));
}
void GLProgram::setUniform4f(const std::string& name, float x, float y, float z, float w) {
    LUMO_UNIFORM_SETTER("setUniform4f", glUniform4f(location, x, y, z, w));
}
void GLProgram::setUniform2fv(const std::string& name, int count, const float* values) {
    LUMO_UNIFORM_SETTER("setUniform2fv", glUniform2fv(location, count, values));
}
void GLProgram::setUniform3fv(const std::string& name, int count, const float* values) {
    LUMO_UNIFORM_SETTER("setUniform3fv", glUniform3fv(location, count, values));
}
