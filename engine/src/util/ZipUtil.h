// Read-only access to zip archives (the model bundles), optionally password-protected with
// traditional PKWARE or AES encryption. One thread at a time uses an instance.
#pragma once

#include <string>
#include <vector>

struct zip;

namespace lumo {

class ZipUtil {
public:
    ZipUtil() = default;
    ~ZipUtil();
    ZipUtil(const ZipUtil&) = delete;
    ZipUtil& operator=(const ZipUtil&) = delete;

    // Opens `path` read-only; `password` (may be null) becomes the default password of every
    // encrypted entry. 0 on success, otherwise libzip's error code or -1. A previously open
    // archive is closed first.
    int openArchive(const char* path, const char* password);

    // Reads the whole entry `name`. On success returns 0, *length is the entry size and *data a
    // new[] buffer of *length + 1 bytes whose last byte is 0 (the caller delete[]s it). On any
    // failure returns a non-zero libzip error code and leaves *data null.
    int readFile(const char* name, char** data, long* length);

    // Closes the archive. Safe to call when nothing is open, and more than once. Always 0.
    int closeArchive();

    const std::string& getPath() const { return mPath; }
    const std::vector<std::string>& getEntryNames() const { return mEntryNames; }
    int getEntryCount() const { return mEntryCount; }

private:
    std::string mPath;
    std::vector<std::string> mEntryNames;
    int mEntryCount = 0;
    zip* mArchive = nullptr;
};

}  // namespace lumo
