/*
 * Supports model tests by capturing what engines report, lining up threads, and writing fixture
 * files. The error listener guards its list with a mutex, so engine threads may report while a
 * test reads; readers get copies. Zip and byte helpers produce files at paths such as tempFilePath
 * builds, while ModelTestContext joins log, listener and context for a fixture.
 */
#include "support/AITestSupport.h"

#include "core/LumoService.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace lumotest {

int LevelLogCapture::count(const std::string& text, int level) const {
    int found = 0;
    for (const Record& record : records()) {
        if (record.level == level && record.message.find(text) != std::string::npos) ++found;
    }
    return found;
}

std::string LevelLogCapture::dump() const {
    std::string text;
    for (const Record& record : records()) text += std::to_string(record.level) + " " + record.message + "\n";
    return text;
}

// The last arrival wakes the others and returns without waiting. With a count of 3, two callers
// block at 2 and 1 remaining, and the third brings it to 0. The count is not reset, so a latch
// serves one start.
void StartLatch::arriveAndWait() {
    std::unique_lock<std::mutex> lock(mMutex);
    if (--mRemaining <= 0) {
        mReady.notify_all();
        return;
    }
    // The predicate keeps a spurious wakeup from releasing a thread early.
    mReady.wait(lock, [this] { return mRemaining <= 0; });
}

void RecordingErrorListener::onEngineError(int code, int filterType) {
    std::lock_guard<std::mutex> lock(mMutex);
    mErrors.emplace_back(code, filterType);
}

std::vector<std::pair<int, int>> RecordingErrorListener::errors() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mErrors;
}

int RecordingErrorListener::count(int code, int filterType) {
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<int>(std::count(mErrors.begin(), mErrors.end(), std::make_pair(code, filterType)));
}

// Copying and clearing happen under one lock, so a report arriving meanwhile is not lost between
// them.
std::vector<std::pair<int, int>> RecordingErrorListener::take() {
    std::lock_guard<std::mutex> lock(mMutex);
    return std::exchange(mErrors, {});
}

std::string writeZip(const std::string& path, const std::vector<ZipEntry>& entries, const char* password) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return "zip_open failed: " + std::to_string(error);
    for (const ZipEntry& entry : entries) {
        // The final 0 leaves the buffer owned by the entry, and libzip reads it as late as
        // zip_close, so `entries` must stay unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
        zip_int64_t index = source ? zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0 ||
            (entry.encryption != ZIP_EM_NONE && zip_file_set_encryption(archive, index, entry.encryption, password))) {
            // The text belongs to the archive, so it is copied before zip_discard frees it.
            std::string reason = zip_strerror(archive);
            // A successful zip_file_add hands the source to the archive; only after a failed add
            // must it be freed here.
            if (source && index < 0) zip_source_free(source);
            zip_discard(archive);
            return reason;
        }
    }
    if (zip_close(archive) != 0) {
        std::string reason = zip_strerror(archive);
        // A failed zip_close leaves the archive open, so it still has to be discarded.
        zip_discard(archive);
        return reason;
    }
    return "";
}

std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string tempFilePath(const std::string& leaf) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "none";
    // Names of parameterized tests contain slashes, which would point into directories that do not
    // exist: "Sizes/Zip" becomes "Sizes_Zip".
    for (char& ch : name) {
        if (ch == '/') ch = '_';
    }
    // Several checkouts run the same tests at once and share the temp directory.
    return ::testing::TempDir() + "lumo_ai_" + name + "_" + std::to_string(::getpid()) + "_" + leaf;
}

std::string testModelPath(const std::string& name) { return std::string(LUMO_TEST_DATA_DIR) + "/models/" + name; }

std::string realModelsDir() {
    if (const char* env = std::getenv("LUMO_MODELS_DIR")) return env;
    return std::string(LUMO_SOURCE_DIR) + "/../shared/models";
}

ModelTestContext::ModelTestContext() {
    lumo::getService()->setSettings(lumo::LumoServiceSettings());
    // The context gets a plain pointer. `errors` is declared before `context`, so it is destroyed
    // after this object lets go of the context.
    context->setErrorListener(&errors);
}

}  // namespace lumotest
