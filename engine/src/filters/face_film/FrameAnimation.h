// Plays an image sequence as one GL texture. The files are decoded on the animation's own thread
// ("FrameAnimation_thread"), never on the render thread; getTexture, on the render thread,
// uploads the frame that belongs to the current clock reading (currentTimeMs) into the one
// texture. Each face film owns one.
//
// A sequence has one size, that of its first decoded image: frames of another size are skipped
// (logged) and their time slot keeps the frame before, as does a file that does not decode.
// clear() and a new list end a decode still running for the old list: each list has a generation,
// and a late decode of an older one is dropped instead of joining the newer list.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class LumoThread;

namespace lumo {

class LumoContext;
class LumoTexture;

class FrameAnimation {
public:
    explicit FrameAnimation(const std::shared_ptr<LumoContext>& context);
    // Ends a decode at its next file, stops the thread and deletes the texture (on the render
    // thread, waiting).
    ~FrameAnimation();
    FrameAnimation(const FrameAnimation&) = delete;
    FrameAnimation& operator=(const FrameAnimation&) = delete;

    // Replaces the sequence (after clear()) and decodes it in play order on the animation's
    // thread; returns at once.
    void setImageFiles(const std::vector<std::string>& files);
    // Drops the files and decoded frames and deletes the texture (on the render thread, waiting).
    void clear();
    void setFPS(int fps);
    // Frames advance from now; loop is the number of passes after the first, -1 endless.
    void start(int loop);
    // The texture keeps its frame.
    void stop();
    // On the render thread: the texture with the frame of this moment, or null while the sequence
    // is not decoded, has no frames or has not been started. Once the passes are over it keeps
    // the last frame.
    std::shared_ptr<LumoTexture> getTexture();
    // Posts `task` to the animation's thread without waiting; it runs after the decoding posted
    // before it.
    void runOnThreadAsync(const std::function<void()>& task);

    // Every file of the current list has been decoded (or skipped).
    bool isLoaded() const;
    // The name of the animation's thread.
    const std::string& getThreadName() const;

private:
    struct Frame;
    // What the decode task shares with the animation; the task holds it, never the animation.
    struct Frames {
        mutable std::mutex mutex;
        uint64_t generation = 0;  // advanced by every clear()
        std::vector<std::shared_ptr<const Frame>> decoded;  // null: a frame that is skipped
        int width = 0, height = 0;  // the sequence's size, from its first decoded image
        bool loaded = false;
        std::atomic<bool> destroying{false};
    };

    static void decode(const std::shared_ptr<Frames>& frames, uint64_t generation,
                       const std::vector<std::string>& files);
    // On the render thread.
    void upload(int index, const std::shared_ptr<const Frame>& frame, int width, int height);

    std::shared_ptr<LumoContext> mContext;
    std::shared_ptr<Frames> mFrames;
    std::unique_ptr<LumoThread> mThread;

    std::mutex mPlayMutex;  // play state: set from the script's thread, read on the render thread
    bool mStarted = false;
    int mLoop = 0;
    int mFps = 1;
    double mStartTime = 0;

    // Render thread only.
    std::shared_ptr<LumoTexture> mTexture;
    int mCurrentIndex = -1;
};

}  // namespace lumo
