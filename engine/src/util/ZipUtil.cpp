#include "util/ZipUtil.h"

#include <zip.h>

#include <climits>
#include <new>
#include <string>

#include "core/Log.h"

namespace lumo {

namespace {

// No named tag covers archive reading: its messages carry "lumo::other".
constexpr int kZipLogTag = 0;

// libzip's message for an error code.
std::string errorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

int archiveErrorCode(zip_t* archive) { return zip_error_code_zip(zip_get_error(archive)); }

// Why a read of an open entry failed: the entry's recorded error, or "premature end of file"
// when the data simply stopped before the size the directory promised.
int entryError(zip_file_t* file, std::string* reason) {
    zip_error_t* error = zip_file_get_error(file);
    int code = zip_error_code_zip(error);
    if (code == ZIP_ER_OK) {
        *reason = errorText(ZIP_ER_EOF);
        return ZIP_ER_EOF;
    }
    *reason = zip_error_strerror(error);
    return code;
}

// Reads exactly `size` bytes of an open entry and confirms the entry ends there. On failure
// returns the error code and its text in *reason.
int readWhole(zip_file_t* file, char* buffer, long size, std::string* reason) {
    // zip_fread may return fewer bytes than asked and report the cause only on the next call.
    long done = 0;
    while (done < size) {
        zip_int64_t n = zip_fread(file, buffer + done, static_cast<zip_uint64_t>(size - done));
        if (n <= 0) return entryError(file, reason);
        done += static_cast<long>(n);
    }
    // libzip checks the CRC only when a read reaches the end of the entry's data; without this
    // extra read a damaged entry would be handed out as good.
    char probe;
    zip_int64_t n = zip_fread(file, &probe, 1);
    if (n < 0) return entryError(file, reason);
    if (n > 0) {
        *reason = errorText(ZIP_ER_INCONS);
        return ZIP_ER_INCONS;
    }
    return ZIP_ER_OK;
}

}  // namespace

ZipUtil::~ZipUtil() { closeArchive(); }

int ZipUtil::openArchive(const char* path, const char* password) {
    closeArchive();
    mPath = path ? path : "";
    if (!path) {
        LUMO_LOGE(kZipLogTag, "ZipUtil open zip(%s) failed, err=%d\n", "", ZIP_ER_INVAL);
        return ZIP_ER_INVAL;
    }

    int error = ZIP_ER_OK;
    zip_t* archive = zip_open(path, ZIP_RDONLY, &error);
    if (!archive) {
        LUMO_LOGE(kZipLogTag, "ZipUtil open zip(%s) failed, err=%d\n", path, error);
        return error;
    }
    if (password) zip_set_default_password(archive, password);

    zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0) {
        LUMO_LOGE(kZipLogTag, "ZipUtil get num of zip(%s) failed\n", path);
        zip_discard(archive);
        return -1;
    }

    mArchive = archive;
    mEntryCount = static_cast<int>(count);
    mEntryNames.reserve(static_cast<size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        // An entry whose name libzip cannot give is listed as "" so indices stay aligned.
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        mEntryNames.emplace_back(name ? name : "");
    }
    return 0;
}

int ZipUtil::readFile(const char* name, char** data, long* length) {
    if (!data || !length) return ZIP_ER_INVAL;
    *data = nullptr;
    if (!mArchive || !name) {
        LUMO_LOGE(kZipLogTag, "ZipUtil stat file(%s) of zip(%s) failed: %s\n", name ? name : "", mPath.c_str(),
                  errorText(ZIP_ER_INVAL).c_str());
        return ZIP_ER_INVAL;
    }

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(mArchive, name, ZIP_FL_UNCHANGED, &stat) != 0 || !(stat.valid & ZIP_STAT_INDEX) ||
        !(stat.valid & ZIP_STAT_SIZE)) {
        LUMO_LOGE(kZipLogTag, "ZipUtil stat file(%s) of zip(%s) failed: %s\n", name, mPath.c_str(),
                  zip_strerror(mArchive));
        int code = archiveErrorCode(mArchive);
        return code != ZIP_ER_OK ? code : ZIP_ER_INCONS;
    }
    // The buffer carries a terminating 0 and its size travels as a long.
    if (stat.size >= static_cast<zip_uint64_t>(LONG_MAX)) {
        LUMO_LOGE(kZipLogTag, "ZipUtil stat file(%s) of zip(%s) failed: %s\n", name, mPath.c_str(),
                  errorText(ZIP_ER_MEMORY).c_str());
        return ZIP_ER_MEMORY;
    }
    const long size = static_cast<long>(stat.size);
    *length = size;

    zip_file_t* file = zip_fopen_index(mArchive, stat.index, ZIP_FL_UNCHANGED);
    if (!file) {
        LUMO_LOGE(kZipLogTag, "ZipUtil open file(%s) of zip(%s) failed: %s\n", name, mPath.c_str(),
                  zip_strerror(mArchive));
        int code = archiveErrorCode(mArchive);
        return code != ZIP_ER_OK ? code : ZIP_ER_OPEN;
    }

    char* buffer = new (std::nothrow) char[static_cast<size_t>(size) + 1];
    if (!buffer) {
        zip_fclose(file);
        LUMO_LOGE(kZipLogTag, "ZipUtil read file(%s) of zip(%s) failed: %s\n", name, mPath.c_str(),
                  errorText(ZIP_ER_MEMORY).c_str());
        return ZIP_ER_MEMORY;
    }
    buffer[size] = 0;

    std::string reason;
    int code = readWhole(file, buffer, size, &reason);
    zip_fclose(file);
    if (code != ZIP_ER_OK) {
        delete[] buffer;
        LUMO_LOGE(kZipLogTag, "ZipUtil read file(%s) of zip(%s) failed: %s\n", name, mPath.c_str(), reason.c_str());
        return code;
    }
    *data = buffer;
    return 0;
}

int ZipUtil::closeArchive() {
    if (mArchive) {
        // Read-only and unchanged: nothing to write back, so discard rather than close.
        zip_discard(mArchive);
        mArchive = nullptr;
    }
    mEntryNames.clear();
    mEntryCount = 0;
    return 0;
}

}  // namespace lumo
