/*
 * Compiles and links a vertex and a fragment shader, then asks GL which uniforms the result uses.
 * Everything happens in the constructor, which needs a current context. The answers are kept in
 * two maps, by name and by location, so later lookups make no GL calls. If any stage fails, the
 * handle stays 0 and both maps stay empty.
 */
#include "cocos/renderer/backend/ProgramGL.h"

#include <vector>

#include "game_engine_changes/Log.h"

namespace cocos2d {
namespace backend {

namespace {

// Indexed by the Uniform enum, so both must keep the same order: entry 6, "u_effectType", is
// EFFECT_TYPE.
const char* const kBuiltinUniformNames[UNIFORM_MAX] = {
    "u_MVPMatrix", "u_texture", "u_texture1", "", "u_texture3", "u_textColor", "u_effectType", "u_effectColor",
};

std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating zero, so a length of 1 is an empty log.
    if (length <= 1) return std::string();
    std::vector<char> text(static_cast<size_t>(length));
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    return std::string(text.data());
}

GLuint compileShader(GLenum type, const std::string& source) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        log("ERROR: failed to compile %s shader: %s", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
            infoLog(shader, false).c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

ProgramGL::ProgramGL(const std::string& vertexShader, const std::string& fragmentShader) {
    // Set before anything can fail, so that a program that does not build reports -1 for its
    // built-in uniforms.
    for (int& location : _builtinUniformLocation) location = -1;
    GLuint vertex = compileShader(GL_VERTEX_SHADER, vertexShader);
    GLuint fragment = compileShader(GL_FRAGMENT_SHADER, fragmentShader);
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
        return;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Attribute locations take effect at link time; bound after glLinkProgram, they would not
    // match the vertex array's layout.
    glBindAttribLocation(program, POSITION, "a_position");
    glBindAttribLocation(program, COLOR, "a_color");
    glBindAttribLocation(program, TEXCOORD, "a_texCoord");
    glLinkProgram(program);
    // The shaders are only marked for deletion while attached, and GL frees them together with the
    // program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        log("ERROR: failed to link program: %s", infoLog(program, true).c_str());
        glDeleteProgram(program);
        return;
    }
    // Stored only after a successful link, which is what makes isValid false on each of the early
    // returns.
    _program = program;

    GLint count = 0, maxLength = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    std::vector<char> name(static_cast<size_t>(maxLength > 0 ? maxLength : 1));
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), maxLength, nullptr, &size, &type, name.data());
        std::string uniformName(name.data());
        // Arrays report "name[0]"; they are set through the name without the index.
        const size_t bracket = uniformName.find('[');
        if (bracket != std::string::npos) uniformName.resize(bracket);
        UniformInfo info;
        info.location = glGetUniformLocation(program, uniformName.c_str());
        info.type = type;
        info.count = size;
        // Active uniforms can lack a location, for example members of a uniform block. They cannot
        // be set one by one, so they are left out of both maps.
        if (info.location < 0) continue;
        _uniformsByName[uniformName] = info;
        _uniformsByLocation[info.location] = info;
    }
    // Reads the name map filled by the loop above, so it has to come after it. Names the program
    // does not use stay at -1.
    for (int i = 0; i < UNIFORM_MAX; ++i)
        if (kBuiltinUniformNames[i][0]) _builtinUniformLocation[i] = getUniformLocation(kBuiltinUniformNames[i]);
}

ProgramGL::~ProgramGL() {
    if (_program) glDeleteProgram(_program);
}

int ProgramGL::getUniformLocation(const std::string& name) const {
    auto found = _uniformsByName.find(name);
    return found == _uniformsByName.end() ? -1 : found->second.location;
}

const UniformInfo* ProgramGL::getUniformInfo(int location) const {
    auto found = _uniformsByLocation.find(location);
    return found == _uniformsByLocation.end() ? nullptr : &found->second;
}

}  // namespace backend
}  // namespace cocos2d
