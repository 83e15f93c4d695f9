// Keys out a colour: keeps the image's colours and writes into its alpha how far each pixel's
// chroma lies from the key colour's (0 on the key, rising to full over the smoothness band).
// Draw parameters: textures[0] the image; the standard quad is always used (unflipped).
#pragma once

#include "gl/GLProgram.h"

// The keying state, in the units the program draws with. The setters take the handle's scales
// and clamp them.
struct ChromaKeyState {
    ChromaKeyState();

    void setSimilarity(float v);     // 0..100; stored x 6 / 1000
    float getSimilarity() const;     // the setter's scale
    void setSmoothness(float v);     // 0..100; stored / 1000
    float getSmoothness() const;
    void setOpacity(int v);          // 0..100; alpha (v x 255 / 100) / 255
    void setKeyColor(int v);         // 0..0xFFFFFF, red in bits 0-7, blue in bits 16-23
    void setBorderSize(int v);       // 0..100; stored / 10

    float similarity = 0.0f;
    float smoothness = 0.0f;
    float keyChroma[2] = {0.0f, 0.0f};  // Cb, Cr of the key colour
    int keyColor = 0;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // the colour multiplier: (1, 1, 1, opacity alpha)
    int opacity = 0;
    int borderSize = 0;  // 0..10
};

// (Cb, Cr) of a colour whose red is in bits 0-7, green 8-15, blue 16-23 (BT.709, studio range).
void keyChromaOf(int color, float out[2]);

class ChromaKeyProgram : public GLProgram {
public:
    void init() override;
    int onDraw(DrawParams* params) override;

    ChromaKeyState state;

private:
    void initGLSLParams();

    unsigned viewportWidth = 0;
    unsigned viewportHeight = 0;
};
