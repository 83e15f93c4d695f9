/*
 * Sets up a sampler for the current context and remembers that context for cleanup.
 */
#include "gl/SamplerObject.h"

#include "eagl/EAGLContext.h"

SamplerObject::SamplerObject(GLenum filter) : mOwner(eagl::currentContext()) {
    glGenSamplers(1, &mSampler);
    glSamplerParameteri(mSampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
    glSamplerParameteri(mSampler, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
    glSamplerParameteri(mSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(mSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

SamplerObject::~SamplerObject() {
    // Under another context the same number could name a different sampler, so it is left alone
    // there.
    if (mSampler && eagl::currentContext() == mOwner) glDeleteSamplers(1, &mSampler);
}
