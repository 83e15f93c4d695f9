// The draw both face-lifting meshes share: the DrawParams' vertices and texture coordinates on
// "aPosition" and "aTexCoordinate", the y-mirror matrix on "uPMVMatrix", its texture on
// "uTexture" (unit 0), and its indexed triangles drawn with the clockwise (front) faces culled.
// Culling is off and the texture unbound again afterwards.
#pragma once

#include "gl/GLProgram.h"

void drawFaceLiftingMesh(GLProgram& program, DrawParams* params);
