// Files held in memory, served the way the SDK's reader serves files from disk, plus PNG and
// JPEG encoders for building image fixtures in a test.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/IFileIO.h"
#include "support/GLTestSupport.h"

namespace lumotest {

class MemoryFileIO : public lumo::IFileIO {
public:
    int readFile(const char* path, char** buffer, unsigned* length) override {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = files.find(path);
        if (it == files.end()) return -1;
        *buffer = new char[it->second.size() + 1];
        std::memcpy(*buffer, it->second.data(), it->second.size());
        *length = static_cast<unsigned>(it->second.size());
        return 0;
    }
    int writeFile(const char*, const char*, unsigned) override { return 0; }
    bool isFileExist(const char* path) override {
        std::lock_guard<std::mutex> lock(mutex);
        return files.count(path) > 0;
    }

    std::mutex mutex;
    std::map<std::string, std::string> files;
};

// Makes `reader` the service's file reader for its life, then puts back the one before.
class ScopedFileIO {
public:
    explicit ScopedFileIO(lumo::IFileIO* reader);
    ~ScopedFileIO();
    ScopedFileIO(const ScopedFileIO&) = delete;
    ScopedFileIO& operator=(const ScopedFileIO&) = delete;

private:
    lumo::IFileIO* mPrevious;
};

// Encoded image files of `comp` channels (rows top first).
std::string encodePng(int width, int height, int comp, const std::vector<uint8_t>& pixels);
std::string encodeJpeg(int width, int height, int comp, const std::vector<uint8_t>& pixels, int quality = 100);

// An encoded lookup-table image of `levels` levels laid out as squares, `perLine` to a row:
// square q = perLine row + column holds blue level q, red runs along x and green along y inside
// it; entry(r, g, b) (levels 0..levels-1) gives each texel. 64, 8 is the colour filters' layout
// (512 x 512), 16, 4 the teeth filter's (64 x 64).
std::string lookupTablePng(int levels, int perLine, const std::function<Rgba(int r, int g, int b)>& entry);

}  // namespace lumotest
