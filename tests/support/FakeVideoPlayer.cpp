/*
 * Logs player calls as text into a record that the factory shares with every player it creates, so
 * one list shows their order across players.
 */
#include "support/FakeVideoPlayer.h"

#include <sstream>

namespace lumotest {

void FakeVideoPlayer::init(const cocos2d::VideoPlayerInitParams& p) {
    params = p;
    mCalls->push_back("init " + std::to_string(p.mode) + " " + std::to_string(p.width) + " " +
                      std::to_string(p.height));
}

void FakeVideoPlayer::setListener(cocos2d::IVideoPlayerRefPlayListener* l) {
    listener = l;
    mCalls->push_back("setListener");
}

bool FakeVideoPlayer::play() {
    mCalls->push_back("play");
    return playAnswer;
}

void FakeVideoPlayer::seekTo(float seconds) {
    std::ostringstream text;
    // A stream writes 2.5 as "2.5", where std::to_string would give "2.500000".
    text << "seekTo " << seconds;
    mCalls->push_back(text.str());
}

cocos2d::IVideoPlayerRef* FakeVideoPlayerFactory::create() {
    mLast = new FakeVideoPlayer(mCalls);
    return mLast;
}

}  // namespace lumotest
