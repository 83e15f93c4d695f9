/*
 * Decodes an image file or a block of memory to four bytes per pixel, checking the header before
 * the full decode. Size, alpha flag and pixels are set only once decoding succeeds, while
 * initWithImageFile sets the file path beforehand so that log messages can name the file.
 */
#include "cocos/platform/Image.h"

#include <stb/stb_image.h>

#include <climits>

#include "cocos/platform/FileUtils.h"
#include "game_engine_changes/Log.h"

namespace cocos2d {

bool Image::initWithImageFile(const std::string& path) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) return false;
    const std::vector<uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(fullPath);
    if (bytes.empty()) return false;
    _filePath = fullPath;
    return initWithImageData(bytes.data(), bytes.size());
}

bool Image::initWithImageData(const uint8_t* data, size_t length) {
    // stb_image takes the length as an int.
    if (!data || length == 0 || length > static_cast<size_t>(INT_MAX)) return false;
    int width = 0, height = 0, channels = 0;
    const int len = static_cast<int>(length);
    // Reads only the header, so the side limit is applied before memory for the pixels is
    // allocated.
    if (!stbi_info_from_memory(data, len, &width, &height, &channels)) {
        log("Image: cannot decode %s", _filePath.empty() ? "image data" : _filePath.c_str());
        return false;
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        log("Image: %s is %d x %d, larger than %d x %d", _filePath.empty() ? "image data" : _filePath.c_str(), width,
            height, kMaxSide, kMaxSide);
        return false;
    }
    unsigned char* pixels = stbi_load_from_memory(data, len, &width, &height, &channels, 4);
    if (!pixels) {
        log("Image: cannot decode %s", _filePath.empty() ? "image data" : _filePath.c_str());
        return false;
    }
    _width = width;
    _height = height;
    // channels is the count in the file, not the 4 asked for: 2 is grey with alpha, 4 is RGBA.
    _hasAlpha = channels == 2 || channels == 4;
    _data.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
    stbi_image_free(pixels);
    if (_hasAlpha) {
        for (size_t i = 0; i < _data.size(); i += 4) {
            const unsigned alpha = _data[i + 3];
            // Adding 127 rounds to the nearest value: colour 200 at alpha 128 gives (25600 + 127)
            // / 255 = 100.
            for (size_t c = 0; c < 3; ++c) _data[i + c] = static_cast<uint8_t>((_data[i + c] * alpha + 127) / 255);
        }
    }
    return true;
}

}  // namespace cocos2d
