// One pass of a separable Gaussian blur along the texel step set with setTexelSize. Its sources
// are generated for the blur radius: the weights of neighbouring texels are paired so one linear
// sample between them takes both (about n + 1 taps for sample radius n), the first seven pairs
// through varyings and the rest with offsets computed in the fragment shader.
//
// The generated vertex shader applies no matrix, so a pass over the standard quad mirrors its
// output vertically; GaussianBlurProgram runs two and is not mirrored.
#pragma once

#include <string>

#include "gl/GLProgram.h"

class GaussPassProgram : public GLProgram {
public:
    ~GaussPassProgram() override;
    void init() override;
    int draw(DrawParams* params) override;
    int onDraw(DrawParams* params) override;

    // Regenerates and links the sources for roundf(radius); no-op when that is the current one.
    // The new program is taken into use at the next draw.
    void setBlurRadius(float radius);
    // Texture width and height in texels of the next pass; 0 means no step along that axis.
    void setTexelSize(float width, float height);
    void resetProgramHandle(int handle);

    float getBlurRadius() const { return blurRadius; }
    const std::string& getVertexSource() const { return vertexSource; }
    const std::string& getFragmentSource() const { return fragmentSource; }

    // Sample radius for a rounded blur radius (even; 0 below 1) and the sources made for it.
    static int sampleRadiusFor(float roundedRadius);
    static std::string makeVertexSource(int sampleRadius, float sigma);
    static std::string makeFragmentSource(int sampleRadius, float sigma);

protected:
    std::string vertexSource;
    std::string fragmentSource;
    int pendingHandle = -1;
    float texelWidth = 0;
    float texelHeight = 0;
    float blurRadius = 0;
};
