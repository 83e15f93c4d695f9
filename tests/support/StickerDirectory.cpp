#include "support/StickerDirectory.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

namespace lumotest {

namespace fs = std::filesystem;

namespace {
std::atomic<int> gCount{0};
}

StickerDirectory::StickerDirectory() {
    fs::path root = fs::temp_directory_path() /
                    ("lumo-sticker-" + std::to_string(::getpid()) + "-" + std::to_string(gCount.fetch_add(1)));
    fs::remove_all(root);
    fs::create_directories(root);
    mRoot = fs::canonical(root).string();
}

StickerDirectory::~StickerDirectory() {
    std::error_code ignored;
    fs::remove_all(mRoot, ignored);
}

std::string StickerDirectory::path(const std::string& relative) const {
    return relative.empty() ? mRoot : mRoot + "/" + relative;
}

std::string StickerDirectory::write(const std::string& relative, const std::string& text) const {
    const std::string file = path(relative);
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

void StickerDirectory::link(const std::string& relative, const std::string& target) const {
    const std::string file = path(relative);
    fs::create_directories(fs::path(file).parent_path());
    fs::create_symlink(target, file);
}

}  // namespace lumotest
