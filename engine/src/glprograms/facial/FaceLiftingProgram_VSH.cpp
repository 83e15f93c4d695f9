/*
 * Uploads the landmarks, slimming records and frame size as uniforms, then hands the mesh to
 * drawFaceLiftingMesh. No vertex is moved on the CPU.
 */
#include "glprograms/facial/FaceLiftingProgram_VSH.h"

#include <algorithm>

#include "glprograms/facial/FaceLiftingMesh.h"
#include "glprograms/shaders/ShaderTable.h"
#include "gl/GLUtils.h"

void FaceLiftingProgram_VSH::init() {
    programHandle =
        createProgram(getShader("shaders/facial/face_lifting.vsh"), getShader("shaders/facial/face_lifting.fsh"));
}

void FaceLiftingProgram_VSH::setFaceIndexes(const int* records, int count) {
    faceIndexes = records;
    // The cap of 46 records keeps the copy in onDraw inside its array, and a null list gives 0, so
    // it is never read.
    faceIndexCount = records ? std::min(std::max(count, 0), kFaceIndexCount) : 0;
}

int FaceLiftingProgram_VSH::onDraw(DrawParams* params) {
    // The shader reads point indices as floats.
    float records[kFaceIndexCount * 2] = {};
    for (int i = 0; i < 2 * faceIndexCount; ++i) records[i] = static_cast<float>(faceIndexes[i]);
    if (facePoints) setUniform2fv("facePoints", kFacePointCount, facePoints);
    // All 46 records go up, the unused ones as zeros, because uniforms persist and a shorter list
    // would otherwise leave earlier records in place.
    setUniform2fv("faceIndexes", kFaceIndexCount, records);
    if (eyesIndexes) setUniform2f("eyesIndexes", static_cast<float>(eyesIndexes[0]), static_cast<float>(eyesIndexes[1]));
    setUniform1f("faceLiftScale", faceLiftScale);
    // The points and the vertices meet in frame pixels, so the radius is round on any frame.
    setUniform2f("frameSize", static_cast<float>(params->viewport.width), static_cast<float>(params->viewport.height));
    drawFaceLiftingMesh(*this, params);
    return 0;
}
