// The engine log routine and the service around it: tag prefix, levels, the 1023-character cut,
// what the sink receives, the console fallback, and engine creation with and without a file
// reader.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/ILumoEngine.h"
#include "core/Log.h"
#include "core/LumoService.h"

namespace {

// The strings are copies, so a record stays valid after the log call that produced it has
// returned.
struct Record {
    int level;
    std::string file;
    int line;
    std::string function;
    std::string message;
};

// Keeps every call it receives in arrival order. The mutex covers both writing and reading, since
// the concurrency test logs from several threads at once.
class CapturingLog : public lumo::ILog {
public:
    void log(int level, const char* file, int line, const char* function, const char* message) override {
        std::lock_guard<std::mutex> lock(mMutex);
        // A null pointer is stored as "(null)" because building a std::string from null is
        // undefined. It also lets a test tell null from an empty string: the expected file ""
        // means that writeLog passed a real, empty string.
        mRecords.push_back({level, file ? file : "(null)", line, function ? function : "(null)",
                            message ? message : "(null)"});
    }
    // Returns a copy made under the lock, so a test can walk it without holding the mutex.
    std::vector<Record> records() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mRecords;
    }

private:
    std::mutex mMutex;
    std::vector<Record> mRecords;
};

// A reader without any files, enough for createEngine to accept. It sets the buffer to null and
// the length to 0, so a caller is left with no stale values and nothing to free.
class NoFiles : public lumo::IFileIO {
public:
    int readFile(const char*, char** buffer, unsigned* length) override {
        *buffer = nullptr;
        *length = 0;
        return 1;
    }
    int writeFile(const char*, const char*, unsigned) override { return 0; }
    bool isFileExist(const char*) override { return false; }
};

// The service is process-wide and other tests in this binary register their own sink and reader:
// put back whatever was there.
class EngineLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old sink has to be read before mSink is registered, or TearDown would put back mSink
        // itself.
        mSavedLog = lumo::getService()->getLog();
        mSavedFileIO = lumo::getService()->getFileIO();
        lumo::getService()->setLog(&mSink);
    }
    void TearDown() override {
        // TearDown also runs after a failed ASSERT and before the fixture's members are destroyed,
        // so the service lets go of mSink while it still exists.
        lumo::getService()->setLog(mSavedLog);
        lumo::getService()->setFileIO(mSavedFileIO);
    }

    CapturingLog mSink;
    lumo::ILog* mSavedLog = nullptr;
    lumo::IFileIO* mSavedFileIO = nullptr;
};

TEST(LogTag, Names) {
    const char* names[] = {"lumo::other",  "lumo::engine", "lumo::filter",        "lumo::thread", "lumo::config",
                           "lumo::render", "lumo::create_filter", "lumo::ai", "lumo::pendant", "lumo::perf"};
    // The position in the table is the tag's number, so the order of the names matters. Values on
    // either side of 0 to 9 get the same name as tag 0.
    for (int tag = 0; tag <= 9; ++tag) EXPECT_EQ(lumo::logTagName(tag), names[tag]) << tag;
    EXPECT_EQ(lumo::logTagName(10), "lumo::other");
    EXPECT_EQ(lumo::logTagName(-1), "lumo::other");
}

TEST_F(EngineLogTest, SinkGetsLevelFunctionAndTaggedTextButNoSourceLocation) {
    // The macro takes the function name from where it is used. GoogleTest compiles a test's body
    // into a method called TestBody, hence the name expected below.
    LUMO_LOGW(lumo::LogTag_Engine, "LumoEngine::init already init!");
    lumo::writeLog(lumo::LogLevel_Error, "some/file.cpp", 77, "render", lumo::LogTag_Perf, "frame %d took %.1f ms on %s",
                   12, 3.5, "gl");
    // Tag 42 has no name of its own, so the message gets the prefix of lumo::other.
    lumo::writeLog(lumo::LogLevel_Info, "f.cpp", 1, "x", 42, "%s", "tagless");
    auto records = mSink.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].level, lumo::LogLevel_Warn);
    EXPECT_EQ(records[0].file, "");
    EXPECT_EQ(records[0].line, 0);
    EXPECT_EQ(records[0].function, "TestBody");
    EXPECT_EQ(records[0].message, "[lumo::engine] LumoEngine::init already init!");
    EXPECT_EQ(records[1].level, lumo::LogLevel_Error);
    EXPECT_EQ(records[1].file, "");
    EXPECT_EQ(records[1].line, 0);
    EXPECT_EQ(records[1].function, "render");
    EXPECT_EQ(records[1].message, "[lumo::perf] frame 12 took 3.5 ms on gl");
    EXPECT_EQ(records[2].message, "[lumo::other] tagless");
}

TEST_F(EngineLogTest, DebugIsDroppedAndOtherLevelsPassUnchanged) {
    LUMO_LOGD(lumo::LogTag_Engine, "never seen %d", 1);
    // Level -4 lies below Debug and still arrives, so the routine drops the debug level itself and
    // not everything under a threshold. Level 7 shows that high values aren't clamped either.
    for (int level : {1, 2, 3, 7, -4}) lumo::writeLog(level, "", 0, "f", lumo::LogTag_AI, "level %d", level);
    auto records = mSink.records();
    ASSERT_EQ(records.size(), 5u);
    int i = 0;
    for (int level : {1, 2, 3, 7, -4}) {
        EXPECT_EQ(records[i].level, level);
        EXPECT_EQ(records[i].message, "[lumo::ai] level " + std::to_string(level));
        ++i;
    }
}

TEST_F(EngineLogTest, LongMessagesAreCutTo1023Characters) {
    // The prefix counts towards the limit. It is 15 characters long, so a total of 1023 leaves
    // 1008 for the body.
    const std::string prefix = "[lumo::filter] ";
    for (size_t total : {size_t(1022), size_t(1023), size_t(1024), size_t(1100)}) {
        std::string body(total - prefix.size(), 'x');
        // The last character is a marker that shows whether the end survived. At a total of 1024
        // just one character is lost, the E, and the message ends in x.
        body.back() = 'E';
        LUMO_LOGI(lumo::LogTag_Filter, "%s", body.c_str());
    }
    auto records = mSink.records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].message.size(), 1022u);
    EXPECT_EQ(records[0].message.back(), 'E');
    EXPECT_EQ(records[1].message.size(), 1023u);
    EXPECT_EQ(records[1].message.back(), 'E');
    for (int i : {2, 3}) {
        EXPECT_EQ(records[i].message.size(), 1023u);
        EXPECT_EQ(records[i].message.substr(0, prefix.size()), prefix);
        EXPECT_EQ(records[i].message.back(), 'x');
    }
}

TEST_F(EngineLogTest, ConcurrentWritersDoNotShareABuffer) {
    constexpr int kThreads = 4;
    constexpr int kMessages = 200;
    std::promise<void> go;
    std::shared_future<void> start = go.get_future().share();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, start] {
            // All threads wait here until the promise is set, so their writes overlap instead of
            // running one after the other.
            start.wait();
            // Letter and length both depend on the thread: 100 times a, 150 times b, 200 times c,
            // 250 times d. Text from another thread, or a tail left over from a longer message,
            // would break the comparison below.
            std::string text(100 + t * 50, static_cast<char>('a' + t));
            for (int i = 0; i < kMessages; ++i) LUMO_LOGI(lumo::LogTag_Thread, "%d %s", t, text.c_str());
        });
    }
    go.set_value();
    for (auto& thread : threads) thread.join();
    auto records = mSink.records();
    ASSERT_EQ(records.size(), size_t(kThreads * kMessages));
    for (const Record& record : records) {
        // Records of different threads may interleave in any order, so the writer is read from the
        // message: the single digit right after the prefix. This works for up to ten threads.
        int t = record.message[std::string("[lumo::thread] ").size()] - '0';
        // The range is asserted first because t then sets the length and letter of the expected
        // text.
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(record.message,
                  "[lumo::thread] " + std::to_string(t) + " " + std::string(100 + t * 50, static_cast<char>('a' + t)));
    }
}

TEST_F(EngineLogTest, WithoutASinkTheConsoleLoggerPrints) {
    lumo::getService()->setLog(nullptr);
    lumo::ILog* fallback = lumo::getService()->getLog();
    ASSERT_NE(fallback, nullptr);
    EXPECT_NE(fallback, &mSink);
    // A null sink doesn't turn logging off: the service hands out its console logger instead.
    EXPECT_NE(dynamic_cast<lumo::InnerLog*>(fallback), nullptr);

    // On standard error: the host's standard output stays its own.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    lumo::writeLog(lumo::LogLevel_Warn, "a.cpp", 3, "init", lumo::LogTag_Engine, "already %s", "init!");
    lumo::writeLog(lumo::LogLevel_Debug, "a.cpp", 3, "init", lumo::LogTag_Engine, "hidden");
    // The file name and line number aren't printed, and the space before the line break is part of
    // the format. The debug line is missing because writeLog drops it before any sink is called.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Lumo[Warn] (init): [lumo::engine] already init! \n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(mSink.records().empty());
}

TEST(InnerLog, LevelWords) {
    // Called directly, the console logger does print level 0. Levels without a word of their own,
    // such as 7 and -1, are shown as Info.
    const std::pair<int, const char*> cases[] = {{0, "Debug"}, {1, "Info"}, {2, "Warn"},
                                                 {3, "Error"}, {7, "Info"}, {-1, "Info"}};
    lumo::InnerLog log;
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        log.log(c.first, "file.cpp", 12, "fn", "text");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("Lumo[") + c.second + "] (fn): text \n")
            << c.first;
    }
}

TEST_F(EngineLogTest, CreateEngineNeedsAFileReader) {
    lumo::getService()->setFileIO(nullptr);
    try {
        // The delete only matters if no exception comes; the engine would leak otherwise.
        delete lumo::getService()->createEngine();
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "LumoService: Not set file io, begin to crash.");
    }
    // The check for a reader comes before the creation message, so a refused creation logs
    // nothing.
    EXPECT_TRUE(mSink.records().empty());

    // Declared before the engine and destroyed after it, so the reader is there for the engine's
    // whole life.
    NoFiles files;
    lumo::getService()->setFileIO(&files);
    lumo::ILumoEngine* engine = lumo::getService()->createEngine();
    ASSERT_NE(engine, nullptr);
    engine->destroy();
    delete engine;
    auto records = mSink.records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].level, lumo::LogLevel_Info);
    // The version is part of the expected text, so this line has to change along with it.
    EXPECT_EQ(records[0].message, "[lumo::engine] create new LumoEngine instance, lumo version=1.2.5.191");
}

// A reader keeps the copy it took alive and unchanged while the settings are replaced, on another
// thread or not; the service's copy never shares memory with the caller's object.
TEST(LumoServiceSettingsCopy, ReadersKeepTheirCopyWhileItIsReplaced) {
    lumo::LumoService* service = lumo::getLumoService();
    lumo::LumoServiceSettings settings;
    settings.setResolutionLevel(3);
    settings.setCommonPath(lumo::CString("/first/common"));
    lumo::ModelSetting model;
    model.setModelPath("/first/model.onnx");
    lumo::FilterModelSettings filter;
    filter.setFilterType(2086);
    filter.setModelSettings(&model, 1);
    settings.setFilterModelSettings(&filter, 1);
    service->setSettings(settings);

    std::shared_ptr<const lumo::LumoServiceSettings> held = service->getSettings();
    ASSERT_TRUE(held);
    // Changes only the caller's object. The service sees the new path with the first setSettings
    // in the loop below, which is why the last check expects "/changed".
    settings.setCommonPath(lumo::CString("/changed"));
    EXPECT_STREQ(held->getCommonPath().c_str(), "/first/common");

    std::promise<void> go;
    std::shared_future<void> start = go.get_future().share();
    std::thread reader([&] {
        start.wait();
        for (int i = 0; i < 200; ++i) {
            // The filter and model pointers fetched below belong to this copy, so it is held until
            // the end of the round.
            auto current = service->getSettings();
            const lumo::FilterModelSettings* filters = nullptr;
            int count = 0;
            current->getFilterModelSettings(&filters, &count);
            ASSERT_EQ(count, 1);
            const lumo::ModelSetting* models = nullptr;
            int modelCount = 0;
            filters[0].getModelSettings(&models, &modelCount);
            ASSERT_EQ(modelCount, 1);
            ASSERT_NE(models[0].getModelPath(), nullptr);
            // Whichever settings the reader meets, the first ones or a replacement, the model path
            // starts with a slash.
            EXPECT_EQ(std::string(models[0].getModelPath()).substr(0, 1), "/");
        }
    });
    go.set_value();
    for (int i = 0; i < 200; ++i) {
        std::string path = "/replaced/" + std::to_string(i) + ".onnx";
        // The objects changed here are used by this thread alone; the reader touches only what the
        // service returns.
        model.setModelPath(path.c_str());
        filter.setModelSettings(&model, 1);
        settings.setFilterModelSettings(&filter, 1);
        service->setSettings(settings);
    }
    reader.join();

    // After 200 replacements the copy taken first still has its level, its filter and its model
    // path.
    EXPECT_EQ(held->getResolutionLevel(), 3);
    const lumo::FilterModelSettings* filters = nullptr;
    int count = 0;
    held->getFilterModelSettings(&filters, &count);
    ASSERT_EQ(count, 1);
    const lumo::ModelSetting* models = nullptr;
    int modelCount = 0;
    filters[0].getModelSettings(&models, &modelCount);
    ASSERT_EQ(modelCount, 1);
    EXPECT_STREQ(models[0].getModelPath(), "/first/model.onnx");
    EXPECT_STREQ(service->getSettings()->getCommonPath().c_str(), "/changed");
}

}  // namespace

namespace {

// The reason an error report carries is the warning or error this thread logged just before it
// (one line more may come between), without its tag; taken once.
TEST_F(EngineLogTest, AReportCarriesTheProblemLoggedJustBeforeIt) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> lines;  // level, message
        const char* reason;
    };
    const Case cases[] = {
        {"an error", {{lumo::LogLevel_Error, "table missing"}}, "table missing"},
        {"a warning", {{lumo::LogLevel_Warn, "type unknown"}}, "type unknown"},
        {"an error, then one info line", {{lumo::LogLevel_Error, "no model"}, {lumo::LogLevel_Info, "went on"}}, "no model"},
        {"an error long before",
         {{lumo::LogLevel_Error, "old"}, {lumo::LogLevel_Info, "a"}, {lumo::LogLevel_Info, "b"}},
         ""},
        {"the later of two problems", {{lumo::LogLevel_Error, "first"}, {lumo::LogLevel_Warn, "second"}}, "second"},
        {"info lines only", {{lumo::LogLevel_Info, "fine"}}, ""},
        {"debug lines are not lines", {{lumo::LogLevel_Error, "kept"}, {lumo::LogLevel_Debug, "x"}, {lumo::LogLevel_Debug, "y"}}, "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case may have left on this thread; otherwise "info lines only"
        // could pick up an older reason.
        lumo::takeReportReason();
        // The text goes through "%s" so that it is never read as a format string.
        for (const auto& line : c.lines) lumo::writeLog(line.first, "", 0, "fn", lumo::LogTag_Filter, "%s", line.second);
        EXPECT_EQ(lumo::takeReportReason(), c.reason);
        EXPECT_EQ(lumo::takeReportReason(), "") << "taken once";
    }
    // Each thread has its own.
    lumo::writeLog(lumo::LogLevel_Error, "", 0, "fn", lumo::LogTag_Filter, "here");
    // The new thread has logged nothing and finds no reason. The check after it shows that its
    // call didn't use up this thread's reason.
    std::async(std::launch::async, [] { EXPECT_EQ(lumo::takeReportReason(), ""); }).wait();
    EXPECT_EQ(lumo::takeReportReason(), "here");
}

}  // namespace
