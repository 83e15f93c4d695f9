// A sampler object that reads textures texel by texel (nearest, clamped to the edge), for passes
// that lay a texture over a target of its own size one to one: there linear filtering returns
// the texel too, at four reads' cost. Made and deleted on the context current at construction.
#pragma once

#include <GLES3/gl3.h>

namespace eagl {
struct Context;
}

class TexelSampler {
public:
    TexelSampler();
    ~TexelSampler();
    TexelSampler(const TexelSampler&) = delete;
    TexelSampler& operator=(const TexelSampler&) = delete;

    // Texture unit `unit` reads through it until unbind.
    void bind(int unit) const { glBindSampler(static_cast<GLuint>(unit), mSampler); }
    static void unbind(int unit) { glBindSampler(static_cast<GLuint>(unit), 0); }

private:
    GLuint mSampler = 0;
    eagl::Context* mOwner = nullptr;
};
