/*
 * Shows video in a sprite while a player object from the hosting code supplies the frames. The
 * player either fills the GL texture itself (mode 0) or writes into a pixel buffer that is
 * uploaded at each draw (mode 1), and it reports back through onPlayEvent and setVideoTexture.
 * Without a factory there is no player: settings are still recorded, but nothing plays or draws.
 * initPlayer has to come before the first frame, on the GL thread.
 */
#include "game_engine_changes/VideoPlayer.h"

#include <GLES3/gl3.h>

#include <atomic>

#include "cocos/platform/FileUtils.h"
#include "cocos/renderer/Texture2D.h"
#include "cocos/renderer/backend/Texture2DGL.h"
#include "game_engine_changes/Log.h"

namespace cocos2d {

namespace {

// The hosting code may set it from any thread.
std::atomic<IVideoPlayerRefFactory*> gFactory{nullptr};

}  // namespace

void IVideoPlayerRefFactory::set(IVideoPlayerRefFactory* factory) { gFactory.store(factory); }

IVideoPlayerRefFactory* IVideoPlayerRefFactory::get() { return gFactory.load(); }

// The factory is read only here, so setting another one later does not change existing sprites.
VideoPlayer::VideoPlayer() {
    if (IVideoPlayerRefFactory* factory = IVideoPlayerRefFactory::get()) _player.reset(factory->create());
    if (_player) _player->setListener(this);
}

// The player was given this sprite as listener, the texture's name and the pixel buffer, so it is
// let go first, while all three still exist.
VideoPlayer::~VideoPlayer() {
    if (_player) {
        _player->release();
        _player.reset();
    }
    setRetained(_videoTexture, static_cast<Texture2D*>(nullptr));
}

bool VideoPlayer::initPlayer(int mode, int width, int height) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // Checked before any member changes, so a refused call leaves the earlier video as it was.
    if (width < 1 || height < 1 || width > maxSize || height > maxSize) {
        log("VideoPlayer: refused a %d x %d video (sides from 1 to %d)", width, height, maxSize);
        return false;
    }
    _mode = mode;
    _width = width;
    _height = height;
    auto* texture = new Texture2D();
    setRetained(_videoTexture, texture);
    // Drops the reference from new; the one taken by setRetained keeps the texture alive.
    texture->release();
    const GLuint name = texture->getBackendTexture()->getHandler();
    // The buffer exists, zeroed, before the player may write a frame into it.
    _pixels.assign(mode == 1 ? static_cast<size_t>(width) * static_cast<size_t>(height) * 4 : 0, 0);
    if (mode == 0) {
        // Describes the texture under its own GL name. It was generated by the engine, so it stays
        // owned and allocateStorage may give it storage, with undefined content until the player
        // writes.
        texture->initWithTextureID(backend::PixelFormat::RGBA8888, static_cast<int>(name), width, height, true);
        texture->getBackendTexture()->allocateStorage();
    } else if (mode == 1) {
        // Uploads the zeroed buffer, so the sprite is transparent before the first frame. A 640 x
        // 360 video takes 640 * 360 * 4 = 921600 bytes.
        texture->initWithData(_pixels.data(), _pixels.size(), backend::PixelFormat::RGBA8888, width, height,
                              Size(static_cast<float>(width), static_cast<float>(height)), true);
    }
    showVideoTexture();
    // Comes last, once the texture and buffer are ready. A repeated initPlayer makes a new texture
    // and may move the buffer, so the player has to be told again.
    if (_player) {
        VideoPlayerInitParams params;
        params.mode = mode;
        params.width = width;
        params.height = height;
        params.textureId = name;
        params.pixels = getPixelBuffer();
        _player->init(params);
    }
    return true;
}

void VideoPlayer::setAlphaMode(int alphaMode) {
    if (_player) _player->setAlphaMode(alphaMode);
}

void VideoPlayer::setFileName(const std::string& fileName) {
    _source = FileUtils::getInstance()->fullPathForFilename(fileName);
    _sourceIsURL = false;
    if (_player) _player->setFileName(_source);
}

void VideoPlayer::setURL(const std::string& url) {
    _source = url;
    _sourceIsURL = true;
    if (_player) _player->setURL(url);
}

void VideoPlayer::setLooping(bool looping) {
    _looping = looping;
    if (_player) _player->setLooping(looping);
}

void VideoPlayer::setVideoTexture(int textureId, int width, int height) {
    // The name already shown keeps its texture object, and with it the ownership; another name is
    // adopted and will not be deleted here.
    if (!_videoTexture || static_cast<GLuint>(textureId) != _videoTexture->getBackendTexture()->getHandler()) {
        auto* texture = new Texture2D(textureId);
        setRetained(_videoTexture, texture);
        texture->release();
    }
    _videoTexture->initWithTextureID(backend::PixelFormat::RGBA8888, textureId, width, height, true);
    showVideoTexture();
}

void VideoPlayer::showVideoTexture() {
    setTexture(_videoTexture);
    // The whole frame, also when a texture of another size came before.
    const Size& size = _videoTexture->getContentSize();
    setTextureRect(Rect(0, 0, size.width, size.height));
}

bool VideoPlayer::play() {
    if (!hasSourceAndPlayer()) return false;
    // Set before the call, so that an event the player reports during it has the last word.
    _playing = true;
    return _player->play();
}

void VideoPlayer::stop() {
    if (!hasSourceAndPlayer()) return;
    _playing = false;
    _player->stop();
}

void VideoPlayer::seekTo(float seconds) {
    if (hasSourceAndPlayer()) _player->seekTo(seconds);
}

// Leaves _playing alone; only play, stop and the player's events change it.
void VideoPlayer::pause() {
    Sprite::pause();
    if (hasSourceAndPlayer()) _player->pause();
}

void VideoPlayer::resume() {
    Sprite::resume();
    if (hasSourceAndPlayer()) _player->resume();
}

void VideoPlayer::onPlayEvent(int event) {
    if (event == EVENT_QUIT_FULLSCREEN) {
        _fullScreenEnabled = false;
        return;
    }
    // Any event other than EVENT_PLAYING clears the flag, while leaving full screen returned above
    // without touching it or reaching the callback.
    _playing = event == EVENT_PLAYING;
    if (!_eventCallback) return;
    // The callback may replace itself, or drop the last reference to this sprite while the
    // player that reported the event is still in its call: the sprite goes at the end of the frame.
    const EventCallback callback = _eventCallback;
    retain();
    callback(this, event);
    autorelease();
}

void VideoPlayer::uploadPixels() {
    backend::Texture2DGL* texture = _videoTexture->getBackendTexture();
    // A texture handed over through setVideoTexture is filled by its owner.
    if (!texture->ownsTexture()) return;
    // Reads _width * _height * 4 bytes, which holds because initPlayer sets the sizes and the
    // buffer together.
    texture->updateData(_pixels.data(), _width, _height, 0);
    setTexture(_videoTexture);
}

void VideoPlayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!_player) return;
    // In mode 0 the buffer is empty and the player has written the texture itself, so nothing is
    // uploaded.
    if (_mode == 1 && _videoTexture && !_pixels.empty()) uploadPixels();
    Sprite::draw(renderer, transform, flags);
}

}  // namespace cocos2d
