// The sources the shader table is filled from, kept in one group per shader directory, and
// those no program asks for in a group of their own.
//
// A group is a function returning its entries, and every group is listed in allShaderGroups().
// The table is filled from that list rather than by self-registering objects in each group's
// file: the engine is a static library, and the linker drops an object file that nothing refers
// to, registrar and all. To add a group, write its file here, declare it below and list it in
// ShaderSources.cpp.
#pragma once

#include <cstddef>
#include <vector>

struct ShaderSource {
    const char* key;
    const char* text;
};

struct ShaderGroup {
    const ShaderSource* entries;
    size_t count;
};

ShaderGroup averageShaders();
ShaderGroup blurShaders();
ShaderGroup convertShaders();
ShaderGroup facialShaders();
ShaderGroup guidedShaders();
ShaderGroup lineShaders();
ShaderGroup mogicLightShaders();
ShaderGroup shapeShaders();
ShaderGroup segmentShaders();
ShaderGroup chromaKeyShaders();
ShaderGroup mosaicShaders();
ShaderGroup spareShaders();

std::vector<ShaderGroup> allShaderGroups();
