// Test helpers for the model engines and bundles: log counts by level, a start latch, an error
// listener, zip archives written with libzip, and the paths of the test and real models.
#pragma once

#include <zip.h>

#include <condition_variable>
#include <memory>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/EngineError.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "support/LogCapture.h"

namespace lumotest {

// LogCapture with counts by level.
class LevelLogCapture : public LogCapture {
public:
    using LogCapture::contains;
    using LogCapture::count;
    // How many messages of `level` contain `text`.
    int count(const std::string& text, int level) const;
    bool contains(const std::string& text, int level) const { return count(text, level) > 0; }
    // Every message with its level, for failure output.
    std::string dump() const;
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
    // How many reports of `code` came from `filterType`.
    int count(int code, int filterType);
    // The reports so far, which are then forgotten.
    std::vector<std::pair<int, int>> take();

private:
    std::mutex mMutex;
    std::vector<std::pair<int, int>> mErrors;
};

// What a model test needs around the engine cache: settings without models, a context of its own
// (its cache hands every later user of a key the first engine) whose errors are recorded, and the
// engine log. Test fixtures derive from it beside their gtest base.
struct ModelTestContext {
    ModelTestContext();
    LevelLogCapture log;
    RecordingErrorListener errors;
    std::shared_ptr<lumo::LumoContext> context = std::make_shared<lumo::LumoContext>(nullptr, nullptr);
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

// A file name in the test temp directory, unique to the running test and process.
std::string tempFilePath(const std::string& leaf);

// tests/data/models/<name>, the models of tools/models/make_test_models.py.
std::string testModelPath(const std::string& name);

// The real models: $LUMO_MODELS_DIR, else <source>/../shared/models.
std::string realModelsDir();

}  // namespace lumotest
