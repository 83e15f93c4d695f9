/*
 * Turns file names into real paths confined to the search paths, and reads whole files through
 * that lookup. Existence checks and reads both go through fullPathForFilename, which hands each
 * candidate to realPathInside and remembers only the names it found. The cached answers depend on
 * the search path list, so the methods that change the list also empty the cache. The shared
 * instance is made on first use, and again on the first use after destroyInstance.
 */
#include "cocos/platform/FileUtils.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "game_engine_changes/Log.h"

namespace cocos2d {

namespace {

FileUtils* s_fileUtils = nullptr;

std::string withTrailingSlash(const std::string& path) {
    // An empty path stays empty instead of becoming "/", the root of the file system.
    // realPathInside relies on this to skip a search path that does not resolve.
    if (path.empty() || path.back() == '/') return path;
    return path + "/";
}

// The path with every link resolved, or empty when it does not exist.
std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    if (!s_fileUtils) s_fileUtils = new FileUtils();
    return s_fileUtils;
}

void FileUtils::destroyInstance() {
    delete s_fileUtils;
    s_fileUtils = nullptr;
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    const std::string normalised = withTrailingSlash(path);
    // Compared after the slash is added, so "res" and "res/" count as one entry. A path already
    // listed keeps its place even when front is true.
    if (std::find(_searchPathArray.begin(), _searchPathArray.end(), normalised) != _searchPathArray.end()) return;
    if (front)
        _searchPathArray.insert(_searchPathArray.begin(), normalised);
    else
        _searchPathArray.push_back(normalised);
    // A directory put in front may now win for a name that was cached from a later one.
    _fullPathCache.clear();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    _searchPathArray.clear();
    for (const std::string& path : searchPaths) _searchPathArray.push_back(withTrailingSlash(path));
    _fullPathCache.clear();
}

void FileUtils::setWritablePath(const std::string& writablePath) { _writablePath = withTrailingSlash(writablePath); }

bool FileUtils::isRegularFile(const std::string& path) {
    struct stat info;
    // stat follows links, so a link to a regular file passes here and is then judged by where its
    // target lies.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string FileUtils::realPathInside(const std::string& path) const {
    if (!isRegularFile(path)) return std::string();
    const std::string real = realPath(path);
    // Taken at each lookup: a search path may be made, or re-pointed, after it was listed.
    for (const std::string& searchPath : _searchPathArray) {
        const std::string root = withTrailingSlash(realPath(searchPath));
        // The root ends in '/', which keeps the prefix test on whole directory names: /a/pkg/
        // matches /a/pkg/x.png but not /a/pkg2/x.png.
        if (!root.empty() && real.compare(0, root.size(), root) == 0) return real;
    }
    printError("FileUtils: %s is refused: its real path %s lies outside the search paths", path.c_str(),
               real.c_str());
    return std::string();
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    printInfo("fullPathForFilename load file %s", filename.c_str());
    if (filename.empty()) return std::string();
    if (isAbsolutePath(filename)) return realPathInside(filename);
    auto cached = _fullPathCache.find(filename);
    // A hit is answered without looking at the disk again until the cache is emptied.
    if (cached != _fullPathCache.end()) return cached->second;
    for (const std::string& searchPath : _searchPathArray) {
        const std::string found = realPathInside(searchPath + filename);
        if (found.empty()) continue;
        // Misses are not remembered, so a file created later can still be found under the same
        // name.
        _fullPathCache[filename] = found;
        printInfo("load file: %s, full path: %s", filename.c_str(), found.c_str());
        return found;
    }
    return std::string();
}

bool FileUtils::isFileExist(const std::string& filename) const { return !fullPathForFilename(filename).empty(); }

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& filename) const {
    std::vector<uint8_t> data;
    const std::string path = fullPathForFilename(filename);
    if (path.empty()) return data;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return data;
    struct stat info;
    // Asks the opened handle rather than the path, so type and size belong to the file that is
    // actually read.
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        return data;
    }
    if (static_cast<uint64_t>(info.st_size) > kMaxFileSize) {
        log("FileUtils: %s is larger than %zu bytes, not read", path.c_str(), kMaxFileSize);
        std::fclose(file);
        return data;
    }
    data.resize(static_cast<size_t>(info.st_size));
    const size_t read = data.empty() ? 0 : std::fread(data.data(), 1, data.size(), file);
    std::fclose(file);
    // After a short read only the bytes that arrived are kept.
    data.resize(read);
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    const std::vector<uint8_t> data = getDataFromFile(filename);
    return std::string(data.begin(), data.end());
}

}  // namespace cocos2d
