// The video sprite: a sprite whose texture shows the frames of a video player object. The sprite
// holds the playback settings and forwards every command to the player, which it reaches only
// through IVideoPlayerRef, made by the process-wide IVideoPlayerRefFactory. Nothing in this
// library provides a player or sets the factory: without one the sprite has no player, its
// commands do nothing and it draws nothing.
//
// Two modes, chosen by initPlayer: 0, the player renders into the sprite's texture on the GPU
// (the texture's GL name and storage of width x height are made for it); 1, the player writes
// RGBA pixels into the sprite's pixel buffer (width x height x 4 bytes, zeroed at first), which
// the sprite uploads into its texture before every draw.
//
// Everything runs on the sticker renderer's thread; a player reports its events (onPlayEvent)
// there too.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cocos/2d/Sprite.h"

namespace cocos2d {

class Texture2D;

class IVideoPlayerRefPlayListener {
public:
    virtual void onPlayEvent(int event) = 0;

protected:
    ~IVideoPlayerRefPlayListener() = default;
};

// What a player is given once the sprite's texture exists.
struct VideoPlayerInitParams {
    int mode = 0;
    int width = 0;
    int height = 0;
    unsigned int textureId = 0;
    // The sprite's pixel buffer in mode 1 (width x height x 4 bytes, owned by the sprite); null in
    // mode 0.
    uint8_t* pixels = nullptr;
};

// The player object, in the order the sprite uses its operations.
class IVideoPlayerRef {
public:
    virtual void init(const VideoPlayerInitParams& params) = 0;
    // The sprite is going; the object is deleted right after.
    virtual void release() = 0;
    virtual void setFileName(const std::string& fullPath) = 0;
    virtual void setURL(const std::string& url) = 0;
    virtual void setLooping(bool looping) = 0;
    virtual void setAlphaMode(int alphaMode) = 0;
    virtual void setListener(IVideoPlayerRefPlayListener* listener) = 0;
    virtual bool play() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual void seekTo(float seconds) = 0;
    virtual ~IVideoPlayerRef() = default;
};

class IVideoPlayerRefFactory {
public:
    virtual ~IVideoPlayerRefFactory() = default;
    // A new player owned by the caller, or null.
    virtual IVideoPlayerRef* create() = 0;

    // The process-wide factory (null unless the hosting code sets one). Setting it affects only
    // sprites made afterwards; the hosting code keeps the factory alive while it is set.
    static void set(IVideoPlayerRefFactory* factory);
    static IVideoPlayerRefFactory* get();
};

class VideoPlayer : public Sprite, public IVideoPlayerRefPlayListener {
public:
    // Event codes a player reports: 0 playing; 1000 full screen left (only clears the flag).
    static constexpr int EVENT_PLAYING = 0;
    static constexpr int EVENT_QUIT_FULLSCREEN = 1000;

    using EventCallback = std::function<void(VideoPlayer* sender, int event)>;

    // Makes the player through the factory, when one is set, and listens to it.
    VideoPlayer();
    ~VideoPlayer() override;

    // Makes the sprite's texture for `mode` at width x height and hands it to the player. False,
    // with nothing changed, for a size outside 1 .. the largest GL texture side.
    bool initPlayer(int mode, int width, int height);
    void setAlphaMode(int alphaMode);

    // The full path the file name resolves to through the search paths (empty when none).
    virtual void setFileName(const std::string& fileName);
    // Both answer the source last set, file or URL.
    virtual std::string getFileName() const { return _source; }
    virtual void setURL(const std::string& url);
    virtual std::string getURL() const { return _source; }
    bool isSourceURL() const { return _sourceIsURL; }
    virtual void setLooping(bool looping);
    // Shows the texture `textureId` (a new adopted texture when it is not the current one).
    virtual void setVideoTexture(int textureId, int width, int height);
    // False without a source or a player.
    virtual bool play();
    virtual void stop();
    virtual void seekTo(float seconds);
    virtual void setEventCallback(const EventCallback& callback) { _eventCallback = callback; }
    virtual void setUserInputEnabled(bool enabled) { _userInputEnabled = enabled; }
    virtual void setStyle(int style) { _style = style; }
    virtual bool isPlaying() const { return _playing; }
    virtual bool isLooping() const { return _looping; }
    virtual bool isUserInputEnabled() const { return _userInputEnabled; }
    virtual void setKeepAspectRatioEnabled(bool enabled) { _keepAspectRatioEnabled = enabled; }
    virtual bool isKeepAspectRatioEnabled() const { return _keepAspectRatioEnabled; }
    virtual void setFullScreenEnabled(bool enabled) { _fullScreenEnabled = enabled; }
    virtual bool isFullScreenEnabled() const { return _fullScreenEnabled; }
    void onPlayEvent(int event) override;

    void pause() override;
    void resume() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    IVideoPlayerRef* getPlayer() const { return _player.get(); }
    int getMode() const { return _mode; }
    int getStyle() const { return _style; }
    // The mode-1 pixel buffer; null before initPlayer(1, ...).
    uint8_t* getPixelBuffer() { return _pixels.empty() ? nullptr : _pixels.data(); }

private:
    bool hasSourceAndPlayer() const { return !_source.empty() && _player; }
    // The video texture as the sprite's texture, shown whole.
    void showVideoTexture();
    // Mode 1: the pixel buffer into the texture, which becomes the sprite's again.
    void uploadPixels();

    std::unique_ptr<IVideoPlayerRef> _player;
    Texture2D* _videoTexture = nullptr;
    int _width = 0;
    int _height = 0;
    int _mode = 0;
    std::vector<uint8_t> _pixels;
    bool _playing = false;
    bool _looping = false;
    bool _userInputEnabled = true;
    bool _fullScreenEnabled = false;
    bool _keepAspectRatioEnabled = false;
    int _style = 0;
    std::string _source;
    bool _sourceIsURL = false;
    EventCallback _eventCallback;
};

}  // namespace cocos2d
