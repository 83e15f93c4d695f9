// Fills rectangles and draws rectangle outlines in a colour, blended by the target's alpha
// (debug overlays).
#pragma once

#include "gl/GLProgram.h"

class ShapeProgram : public GLProgram {
public:
    enum Type : int { Type_Circle = 0, Type_Fill = 1, Type_Outline = 2 };

    void init() override;
    int onDraw(DrawParams* params) override;

    // Window coordinates; rgba (0..1) is not kept beyond the call.
    void drawPoint(const float* rgba, float x, float y, float width, float height);
    void drawRect(const float* rgba, float x, float y, float width, float height, float border);

    int type = Type_Fill;
    float point[2] = {0, 0};
    float radius = 0;
    const float* color = nullptr;
    float border = 0;

private:
    void drawQuad(float x, float y, float width, float height);
};
