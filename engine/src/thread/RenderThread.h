// A worker thread that owns a GL context in the share group of the context current on the
// thread that started it, with an RGBA texture and a frame buffer of its size as default target.
#pragma once

#include <GLES3/gl3.h>

#include <memory>

#include "context/RenderContext.h"
#include "thread/LumoThread.h"

class RenderThread : public LumoThread {
public:
    explicit RenderThread(const std::string& namePrefix) : LumoThread(namePrefix) {}
    ~RenderThread() override;

    void start(int width, int height);
    void copyContext(GLuint texture, bool* done);
    void swapBuffers();
    bool dumpToBuffer(GLuint frameBuffer, GLuint texture, int width, int height, uint8_t* out);
    bool dumpToBufferWithDefaultENV(int width, int height, uint8_t* out);

    std::shared_ptr<RenderContext> getRenderContext() const { return mRenderContext; }

protected:
    void onThreadStart() override;
    void onThreadExit() override;

private:
    int mWidth = 0;
    int mHeight = 0;
    GLuint mFrameBuffer = 0;
    GLuint mTexture = 0;
    std::shared_ptr<RenderContext> mRenderContext;
};
