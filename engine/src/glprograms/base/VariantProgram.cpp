/*
 * Links shader variants on demand and swaps the right one in before the base class draws. draw()
 * and init() both go through useVariant(), which asks the subclass for a key, fetches or links
 * that program and adopts its handle. Later draws with the same key cost only a map lookup.
 */
#include "glprograms/base/VariantProgram.h"

#include <GLES3/gl3.h>

#include "eagl/EAGLContext.h"

// Nothing is linked here, since the subclass's virtual functions cannot be called yet.
VariantProgram::VariantProgram() : mOwner(eagl::currentContext()) {}

VariantProgram::~VariantProgram() {
    // The handle is one of the variants: GLProgram must not delete it again.
    programHandle = -1;
    // Program names belong to a context: on another one the same number may name a different
    // program.
    if (eagl::currentContext() != mOwner) return;
    for (const auto& entry : mPrograms) {
        if (entry.second >= 0) glDeleteProgram(static_cast<GLuint>(entry.second));
    }
}

int VariantProgram::draw(DrawParams* params) {
    useVariant();
    return GLProgram::draw(params);
}

int VariantProgram::programFor(int key) {
    auto found = mPrograms.find(key);
    if (found == mPrograms.end()) found = mPrograms.emplace(key, linkVariant(key)).first;
    return found->second;
}

void VariantProgram::useVariant() {
    const int handle = programFor(variantKey());
    if (handle == programHandle) return;
    programHandle = handle;
    locationCache.clear();  // locations belong to a program
}

std::string withConstant(const std::string& source, const std::string& name, int value) {
    const std::string declaration = "uniform int " + name + ";";
    const size_t at = source.find(declaration);
    if (at == std::string::npos) return source;
    std::string out = source;
    out.replace(at, declaration.size(), "const int " + name + " = " + std::to_string(value) + ";");
    return out;
}
