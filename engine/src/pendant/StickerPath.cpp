#include "pendant/StickerPath.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace lumo {

namespace fs = std::filesystem;

namespace {

bool hasParentPart(const std::string& value) {
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find('/', start);
        if (end == std::string::npos) end = value.size();
        if (value.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

// Both canonical: compared part by part, so "/a/bc" is not inside "/a/b".
bool isInside(const fs::path& file, const fs::path& root) {
    return std::mismatch(root.begin(), root.end(), file.begin(), file.end()).first == root.end();
}

}  // namespace

bool resolveInside(const std::string& base, const std::string& value, const std::vector<std::string>& roots,
                   std::string* resolved, std::string* why) {
    if (value.empty()) {
        *resolved = value;
        return true;
    }
    if (value.find('\0') != std::string::npos) {
        *why = "the path holds a NUL character";
        return false;
    }
    if (value[0] == '/') {
        *why = "absolute paths are not allowed";
        return false;
    }
    if (hasParentPart(value)) {
        *why = "\"..\" is not allowed";
        return false;
    }
    const std::string joined = base + "/" + value;
    std::error_code error;
    fs::path canonical = fs::canonical(joined, error);
    if (error) {
        if (error == std::errc::no_such_file_or_directory) {
            *resolved = joined;
            return true;
        }
        *why = "cannot resolve it: " + error.message();
        return false;
    }
    for (const std::string& root : roots) {
        if (root.empty()) continue;
        fs::path canonicalRoot = fs::canonical(root, error);
        if (error) continue;
        if (isInside(canonical, canonicalRoot)) {
            *resolved = canonical.string();
            return true;
        }
    }
    *why = "it leads outside the directories it may use";
    return false;
}

}  // namespace lumo
