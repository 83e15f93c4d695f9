// Files held in memory, served the way the SDK's reader serves files from disk, plus PNG and
// JPEG encoders for building image fixtures in a test.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/IFileIO.h"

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

// Encoded image files of `comp` channels (rows top first).
std::string encodePng(int width, int height, int comp, const std::vector<uint8_t>& pixels);
std::string encodeJpeg(int width, int height, int comp, const std::vector<uint8_t>& pixels, int quality = 100);

}  // namespace lumotest
