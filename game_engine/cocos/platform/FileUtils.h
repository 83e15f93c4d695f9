// File lookup and reading. Relative names are resolved against the search paths in list order
// (the first directory that has the file wins) and remembered. Every file found is a regular file
// whose real path (links resolved) lies inside the real path of one of the search paths, and the
// full path handed back is that real path; a file anywhere else, an absolute path outside the
// search paths included, is not found (and the refusal logged). Sticker packages are outside
// input: a link in one must not reach further than the package and the common directory.
// Process-wide; the director's purge drops it, so each launch starts with an empty list.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace cocos2d {

class FileUtils {
public:
    // Files larger than this are not read.
    static constexpr size_t kMaxFileSize = 256u << 20;

    static FileUtils* getInstance();
    static void destroyInstance();

    // Search paths are kept with a trailing '/'. addSearchPath ignores a path already listed.
    void addSearchPath(const std::string& path, bool front = false);
    void setSearchPaths(const std::vector<std::string>& searchPaths);
    const std::vector<std::string>& getSearchPaths() const { return _searchPathArray; }

    void setWritablePath(const std::string& writablePath);
    std::string getWritablePath() const { return _writablePath; }

    // The real path of an existing file inside the search paths, or an empty string. Writes
    // "INFO : " lines to standard error: the name asked for, and the path found when the search
    // (not the cache) finds it.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;
    bool isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }
    void purgeCachedEntries() { _fullPathCache.clear(); }

    // The whole file (found as fullPathForFilename finds it); empty when missing, unreadable or
    // larger than kMaxFileSize.
    std::vector<uint8_t> getDataFromFile(const std::string& filename) const;
    std::string getStringFromFile(const std::string& filename) const;

private:
    FileUtils() = default;
    static bool isRegularFile(const std::string& path);
    // The real path of `path` when it is a regular file inside a search path; empty otherwise.
    std::string realPathInside(const std::string& path) const;

    std::vector<std::string> _searchPathArray;
    std::string _writablePath;
    mutable std::unordered_map<std::string, std::string> _fullPathCache;
};

}  // namespace cocos2d
