// A GL sampler object, clamped to the edge, with one filter for minification and magnification.
// Bound to a texture unit it overrides the bound texture's own sampling parameters until the unit
// is unbound. The engine reads the host's textures through a linear one, so a host texture that
// is incomplete for its own filter (GL's default minification filter wants mipmaps it never made)
// still reads as it looks and the host's parameters stay as it set them; passes that lay a texture
// one to one over a target of its own size read through a nearest one, since linear filtering
// returns the texel there too, at four reads' cost. Made on the render thread and deleted only in
// the context it was made in. GL ES 3.
#pragma once

#include <GLES3/gl3.h>

namespace eagl {
struct Context;
}

class SamplerObject {
public:
    explicit SamplerObject(GLenum filter);
    ~SamplerObject();
    SamplerObject(const SamplerObject&) = delete;
    SamplerObject& operator=(const SamplerObject&) = delete;

    // Texture unit `unit` reads through it until unbind.
    void bind(GLuint unit) const { glBindSampler(unit, mSampler); }
    // The unit samples by its bound texture's own parameters again: our own textures rely on them.
    static void unbind(GLuint unit) { glBindSampler(unit, 0); }

private:
    GLuint mSampler = 0;
    eagl::Context* mOwner = nullptr;
};
