#include "glprograms/shaders/ShaderSources.h"

std::vector<ShaderGroup> allShaderGroups() {
    return {
        convertShaders(),
        lineShaders(),
        mogicLightShaders(),
        shapeShaders(),
    };
}
