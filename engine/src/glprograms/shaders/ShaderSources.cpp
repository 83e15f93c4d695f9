/*
 * Collects the groups' entry pointers and counts into one list, copying no shader text.
 */
#include "glprograms/shaders/ShaderSources.h"

std::vector<ShaderGroup> allShaderGroups() {
    // Order settles repeated keys: the table keeps the first, so an earlier group wins.
    return {
        averageShaders(),
        blurShaders(),
        convertShaders(),
        facialShaders(),
        guidedShaders(),
        lineShaders(),
        mogicLightShaders(),
        shapeShaders(),
        segmentShaders(),
        chromaKeyShaders(),
        mosaicShaders(),
        spareShaders(),
    };
}
