#include "filters/cocos/renderer/mobile/MobileLuaRenderer.h"

#include <GLES3/gl3.h>
#include <pthread.h>

#include <mutex>

#include "core/Log.h"
#include "core/LumoContext.h"
#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/base/TextureMeshProgram.h"
#include "sticker_host/ICocosLuaApplication.h"
#include "thread/RenderThread.h"
#include "util/TimeUtil.h"

namespace lumo {

namespace {

// The one renderer that owns the process-wide game engine (see the header).
std::mutex gEngineOwnerMutex;
const MobileLuaRenderer* gEngineOwner = nullptr;

bool claimGameEngine(const MobileLuaRenderer* renderer) {
    std::lock_guard<std::mutex> lock(gEngineOwnerMutex);
    if (gEngineOwner && gEngineOwner != renderer) return false;
    gEngineOwner = renderer;
    return true;
}

void releaseGameEngine(const MobileLuaRenderer* renderer) {
    std::lock_guard<std::mutex> lock(gEngineOwnerMutex);
    if (gEngineOwner == renderer) gEngineOwner = nullptr;
}

// The game engine's GL errors are its own business: read and dropped around each of its calls.
void dropGLErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

}  // namespace

MobileLuaRenderer::MobileLuaRenderer() = default;

MobileLuaRenderer::~MobileLuaRenderer() {
    if (mInitialized) stop();
}

void MobileLuaRenderer::init(const std::shared_ptr<LumoContext>& context, const std::string& rootPath, int width,
                             int height) {
    LUMO_LOGI(LogTag_Filter, "MobileLuaRenderer init");
    mContext = context;
    if (mInitialized) {
        LUMO_LOGE(LogTag_Filter, "LuaRenderer have already inited!");
        return;
    }
    if (!claimGameEngine(this)) {
        LUMO_LOGE(LogTag_Filter,
                  "MobileLuaRenderer another scripted sticker is running in this process; one runs at a time, this "
                  "one is not started");
        return;
    }
    mInitialized = true;
    mWidth = width;
    mHeight = height;
    mApplication.reset(createCocosLuaApplication());
    mRenderThread = std::make_unique<RenderThread>("MobileLuaRenderer");
    mRenderThread->start(width, height);
    mRenderThread->runOnThread([&] {
        // The system's thread list shows it by name too (cut to the 15 characters allowed).
        pthread_setname_np(pthread_self(), "MobileLuaRender");
        mApplication->init(rootPath, width, height);
    });
}

void MobileLuaRenderer::start(const std::shared_ptr<ILumoEngineHolder>& holder, const std::string& pendantPath) {
    if (!mInitialized) return;
    const double start = currentTimeMs();
    mMeshProgram = makeProgram<TextureMeshProgram>();
    mHolder = holder;
    mRenderThread->runOnThread([&] {
        const double launch = currentTimeMs();
        mApplication->start(mHolder, pendantPath);
        mScriptStopped = mApplication->scriptStopped();
        dropGLErrors();
        LUMO_LOGI_IN("start", LogTag_Filter, "MobileLuaRenderer cocos application init time cost:%.1f",
                     currentTimeMs() - launch);
    });
    mFrameCount = 0;
    mSwitchedOff = false;
    switchOffIfStopped("start");
    LUMO_LOGI(LogTag_Filter, "MobileLuaRenderer start, time cost:%4.2f", currentTimeMs() - start);
}

std::shared_ptr<LumoTexture> MobileLuaRenderer::render(const std::shared_ptr<LumoTexture>& in,
                                                      const std::shared_ptr<LumoTexture>& out) {
    if (!mInitialized || mSwitchedOff || !mMeshProgram || !out) return in;
    std::shared_ptr<LumoTexture> frame = mContext->applyTexture(TextureSizeClass_Full);
    if (!frame) return in;
    bool copied = false;
    bool drawn = false;
    mRenderThread->runOnThread([&] {
        GLint framebuffer = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        dropGLErrors();
        drawn = mApplication->render();
        mScriptStopped = mApplication->scriptStopped();
        dropGLErrors();
        // The frame is copied from the thread's own framebuffer, whatever the engine left bound.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        glFinish();
        mRenderThread->copyContext(static_cast<GLuint>(frame->id), &copied);
    });
    if (switchOffIfStopped("render")) return in;
    // The game engine's first two frames are not shown (its scene may still be starting); the
    // chain's own picture stands in for them rather than whatever `out` last held, and for every
    // frame in which the game engine has no scene to show.
    if (mFrameCount++ < 2 || !drawn) return in;
    bind_fbo(static_cast<GLuint>(out->id), static_cast<GLuint>(mContext->getFbo()));
    glDisable(GL_BLEND);
    mMeshProgram->setBlendEnable(false);
    mMeshProgram->draw(*frame, copied);
    return out;
}

void MobileLuaRenderer::stop() {
    LUMO_LOGI(LogTag_Filter, "MobileLuaRenderer onDestroy");
    if (!mInitialized) return;
    mRenderThread->runOnThread([&] {
        const double start = currentTimeMs();
        mApplication->stop();
        mApplication->destroy();
        mApplication.reset();
        LUMO_LOGI_IN("stop", LogTag_Filter, "cocos application destroy time cost:%.1f", currentTimeMs() - start);
    });
    mRenderThread->stop();
    mRenderThread.reset();
    // The mesh program is the engine render thread's, where stop runs.
    mMeshProgram.reset();
    mHolder.reset();
    mInitialized = false;
    releaseGameEngine(this);
}

void MobileLuaRenderer::runOnThread(const std::function<void()>& task) {
    if (!mRenderThread || mSwitchedOff) return;
    mRenderThread->runOnThread([&] {
        task();
        mScriptStopped = mApplication->scriptStopped();
    });
    switchOffIfStopped("runOnThread");
}

bool MobileLuaRenderer::switchOffIfStopped(const char* operation) {
    if (mSwitchedOff) return true;
    if (!mScriptStopped) return false;
    mSwitchedOff = true;
    LUMO_LOGE_IN(operation, LogTag_Filter,
                 "MobileLuaRenderer the sticker's script ran past its time budget and was stopped: the sticker is "
                 "off, its frames pass through");
    mContext->reportError(EngineError_CreateFilterFailed, FilterType_Cocos);
    return true;
}

}  // namespace lumo
