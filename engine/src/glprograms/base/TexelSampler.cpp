/*
 * Creates a sampler object whose nearest filtering and edge clamping override a texture's own
 * parameters while it is bound to that unit, so the texture itself stays unaltered.
 */
#include "glprograms/base/TexelSampler.h"

#include "eagl/EAGLContext.h"

TexelSampler::TexelSampler() : mOwner(eagl::currentContext()) {
    glGenSamplers(1, &mSampler);
    glSamplerParameteri(mSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(mSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(mSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(mSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

TexelSampler::~TexelSampler() {
    if (mSampler && eagl::currentContext() == mOwner) glDeleteSamplers(1, &mSampler);
}
