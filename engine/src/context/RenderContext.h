// The GL context of one render thread, made in the share group of the context that was current
// on the thread that started it, plus frame-buffer copies and pixel read-back.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "eagl/EAGLContext.h"

// Read-back of one size; one reader per size requested so far.
class PboReader {
public:
    PboReader(int width, int height) : width(width), height(height) {}
    bool read(GLuint frameBuffer, GLuint texture, uint8_t* out);
    bool readBound(uint8_t* out);

    const int width;
    const int height;
};

class RenderContext {
public:
    RenderContext(int width, int height) : mWidth(width), mHeight(height) {}
    virtual ~RenderContext();

    void saveCurrentContext();
    bool createContext();
    void makeCurrent();
    void releaseContext();
    void releaseFramebuffer();
    void transferContentToOutput(GLuint texture, bool* done);
    void swapBuffers() {}

    // `out` holds width x height x 4 bytes; rows come out bottom row first, as GL reads them.
    bool dumpToBuffer(GLuint frameBuffer, GLuint texture, int width, int height, uint8_t* out);
    bool dumpToBufferWithDefaultENV(int width, int height, uint8_t* out);

    // After createContext: whether the caller's textures can be used here. False when a context
    // was current on the starting thread but the own context is outside its share group (or
    // none could be made at all); true without such a context, as nothing needs sharing then.
    bool reachesShareSource() const { return mOwnContext && (!mShareSource || mJoinedShareSource); }

    size_t readerCount() const { return mReaders.size(); }
    eagl::Context* getOwnContext() const { return mOwnContext; }

private:
    PboReader* readerFor(int width, int height);

    eagl::Context* mOwnContext = nullptr;
    eagl::Context* mShareSource = nullptr;
    bool mJoinedShareSource = false;
    int mFrameBuffer = 0;
    int mWidth;
    int mHeight;
    std::vector<std::unique_ptr<PboReader>> mReaders;
};
