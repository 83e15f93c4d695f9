#include "thread/RenderThread.h"

#include "core/Log.h"
#include "gl/GLUtils.h"

using namespace lumo;

RenderThread::~RenderThread() {
    LUMO_LOGI(LogTag_Thread, "RenderThread::release");
    // Here, while the exit hook (which frees the GL objects on this thread) is still ours.
    finishThread();
    mRenderContext.reset();
}

void RenderThread::start(int width, int height) {
    // On the thread itself it is still running, even after a stop request.
    if (isRunning() || isCurrentThread()) return;
    // A thread that stopped itself may still be in its exit hook, which reads the render context.
    waitForExit();
    if (isRunning()) return;
    mWidth = width;
    mHeight = height;
    mRenderContext = std::make_shared<RenderContext>(width, height);
    mRenderContext->saveCurrentContext();
    LumoThread::start();
    LUMO_LOGI(LogTag_Thread, "RenderThread::start");
}

void RenderThread::onThreadStart() {
    mRenderContext->createContext();
    mRenderContext->makeCurrent();
    mTexture = create2DTexture(nullptr, mWidth, mHeight, GL_RGBA);
    glGenFramebuffers(1, &mFrameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, mFrameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mTexture, 0);
}

void RenderThread::onThreadExit() {
    if (!mRenderContext) return;
    glDeleteTextures(1, &mTexture);
    mTexture = 0;
    // The default frame buffer is this thread's too: freed here, in its own context.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &mFrameBuffer);
    mFrameBuffer = 0;
    mRenderContext->releaseFramebuffer();
    mRenderContext->releaseContext();
}

void RenderThread::copyContext(GLuint texture, bool* done) {
    runOnThread([&] {
        mRenderContext->transferContentToOutput(texture, done);
        mRenderContext->swapBuffers();
    });
}

void RenderThread::swapBuffers() {
    runOnThread([this] { mRenderContext->swapBuffers(); });
}

bool RenderThread::dumpToBuffer(GLuint frameBuffer, GLuint texture, int width, int height, uint8_t* out) {
    return mRenderContext && mRenderContext->dumpToBuffer(frameBuffer, texture, width, height, out);
}

bool RenderThread::dumpToBufferWithDefaultENV(int width, int height, uint8_t* out) {
    return mRenderContext && mRenderContext->dumpToBufferWithDefaultENV(width, height, out);
}
