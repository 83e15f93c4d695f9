// A stand-in video player for the video sprite's tests, and a factory that installs itself as the
// process-wide player factory while it lives. The player records every call in order ("init 1 4 4",
// "setURL a.mp4", "release", ...) in a record that outlives it ("deleted" is its last entry), and
// keeps what init handed it and the listener it was given.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game_engine_changes/VideoPlayer.h"

namespace lumotest {

using CallRecord = std::vector<std::string>;

class FakeVideoPlayer : public cocos2d::IVideoPlayerRef {
public:
    explicit FakeVideoPlayer(std::shared_ptr<CallRecord> calls) : mCalls(std::move(calls)) {}
    ~FakeVideoPlayer() override { mCalls->push_back("deleted"); }

    void init(const cocos2d::VideoPlayerInitParams& p) override;
    void release() override { mCalls->push_back("release"); }
    void setFileName(const std::string& fullPath) override { mCalls->push_back("setFileName " + fullPath); }
    void setURL(const std::string& url) override { mCalls->push_back("setURL " + url); }
    void setLooping(bool looping) override { mCalls->push_back(std::string("setLooping ") + (looping ? "1" : "0")); }
    void setAlphaMode(int mode) override { mCalls->push_back("setAlphaMode " + std::to_string(mode)); }
    void setListener(cocos2d::IVideoPlayerRefPlayListener* l) override;
    bool play() override;
    void pause() override { mCalls->push_back("pause"); }
    void resume() override { mCalls->push_back("resume"); }
    void stop() override { mCalls->push_back("stop"); }
    void seekTo(float seconds) override;

    cocos2d::VideoPlayerInitParams params;
    cocos2d::IVideoPlayerRefPlayListener* listener = nullptr;
    bool playAnswer = true;

private:
    std::shared_ptr<CallRecord> mCalls;
};

class FakeVideoPlayerFactory : public cocos2d::IVideoPlayerRefFactory {
public:
    FakeVideoPlayerFactory() { cocos2d::IVideoPlayerRefFactory::set(this); }
    ~FakeVideoPlayerFactory() override { cocos2d::IVideoPlayerRefFactory::set(nullptr); }
    FakeVideoPlayerFactory(const FakeVideoPlayerFactory&) = delete;
    FakeVideoPlayerFactory& operator=(const FakeVideoPlayerFactory&) = delete;

    cocos2d::IVideoPlayerRef* create() override;
    // The player made last (owned by its sprite), null before the first.
    FakeVideoPlayer* last() const { return mLast; }
    // The calls of every player made so far, in order.
    const CallRecord& calls() const { return *mCalls; }

private:
    std::shared_ptr<CallRecord> mCalls = std::make_shared<CallRecord>();
    FakeVideoPlayer* mLast = nullptr;
};

}  // namespace lumotest
