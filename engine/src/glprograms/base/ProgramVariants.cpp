/*
 * Keeps a map from key to linked program and switches the owning program object between its
 * entries. use() finds or links the entry through programFor(), then writes the handle and empties
 * the location cache through the caller's pointers. withConstant() prepares shader text that such
 * a link callback can compile.
 */
#include "glprograms/base/ProgramVariants.h"

#include <GLES3/gl3.h>

#include "eagl/EAGLContext.h"

ProgramVariants::ProgramVariants() : mOwner(eagl::currentContext()) {}

ProgramVariants::~ProgramVariants() {
    if (eagl::currentContext() != mOwner) return;
    for (const auto& entry : mPrograms) {
        if (entry.second >= 0) glDeleteProgram(static_cast<GLuint>(entry.second));
    }
}

int ProgramVariants::programFor(int key, const std::function<int()>& link) {
    auto found = mPrograms.find(key);
    // A failed link is stored as -1 too, so it is not tried again on each draw.
    if (found == mPrograms.end()) found = mPrograms.emplace(key, link()).first;
    return found->second;
}

void ProgramVariants::use(int key, const std::function<int()>& link, int* programHandle,
                          std::map<std::string, int>* locations) {
    const int handle = programFor(key, link);
    if (handle == *programHandle) return;
    *programHandle = handle;
    locations->clear();
}

std::string withConstant(const std::string& source, const std::string& name, int value) {
    const std::string declaration = "uniform int " + name + ";";
    const size_t at = source.find(declaration);
    if (at == std::string::npos) return source;
    std::string out = source;
    out.replace(at, declaration.size(), "const int " + name + " = " + std::to_string(value) + ";");
    return out;
}
