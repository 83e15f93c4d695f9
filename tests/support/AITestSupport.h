// Test helpers for the model engines and bundles: a capturing engine log sink, an error
// listener, zip archives written with libzip, and the paths of the test and real models.
#pragma once

#include <zip.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/EngineError.h"
#include "core/Log.h"

namespace lumotest {

// The engine's log sink for the life of the object; the service's own sink comes back after.
class ScopedLogCapture : public lumo::ILog {
public:
    ScopedLogCapture();
    ~ScopedLogCapture() override;
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    void log(int level, const char* file, int line, const char* function, const char* message) override;

    struct Line {
        int level;
        std::string message;
    };
    std::vector<Line> lines();
    // How many lines of `level` (any level when negative) contain `text`.
    int count(const std::string& text, int level = -1);
    bool contains(const std::string& text, int level = -1) { return count(text, level) > 0; }
    void clear();
    std::string dump();

private:
    std::mutex mMutex;
    std::vector<Line> mLines;
};

// Lets `count` threads start together (C++17 has no std::latch).
class StartLatch {
public:
    explicit StartLatch(int count) : mRemaining(count) {}
    void arriveAndWait();

private:
    std::mutex mMutex;
    std::condition_variable mReady;
    int mRemaining;
};

class RecordingErrorListener : public IEngineErrorListener {
public:
    void onEngineError(int code, int filterType) override;
    std::vector<std::pair<int, int>> errors();

private:
    std::mutex mMutex;
    std::vector<std::pair<int, int>> mErrors;
};

struct ZipEntry {
    std::string name;
    std::string content;
    uint16_t encryption = ZIP_EM_NONE;
};

// Writes an archive with libzip; every encrypted entry uses `password`. "" on success, otherwise
// what went wrong.
std::string writeZip(const std::string& path, const std::vector<ZipEntry>& entries, const char* password = nullptr);

std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);

// A file name in the test temp directory, unique to the running test.
std::string tempFilePath(const std::string& leaf);

// tests/data/models/<name>, the models of tools/models/make_test_models.py.
std::string testModelPath(const std::string& name);

// The real models: $LUMO_MODELS_DIR, else <source>/../shared/models.
std::string realModelsDir();

}  // namespace lumotest
