// An image file decoded to RGBA (through stb_image). Images with an alpha channel have their
// colours premultiplied by it, as the engine's default blending expects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cocos/base/Ref.h"

namespace cocos2d {

class Image : public Ref {
public:
    // Largest width or height accepted; larger files are refused before decoding.
    static constexpr int kMaxSide = 8192;

    // Reads the file through FileUtils (the path as given, or found through the search paths).
    bool initWithImageFile(const std::string& path);
    bool initWithImageData(const uint8_t* data, size_t length);

    const uint8_t* getData() const { return _data.data(); }
    size_t getDataLen() const { return _data.size(); }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    bool hasAlpha() const { return _hasAlpha; }
    bool hasPremultipliedAlpha() const { return _hasAlpha; }
    const std::string& getFilePath() const { return _filePath; }

private:
    std::vector<uint8_t> _data;
    int _width = 0;
    int _height = 0;
    bool _hasAlpha = false;
    std::string _filePath;
};

}  // namespace cocos2d
