/*
 * Decodes a list of image files on a worker thread and turns the clock into one frame of that
 * list, which is copied into a single GL texture. The two sides meet in the shared Frames block:
 * decode() appends under its mutex, and getTexture() reads it once loaded is set, then hands one
 * frame to upload(). Play state has a mutex of its own, and the texture and its index change only
 * in tasks run through the context. setImageFiles() and start() may come in either order, since
 * getTexture() returns null until both have taken effect.
 */
#include "filters/face_film/FrameAnimation.h"

#include <cmath>

#include "core/Log.h"
#include "core/LumoContext.h"
#include "gl/GLUtils.h"
#include "texture/LumoTexture.h"
#include "thread/LumoThread.h"
#include "util/ImageUtil.h"
#include "util/TimeUtil.h"

namespace lumo {

// Owns the buffer that loadImage returned. Copying is disabled because two owners would free the
// same pixels twice.
struct FrameAnimation::Frame {
    Frame(uint8_t* pixels, int width, int height) : pixels(pixels), width(width), height(height) {}
    ~Frame() { freeImage(pixels); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    uint8_t* pixels;
    int width, height;
};

FrameAnimation::FrameAnimation(const std::shared_ptr<LumoContext>& context)
    : mContext(context), mFrames(std::make_shared<Frames>()), mThread(std::make_unique<LumoThread>("FrameAnimation_thread")) {
    LUMO_LOGE(LogTag_Render, "FrameAnimation constructure");
    mThread->start();
}

FrameAnimation::~FrameAnimation() {
    // Raised before the stop, so that a running decode gives up at its next check instead of
    // reading the rest of the list.
    mFrames->destroying.store(true);
    mThread->stop();
    mThread.reset();
    clear();
}

void FrameAnimation::setImageFiles(const std::vector<std::string>& files) {
    LUMO_LOGE(LogTag_Render, "FrameAnimation lsetImageFiles");
    clear();
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(mFrames->mutex);
        // Read after clear() has advanced it, so the number names the new list. Another clear()
        // before the task runs makes decode() return at its first check.
        generation = mFrames->generation;
    }
    std::shared_ptr<Frames> frames = mFrames;
    mThread->runOnThreadAsync([frames, generation, files] { decode(frames, generation, files); });
}

void FrameAnimation::decode(const std::shared_ptr<Frames>& frames, uint64_t generation,
                            const std::vector<std::string>& files) {
    // Call this with the mutex held: generation is a plain integer that clear() changes under it.
    auto current = [&] { return frames->generation == generation && !frames->destroying.load(); };
    for (const std::string& file : files) {
        {
            std::lock_guard<std::mutex> lock(frames->mutex);
            if (!current()) return;
        }
        LUMO_LOGI(LogTag_Render, "FrameAnimation read image %s", file.c_str());
        int width = 0, height = 0, channels = 0;
        uint8_t* pixels = loadImage(file, &width, &height, &channels);
        // Made outside the lock: a frame dropped here frees its pixels.
        std::shared_ptr<const Frame> frame = pixels ? std::make_shared<const Frame>(pixels, width, height) : nullptr;
        std::lock_guard<std::mutex> lock(frames->mutex);
        if (!current()) return;  // cleared while this file was read: it belongs to no list now
        if (frame && frames->width == 0) {
            frames->width = width;
            frames->height = height;
        } else if (frame && (width != frames->width || height != frames->height)) {
            // One texture of one size plays the whole sequence: a frame of another size is left out.
            LUMO_LOGW(LogTag_Render, "FrameAnimation skip image %s: %dx%d, the sequence is %dx%d", file.c_str(), width,
                      height, frames->width, frames->height);
            frame.reset();
        }
        // A null is stored as well, so that index i stays file i and the timing does not shift: a
        // good, a broken and a good file give three entries, and the middle slot lasts its full
        // time.
        frames->decoded.push_back(std::move(frame));
    }
    std::lock_guard<std::mutex> lock(frames->mutex);
    if (!current()) return;
    LUMO_LOGE(LogTag_Render, "FrameAnimation load end");
    // Also reached when no file could be decoded; the width is then still 0, and getTexture()
    // returns null on that.
    frames->loaded = true;
}

void FrameAnimation::clear() {
    LUMO_LOGE(LogTag_Render, "FrameAnimation clear");
    std::vector<std::shared_ptr<const Frame>> dropped;
    {
        std::lock_guard<std::mutex> lock(mFrames->mutex);
        ++mFrames->generation;
        mFrames->loaded = false;
        mFrames->width = mFrames->height = 0;
        dropped.swap(mFrames->decoded);
    }
    dropped.clear();  // the pixels are freed outside the lock
    // The texture and the index of its frame live on the render thread.
    if (mContext) {
        // The task captures this, so it relies on runOnThread returning only after the task has
        // run.
        mContext->runOnThread([this] {
            if (mTexture) deleteTexture(mTexture->id);
            mTexture.reset();
            // No frame has index -1, so the next list's first frame is uploaded even if the old
            // list was showing the same index.
            mCurrentIndex = -1;
        });
    }
}

// The rate applies to the whole time since start(), so a change during play jumps: two seconds in,
// 10 fps means frame 20 and 20 fps means frame 40.
void FrameAnimation::setFPS(int fps) {
    LUMO_LOGE(LogTag_Render, "FrameAnimation setFPS:%d", fps);
    std::lock_guard<std::mutex> lock(mPlayMutex);
    mFps = fps;
}

void FrameAnimation::start(int loop) {
    LUMO_LOGE(LogTag_Render, "FrameAnimation start loop:%d", loop);
    std::lock_guard<std::mutex> lock(mPlayMutex);
    mStarted = true;
    mStartTime = currentTimeMs();
    mLoop = loop;
}

void FrameAnimation::stop() {
    LUMO_LOGE(LogTag_Render, "FrameAnimation stop");
    std::lock_guard<std::mutex> lock(mPlayMutex);
    mStarted = false;
}

std::shared_ptr<LumoTexture> FrameAnimation::getTexture() {
    bool started = false;
    int fps = 0, loop = 0;
    double startTime = 0;
    {
        // Copied out so that this lock is released before the frames' mutex is taken; the two are
        // never held together, and no lock order is needed.
        std::lock_guard<std::mutex> lock(mPlayMutex);
        started = mStarted;
        fps = mFps;
        loop = mLoop;
        startTime = mStartTime;
    }
    if (!started) return nullptr;
    std::shared_ptr<const Frame> frame;
    int index = 0, width = 0, height = 0;
    {
        std::lock_guard<std::mutex> lock(mFrames->mutex);
        const int64_t n = static_cast<int64_t>(mFrames->decoded.size());
        if (!mFrames->loaded || n == 0 || mFrames->width == 0) return nullptr;
        // Frames elapsed since start; a clock reading before the start shows the first frame.
        const double elapsed = std::trunc(fps * (currentTimeMs() - startTime) / 1000.0);
        const int64_t k = elapsed > 0 ? static_cast<int64_t>(elapsed) : 0;
        // During the first loop + 1 passes the frame follows the clock; afterwards the last
        // frame stays, whichever frame the last render happened to show.
        index = static_cast<int>(loop == -1 || k / n - 1 < loop ? k % n : n - 1);
        // Sharing ownership keeps the pixels alive for the upload after the lock is released, even
        // if clear() empties the list meanwhile.
        frame = mFrames->decoded[static_cast<size_t>(index)];
        width = mFrames->width;
        height = mFrames->height;
    }
    if (mContext) mContext->runOnThread([&] { upload(index, frame, width, height); });
    return mTexture;
}

void FrameAnimation::upload(int index, const std::shared_ptr<const Frame>& frame, int width, int height) {
    if (!mTexture) {
        LUMO_LOGE(LogTag_Render, "FrameAnimation create texture, width:%d height:%d", width, height);
        const GLuint id = create2DTexture(nullptr, width, height, GL_RGBA);
        mTexture = std::make_shared<LumoTexture>(static_cast<int>(id), width, height, 0);
    }
    if (index == mCurrentIndex) return;
    // Recorded before the null check, so a skipped slot is handled and logged once, not on each
    // render, and the texture keeps its earlier picture.
    mCurrentIndex = index;
    if (!frame) {
        LUMO_LOGE(LogTag_Render, "FrameAnimation getBuffer null");
        return;
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(mTexture->id));
    // RGBA rows are a multiple of four bytes at any width, so this alignment adds no padding: 3
    // pixels make 12 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame->width, frame->height, GL_RGBA, GL_UNSIGNED_BYTE, frame->pixels);
    LUMO_GL_CHECK("FrameAnimation upload");
}

void FrameAnimation::runOnThreadAsync(const std::function<void()>& task) { mThread->runOnThreadAsync(task); }

bool FrameAnimation::isLoaded() const {
    std::lock_guard<std::mutex> lock(mFrames->mutex);
    return mFrames->loaded;
}

const std::string& FrameAnimation::getThreadName() const { return mThread->getName(); }

}  // namespace lumo
