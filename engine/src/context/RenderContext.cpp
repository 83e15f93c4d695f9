/*
 * Gives a render thread a GL context of its own and reads pixels back from it. saveCurrentContext
 * has to run while the caller's context is still current; createContext then tries to join that
 * context's share group, and makeCurrent binds the result. Read-backs go through a list of readers
 * matched by exact size, which grows with each new size until the destructor empties it.
 */
#include "context/RenderContext.h"

#include "core/Log.h"
#include "gl/GLUtils.h"

using namespace lumo;

// Differs from readBound only in choosing the source first; readBound takes whatever framebuffer
// is bound at the call.
bool PboReader::read(GLuint frameBuffer, GLuint texture, uint8_t* out) {
    LUMO_GL_CHECK("");
    bind_fbo(texture, frameBuffer);
    return readBound(out);
}

bool PboReader::readBound(uint8_t* out) {
    LUMO_GL_CHECK("");
    // Read straight into client memory: no pixel-pack buffer may stay bound for the caller.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // An RGBA row is width x 4 bytes, a multiple of 4 at any width, so rows land in `out` without
    // padding: 3 pixels take exactly 12 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
    LUMO_GL_CHECK("");
    return true;
}

// After releaseContext the pointer is null, so the context is not released a second time here.
RenderContext::~RenderContext() {
    mReaders.clear();
    if (mOwnContext) {
        eagl::releaseContext(mOwnContext);
        mOwnContext = nullptr;
    }
}

void RenderContext::saveCurrentContext() { mShareSource = eagl::currentContext(); }

bool RenderContext::createContext() {
    eagl::Sharegroup* group = nullptr;
    int sourceVersion = eagl::contextAPI(mShareSource);
    if (sourceVersion == eagl::kEAGLRenderingAPIOpenGLES3) {
        group = eagl::contextSharegroup(mShareSource);
        LUMO_LOGI(LogTag_Engine, "RenderContext::createContext, get context share group succeed");
    } else if (mShareSource) {
        LUMO_LOGE(LogTag_Engine, "RenderContext::createContext, share context failed, current context gl version is %d",
                  sourceVersion);
    } else {
        LUMO_LOGI(LogTag_Engine, "RenderContext::createContext, have no share context, create context directly");
    }
    mOwnContext = eagl::createContext(eagl::kEAGLRenderingAPIOpenGLES3, group);
    // Set before the fallback below, so a context made there without the group does not count as
    // joined and reachesShareSource can report it.
    mJoinedShareSource = mOwnContext && group;
    if (!mOwnContext && group) {
        // The engine still needs a context of its own for frames in memory.
        LUMO_LOGE(LogTag_Engine, "RenderContext::createContext, create context in share group failed, create context "
                                 "directly");
        mOwnContext = eagl::createContext(eagl::kEAGLRenderingAPIOpenGLES3, nullptr);
    }
    if (mOwnContext) {
        LUMO_LOGI(LogTag_Engine, "RenderContext::createContext, create conext succeed, gl version:%d",
                  eagl::contextAPI(mOwnContext));
        return true;
    }
    LUMO_LOGE(LogTag_Engine, "RenderContext::createContext, create context failed, context is nil!");
    return false;
}

void RenderContext::makeCurrent() { eagl::setCurrentContext(mOwnContext); }

// Also forgets the share source: saveCurrentContext must run again before a later createContext
// can share.
void RenderContext::releaseContext() {
    eagl::setCurrentContext(nullptr);
    if (mOwnContext) eagl::releaseContext(mOwnContext);
    mOwnContext = nullptr;
    mShareSource = nullptr;
    mJoinedShareSource = false;
}

void RenderContext::releaseFramebuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (mFrameBuffer) deleteFramebuffer(&mFrameBuffer);
}

// Copies from the framebuffer bound for reading. glCopyTexImage2D redefines level 0 at mWidth x
// mHeight, so the texture's earlier size and contents are replaced, and it stays bound to unit 0.
void RenderContext::transferContentToOutput(GLuint texture, bool* done) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    LUMO_GL_CHECK("");
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, mWidth, mHeight, 0);
    LUMO_GL_CHECK("");
    if (done) *done = true;
    LUMO_LOGI(LogTag_Engine, "==== RenderContextEGL::transferContentToOutput copy by gpu");
}

// 640 x 480 and 480 x 640 get separate readers. The list holds pointers, so a reader returned
// earlier stays valid when the list grows.
PboReader* RenderContext::readerFor(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    for (auto& reader : mReaders) {
        if (reader->width == width && reader->height == height) return reader.get();
    }
    mReaders.push_back(std::make_unique<PboReader>(width, height));
    return mReaders.back().get();
}

bool RenderContext::dumpToBuffer(GLuint frameBuffer, GLuint texture, int width, int height, uint8_t* out) {
    PboReader* reader = readerFor(width, height);
    if (!reader || !out) {
        LUMO_LOGE(LogTag_Engine, "RenderContext::dumpToBuffer, get pbo failed, width:%d, height:%d", width, height);
        return false;
    }
    return reader->read(frameBuffer, texture, out);
}

// The caller binds the source framebuffer first, as SegmentFilter::onRender does with its input
// target.
bool RenderContext::dumpToBufferWithDefaultENV(int width, int height, uint8_t* out) {
    PboReader* reader = readerFor(width, height);
    if (!reader || !out) {
        LUMO_LOGE(LogTag_Engine, "RenderContext::dumpToBufferWithDefaultENV, get pbo failed, width:%d, height:%d", width,
                  height);
        return false;
    }
    return reader->readBound(out);
}
