// Sticker packages made by a test: a fresh directory tree under the system's temporary directory
// (removed again with the object) where a test writes "filter.config" files, resources and
// symbolic links.
#pragma once

#include <string>

namespace lumotest {

class StickerDirectory {
public:
    StickerDirectory();
    ~StickerDirectory();
    StickerDirectory(const StickerDirectory&) = delete;
    StickerDirectory& operator=(const StickerDirectory&) = delete;

    // The absolute path of `relative` inside the tree ("" for the tree itself).
    std::string path(const std::string& relative = "") const;
    // Writes `text` to `relative`, making its directories; returns its absolute path.
    std::string write(const std::string& relative, const std::string& text) const;
    // Makes `relative` a symbolic link to `target` (an absolute path), making its directories.
    void link(const std::string& relative, const std::string& target) const;

private:
    std::string mRoot;
};

}  // namespace lumotest
