// The effects manager: model and resource directories built in a temporary folder, the advanced
// configuration, the settings the engine service receives, the errors instances are told, the
// file reader and the engine log forwarding. The manager is process-wide: every test sets the
// state it relies on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "EffectsManager.h"
#include "log/LogScramble.h"
#include "log/SdkLog.h"
#include "core/LumoService.h"
#include "quon_effects.h"

namespace fs = std::filesystem;

namespace {

using Error = std::pair<int, std::string>;

// Nesting that no configuration has, which parsers that recurse cannot survive.
const std::string kDeepConfig =
    R"({"filter":3001,"models":[],"x":)" + std::string(100, '[') + std::string(100, ']') + "}";
// Five million opening brackets followed by as many closing ones, ten million bytes in all. The
// root is an array, so the text would be refused even if parsed to its end; what it tests is that
// the parser gives up without spending a stack frame per level.
const std::string kHugeConfig = std::string(5000000, '[') + std::string(5000000, ']');

// The error callback is a plain function pointer and can't carry the fixture, so what it records
// sits in globals. The mutex guards gErrors against reports from other threads.
std::mutex gErrorsMutex;
std::vector<std::pair<void*, Error>> gErrors;

// Entries are keyed by the handle they were sent to, so tests can tell instances apart. A null
// description is recorded as "(null)", because building a std::string from a null pointer is
// undefined.
void recordError(void* handle, int code, const char* description) {
    std::lock_guard<std::mutex> lock(gErrorsMutex);
    gErrors.push_back({handle, {code, description ? description : "(null)"}});
}

// A temporary folder per test, with one live instance whose errors are recorded.
class ManagerTest : public ::testing::Test {
protected:
    // The error log is cleared last, after the callback is registered, so a test starts with no
    // entries from earlier tests or from the creation itself.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "effects_manager_XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable string, and it
        // holds the real folder name only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mRoot = pattern;
        mManager = EffectsManager::getInstance();
        quon_effects_create(&mHandle);
        ASSERT_NE(mHandle, nullptr);
        quon_register_error_callback(mHandle, recordError);
        clearErrors();
    }
    // The manager keeps its settings after this, including paths into the folder removed here, so
    // the next test can't assume an empty configuration. The error_code overload keeps a failed
    // removal from throwing out of the teardown.
    void TearDown() override {
        quon_effects_destroy(&mHandle);
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
    }

    // Writes `content` to root/relative, making the directories on the way.
    std::string write(const std::string& relative, const std::string& content) {
        // `relative` must not start with a slash: joining an absolute path with operator/ would
        // drop mRoot and write outside the temporary folder.
        fs::path path = fs::path(mRoot) / relative;
        fs::create_directories(path.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    // create_directories accepts a folder that already exists, so this can follow write() on the
    // same directory just to obtain its path, as ModelDirectories does.
    std::string dir(const std::string& relative) {
        fs::path path = fs::path(mRoot) / relative;
        fs::create_directories(path);
        return path.string();
    }

    // Errors go to all live instances, so the log is filtered down to the fixture's own handle.
    // The result is a copy, which a test can compare after the lock is released.
    std::vector<Error> errors() {
        std::lock_guard<std::mutex> lock(gErrorsMutex);
        std::vector<Error> mine;
        for (auto& entry : gErrors)
            if (entry.first == mHandle) mine.push_back(entry.second);
        return mine;
    }
    // Drops the entries of all handles, not just those of mHandle.
    void clearErrors() {
        std::lock_guard<std::mutex> lock(gErrorsMutex);
        gErrors.clear();
    }

    // The model lists as "type{engine/backend:path,...}", with the temporary root shown as ROOT.
    std::vector<std::string> modelLists(const lumo::LumoServiceSettings& settings) {
        const lumo::FilterModelSettings* filters = nullptr;
        int count = 0;
        // The getters hand out pointers and counts rather than containers, so `settings` has to
        // outlive the loops. The returned strings are copies and don't depend on it.
        settings.getFilterModelSettings(&filters, &count);
        std::vector<std::string> lists;
        for (int i = 0; i < count; ++i) {
            const lumo::ModelSetting* models = nullptr;
            int modelCount = 0;
            filters[i].getModelSettings(&models, &modelCount);
            std::string list = std::to_string(filters[i].getFilterType()) + "{";
            for (int m = 0; m < modelCount; ++m) {
                std::string path = models[m].getModelPath() ? models[m].getModelPath() : "(null)";
                // Comparing from position 0 is valid even when the path is shorter than the root.
                // With a root of /tmp/x, "/tmp/x/smooth/a.onnx" becomes "ROOT/smooth/a.onnx",
                // which keeps expectations independent of the random folder name.
                if (path.compare(0, mRoot.size(), mRoot) == 0) path = "ROOT" + path.substr(mRoot.size());
                // For the second model of the "full configuration" case this appends
                // ",2/5:ROOT/smooth/b.onnx": a comma from the second model on, then engine, back
                // end and path.
                list += (m ? "," : "") + std::to_string(models[m].getEngineType()) + "/" +
                        std::to_string(models[m].getBackend()) + ":" + path;
            }
            lists.push_back(list + "}");
        }
        return lists;
    }
    std::vector<std::string> modelLists() { return modelLists(mManager->getSettings()); }

    // A known model list that a dropped call must leave in place.
    void setBaselineModels() {
        // The configuration names neither engine nor back end, so the 1/1 in the expected list
        // shows the defaults for both.
        std::string baseline = write("baseline/config.json", R"({"models":["base.onnx"],"filter":4011})");
        // setModels takes directories and finds config.json itself, so the file name is cut off
        // here. A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(mManager->setModels({fs::path(baseline).parent_path().string()}), 0);
        ASSERT_EQ(modelLists(), (std::vector<std::string>{"4011{1/1:ROOT/baseline/base.onnx}"}));
    }

    std::string mRoot;
    // Borrowed: the manager is process-wide and outlives the fixture.
    EffectsManager* mManager = nullptr;
    quon_effects_handle mHandle = nullptr;
};

// setModels is all or nothing: when one directory fails, the good ones before it are discarded too
// and the previous list stays. Success replaces the whole list, in the order of the directories.
TEST_F(ManagerTest, ModelDirectories) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, const char*>> directories;  // relative path, config (null: none)
        // Returned by setModels; the same code is expected in the error sent to the instance.
        int result;
        std::vector<Error> errors;
        std::vector<std::string> lists;  // empty: the baseline stays
    };
    // A marker recognised by its address, not its text, so cases must use this very pointer. It
    // asks for a folder named config.json instead of a file.
    static const char* const kConfigIsDirectory = "(a directory)";
    // The descriptions name the directory that failed, the last of each case.
    const Error notFound{5000100, "FileIO: File not found: LAST"};
    // LAST is a placeholder, because the real directory is known only once the case has been built
    // on disk. Both templates must contain it, since the replacement below relies on finding it.
    const Error parseError{5000100, "Json Parse Error: LAST/config.json"};
    // The expected lists show the mappings. Filter codes 3053 and 3000 both become 3050, and 9999
    // or no code becomes 0. Names are case-sensitive: "MNN" falls back to engine 1, as "cuda" does
    // to back end 1. Bundles found by name get engine 0.
    const Case cases[] = {
        {"full configuration",
         {{"smooth", R"({"engine":"mnn","backend":"metal","models":["a.onnx","b.onnx"],"filter":3002})"}},
         0,
         {},
         {"3002{2/5:ROOT/smooth/a.onnx,2/5:ROOT/smooth/b.onnx}"}},
        {"engines, back ends and filter codes",
         {{"e1", R"({"engine":"tflite","backend":"opencl","models":["m"],"filter":3053})"},
          {"e2", R"({"backend":"opengl","models":["m"],"filter":9999})"},
          {"e3", R"({"backend":"vulkan","models":["m"],"filter":3000})"},
          {"e4", R"({"engine":"MNN","backend":"cuda","models":["m"],"filter":2086})"},
          {"e5", R"({"models":["m"]})"}},
         0,
         {},
         {"3050{1/4:ROOT/e1/m}", "0{1/2:ROOT/e2/m}", "3050{1/3:ROOT/e3/m}", "2086{1/1:ROOT/e4/m}", "0{1/1:ROOT/e5/m}"}},
        {"codes kept as they are",
         {{"k1", R"({"filter":2010})"}, {"k2", R"({"filter":3001})"}, {"k3", R"({"filter":4011})"}},
         0,
         {},
         {"2010{}", "3001{}", "4011{}"}},
        {"empty model list and empty object",
         {{"empty", R"({"models":[],"filter":3002})"}, {"object", "{}"}},
         0,
         {},
         {"3002{}", "0{}"}},
        {"bundles recognised by name",
         {{"models/FaceDetection.bundle", nullptr}, {"models/PortraitSegmentation", nullptr}},
         0,
         {},
         {"2086{0/1:ROOT/models/FaceDetection.bundle}", "2010{0/1:ROOT/models/PortraitSegmentation}"}},
        {"two good directories and an unrecognised one",
         {{"g1", R"({"models":["a"],"filter":3002})"}, {"g2", R"({"models":["b"],"filter":2010})"}, {"plain", nullptr}},
         5000100,
         {notFound},
         {}},
        {"config.json that is a directory", {{"odd", kConfigIsDirectory}}, 5000100, {notFound}, {}},
        {"broken JSON", {{"broken", R"({"models":["a.onnx",)"}}, 5000100, {parseError}, {}},
        {"empty configuration file", {{"zero", ""}}, 5000100, {parseError}, {}},
        {"root not an object", {{"array", R"(["a.onnx"])"}}, 5000100, {parseError}, {}},
        {"models not an array", {{"t1", R"({"models":"a.onnx","filter":3002})"}}, 5000100, {parseError}, {}},
        {"model name not a string", {{"t2", R"({"models":["a.onnx",7],"filter":3002})"}}, 5000100, {parseError}, {}},
        {"filter not an integer", {{"t3", R"({"models":["a"],"filter":"3002"})"}}, 5000100, {parseError}, {}},
        {"filter a fraction", {{"t4", R"({"models":["a"],"filter":3002.5})"}}, 5000100, {parseError}, {}},
        {"engine not a string", {{"t5", R"({"engine":2,"models":["a"]})"}}, 5000100, {parseError}, {}},
        {"backend not a string", {{"t6", R"({"backend":null,"models":["a"]})"}}, 5000100, {parseError}, {}},
        {"nested deeper than any configuration", {{"deep", kDeepConfig.c_str()}}, 5000100, {parseError}, {}},
        {"10 MB of nested arrays", {{"huge", kHugeConfig.c_str()}}, 5000100, {parseError}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restored before each case, because a successful case replaces the list and a failing one
        // is judged by whether this list survives.
        setBaselineModels();
        std::vector<std::string> paths;
        for (const auto& d : c.directories) {
            // Pointer comparison against the marker. An empty string is not null, so the "empty
            // configuration file" case still writes a file of zero bytes, whereas a null entry
            // writes nothing.
            if (d.second == kConfigIsDirectory) dir(d.first + "/config.json");
            else if (d.second) write(d.first + "/config.json", d.second);
            // Creates the folder for entries without a configuration and returns the existing one
            // for the rest.
            paths.push_back(dir(d.first));
        }
        clearErrors();
        EXPECT_EQ(mManager->setModels(paths), c.result);
        std::vector<Error> expected = c.errors;
        for (Error& error : expected) {
            // In the case with g1, g2 and plain, LAST becomes the path of plain, the directory
            // that stopped the call.
            error.second.replace(error.second.find("LAST"), 4, paths.back());
        }
        EXPECT_EQ(errors(), expected);
        const std::vector<std::string> baseline = {"4011{1/1:ROOT/baseline/base.onnx}"};
        // An empty expected list stands for "nothing changed", so a case that should really end
        // with no lists can't be written in this table.
        EXPECT_EQ(modelLists(), c.lists.empty() ? baseline : c.lists);
    }
}

// The baseline has to survive the two failures and the empty call, which is checked before the
// bundle path replaces it.
TEST_F(ManagerTest, ModelPathsThatAreMissingOrEndInASlash) {
    setBaselineModels();
    EXPECT_EQ(mManager->setModels({mRoot + "/does/not/exist"}), 5000100);
    // An empty path is an ordinary missing directory, so its message ends right after the colon
    // and space.
    EXPECT_EQ(mManager->setModels({""}), 5000100);
    EXPECT_EQ(errors(), (std::vector<Error>{{5000100, "FileIO: File not found: " + mRoot + "/does/not/exist"},
                                            {5000100, "FileIO: File not found: "}}));
    EXPECT_EQ(mManager->setModels({}), 0);  // no directories: the list stays
    EXPECT_EQ(modelLists(), (std::vector<std::string>{"4011{1/1:ROOT/baseline/base.onnx}"}));

    // A bundle name in a path that does not exist is still taken as the bundle.
    EXPECT_EQ(mManager->setModels({mRoot + "/gone/FaceDetection.bundle"}), 0);
    EXPECT_EQ(modelLists(), (std::vector<std::string>{"2086{0/1:ROOT/gone/FaceDetection.bundle}"}));

    write("slash/config.json", R"({"models":["a.onnx"],"filter":3002})");
    // The trailing slash is absorbed: the model path below has one slash between folder and file,
    // not two.
    EXPECT_EQ(mManager->setModels({mRoot + "/slash/"}), 0);
    EXPECT_EQ(modelLists(), (std::vector<std::string>{"3002{1/1:ROOT/slash/a.onnx}"}));
}

TEST_F(ManagerTest, ErrorsReachEveryLiveInstance) {
    quon_effects_handle second = nullptr;
    quon_effects_create(&second);
    quon_register_error_callback(second, recordError);
    quon_effects_handle destroyed = nullptr;
    quon_effects_create(&destroyed);
    quon_register_error_callback(destroyed, recordError);
    // Destroy sets the variable it is given to null, so the value is copied first to recognise any
    // report sent to the dead handle.
    quon_effects_handle destroyedValue = destroyed;
    quon_effects_destroy(&destroyed);
    // Whatever the creations and the destroy reported is dropped, so the counts below belong to
    // the one failing call.
    clearErrors();

    mManager->setModels({mRoot + "/nothing"});
    std::vector<std::pair<void*, Error>> all;
    {
        std::lock_guard<std::mutex> lock(gErrorsMutex);
        // Copied under the lock so that the checks run without holding it. errors() would not do
        // here, since it filters on mHandle.
        all = gErrors;
    }
    int mine = 0, others = 0;
    for (auto& entry : all) {
        EXPECT_NE(entry.first, destroyedValue);
        EXPECT_EQ(entry.second, (Error{5000100, "FileIO: File not found: " + mRoot + "/nothing"}));
        if (entry.first == mHandle) ++mine;
        if (entry.first == second) ++others;
    }
    // Exactly one report per live instance: zero would mean it was skipped, two that it was told
    // twice.
    EXPECT_EQ(mine, 1);
    EXPECT_EQ(others, 1);
    quon_effects_destroy(&second);
}

// Unlike setModels, setResources treats directories independently: a bad one is reported through
// the error callback, the others still apply and the call returns 0. The filter code decides which
// resource key is read.
TEST_F(ManagerTest, ResourceDirectories) {
    write("common/config.json", R"({"filter":1015,"resources":{"commonPath":"res"}})");
    write("white/config.json", R"({"filter":3001,"resources":{"whitening_lookup":"white.png"}})");
    write("rosy/config.json", R"({"filter":3005,"resources":{"rosy_lookup":"rosy.png"}})");
    write("teeth/config.json", R"({"filter":3030,"resources":{"teeth_beauty_lookup":"teeth.png"}})");
    // Sets all four paths, so a path that a case should leave alone has a known value. One
    // directory is given with a trailing slash, which must not show up doubled in the result.
    auto setBaseline = [&] {
        clearErrors();
        ASSERT_EQ(mManager->setResources({mRoot + "/common", mRoot + "/white/", mRoot + "/rosy", mRoot + "/teeth"}), 0);
        ASSERT_TRUE(errors().empty());
    };
    // Returns the paths in the order common, whitening, rosy, teeth. The cases list theirs in the
    // same order, and the teeth entry is addressed by index 3 below.
    auto paths = [&] {
        auto strip = [&](std::string p) {
            return p.compare(0, mRoot.size(), mRoot) == 0 ? "ROOT" + p.substr(mRoot.size()) : p;
        };
        // Kept in a local, because `common` points into it until strip has made its copy.
        lumo::LumoServiceSettings settings = mManager->getSettings();
        const char* common = settings.getCommonPath().c_str();
        return std::vector<std::string>{strip(common ? common : "(null)"), strip(mManager->getWhiteningLookupPath()),
                                        strip(mManager->getRosyLookupPath()), strip(mManager->getTeethLookupPath())};
    };
    const std::vector<std::string> baseline = {"ROOT/common/res", "ROOT/white/white.png", "ROOT/rosy/rosy.png",
                                               "ROOT/teeth/teeth.png"};
    setBaseline();
    EXPECT_EQ(paths(), baseline);

    // This text names no directory. When config.json can't be found, a separate error carrying the
    // path comes before it; when the file exists but its content is refused, this one comes alone.
    const Error readFailure{5000008, "file read failure, please check your path"};
    struct Case {
        const char* name;
        const char* config;  // null: no config.json
        std::vector<std::string> paths;
        bool pathError;  // the directory path is reported first
        bool readError;
    };
    // A key that doesn't belong to the filter, an unknown filter and missing entries are ignored
    // without an error. A wrong type or broken JSON is a read failure. In both groups the earlier
    // paths stay.
    const Case cases[] = {
        {"new whitening table", R"({"filter":3001,"resources":{"whitening_lookup":"w2.png"}})",
         {"ROOT/common/res", "ROOT/case/w2.png", "ROOT/rosy/rosy.png", "ROOT/teeth/teeth.png"}, false, false},
        {"new common path", R"({"filter":1015,"resources":{"commonPath":"c2","rosy_lookup":"x"}})",
         {"ROOT/case/c2", "ROOT/white/white.png", "ROOT/rosy/rosy.png", "ROOT/teeth/teeth.png"}, false, false},
        {"key of another filter", R"({"filter":3005,"resources":{"whitening_lookup":"w.png"}})", baseline, false,
         false},
        {"unknown filter", R"({"filter":4242,"resources":{"whitening_lookup":"w.png"}})", baseline, false, false},
        {"no filter", R"({"resources":{"whitening_lookup":"w.png"}})", baseline, false, false},
        {"no resources", R"({"filter":3001})", baseline, false, false},
        {"no config.json", nullptr, baseline, true, true},
        {"broken JSON", R"({"filter":3001,)", baseline, false, true},
        {"empty file", "", baseline, false, true},
        {"root an array", "[3001]", baseline, false, true},
        {"filter a string", R"({"filter":"3001","resources":{"whitening_lookup":"w.png"}})", baseline, false, true},
        {"resources an array", R"({"filter":3001,"resources":["w.png"]})", baseline, false, true},
        {"path a number", R"({"filter":3030,"resources":{"teeth_beauty_lookup":5}})", baseline, false, true},
        {"nested deeper than any configuration", kDeepConfig.c_str(), baseline, false, true},
        {"10 MB of nested arrays", kHugeConfig.c_str(), baseline, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setBaseline();
        // The folder is shared by all cases, so it is removed first; otherwise the case without a
        // config.json would read the one written by the case before it.
        fs::remove_all(fs::path(mRoot) / "case");
        if (c.config) write("case/config.json", c.config);
        else dir("case");
        clearErrors();
        // A good directory after the case one still applies.
        write("after/config.json", R"({"filter":3030,"resources":{"teeth_beauty_lookup":"after.png"}})");
        // Returns 0 even when the first directory fails, so the callback is the way to learn about
        // the failure.
        EXPECT_EQ(mManager->setResources({mRoot + "/case", mRoot + "/after"}), 0);
        std::vector<Error> expected;
        // The path is reported with a slash appended, so mRoot + "/case" arrives as mRoot +
        // "/case/".
        if (c.pathError) expected.push_back({5000008, mRoot + "/case/"});
        if (c.readError) expected.push_back(readFailure);
        EXPECT_EQ(errors(), expected);
        std::vector<std::string> expectedPaths = c.paths;
        // The second directory sets the teeth table in all cases, including those whose first
        // directory fails, which shows that processing went on after the failure.
        expectedPaths[3] = "ROOT/after/after.png";
        EXPECT_EQ(paths(), expectedPaths);
    }

    setBaseline();
    EXPECT_EQ(mManager->setResources({"", mRoot + "/missing"}), 0);
    // Two errors per directory, path first, in the order the directories were given. The empty
    // path turns into "/" once the slash is appended.
    EXPECT_EQ(errors(), (std::vector<Error>{{5000008, "/"}, readFailure, {5000008, mRoot + "/missing/"}, readFailure}));
    EXPECT_EQ(paths(), baseline);
}

// The getter must hand back a complete path while another thread replaces it: one of the two whole
// strings, not a mixture or an emptied one.
TEST_F(ManagerTest, LookupPathsReadWhileResourcesChange) {
    write("a/config.json", R"({"filter":3001,"resources":{"whitening_lookup":"a.png"}})");
    write("b/config.json", R"({"filter":3001,"resources":{"whitening_lookup":"b.png"}})");
    const std::string a = mRoot + "/a/a.png", b = mRoot + "/b/b.png";
    // Set before the reader starts, so it can't see a path left over from another test.
    mManager->setResources({mRoot + "/a"});
    std::promise<void> go;
    // Holds the reader until the writer is ready, so that the two loops overlap instead of one
    // finishing while the other thread is still starting.
    std::shared_future<void> start = go.get_future().share();
    std::thread reader([&] {
        start.wait();
        for (int i = 0; i < 500; ++i) {
            std::string path = mManager->getWhiteningLookupPath();
            // In a thread's lambda a failed ASSERT ends the lambda, not the test, so the join
            // below is still reached.
            ASSERT_TRUE(path == a || path == b) << path;
        }
    });
    go.set_value();
    for (int i = 0; i < 50; ++i) mManager->setResources({mRoot + (i % 2 ? "/a" : "/b")});
    // The reader uses a, b and start by reference, so it must end before they go out of scope.
    reader.join();
}

// Entries apply from left to right and performance=true also sets the level to 1, so order
// matters: "resolution=1080p;performance=true;" goes 4 then 1, while the reverse goes 1 then 4. An
// unknown resolution gives 0; an unknown key changes nothing.
TEST_F(ManagerTest, AdvancedConfiguration) {
    struct Case {
        const char* text;
        int level;
        bool performance;
    };
    // Each case starts from level 2 with performance off.
    const Case cases[] = {
        {"resolution=1080p;performance=true;", 1, true},
        {"performance=true;resolution=1080p;", 4, true},
        {"resolution=480p;", 0, false},
        {"resolution=540p;", 1, false},
        {"resolution=960p", 3, false},
        {"resolution=720p", 2, false},
        {"resolution=4k;", 0, false},
        {"resolution=1080P;", 0, false},
        {"resolution=;", 0, false},
        {"resolution;", 0, false},
        {"resolution=480p=1080p;", 4, false},
        {"performance=TRUE;", 2, false},
        {"performance=true", 1, true},
        {"performance=true;performance=false;", 1, false},
        {"resolution=540p;performance=true;resolution=960p;", 3, true},
        {"", 2, false},
        {";;;", 2, false},
        {"colour=red;foo=bar;", 2, false},
        {"=1080p;", 2, false},
        {" resolution=1080p;", 2, false},
        {"resolution=1080p performance=true", 0, false},
        {"\x01\xff==;=;;\x7f", 2, false},
        {"resolution=1080p;;;performance=true;;", 1, true},
    };
    // Two rows worth tracing: "resolution=480p=1080p;" gives 4, so the text after the last equals
    // sign counts, and "performance=true;performance=false;" gives 1 with performance off, because
    // switching it off doesn't bring the level back.
    for (const Case& c : cases) {
        // Settings carry over between calls, so the start state is set again for each row. Here
        // 720p gives level 2 and performance=false leaves that level alone.
        mManager->setAdvancedConfig("resolution=720p;performance=false;");
        mManager->setAdvancedConfig(c.text);
        lumo::LumoServiceSettings settings = mManager->getSettings();
        EXPECT_EQ(settings.getResolutionLevel(), c.level) << '"' << c.text << '"';
        EXPECT_EQ(settings.getPerformance(), c.performance) << '"' << c.text << '"';
    }
    // Malformed or unknown text is dropped without telling the instances.
    EXPECT_TRUE(errors().empty());
}

TEST_F(ManagerTest, CFunctionsFillTheSettingsTheEngineReceives) {
    std::string smooth = fs::path(write("smooth/config.json", R"({"models":["s.onnx"],"filter":3002})")).parent_path();
    // An empty folder is enough, since the bundle is recognised by its name.
    std::string face = dir("FaceDetection.bundle");
    write("common/config.json", R"({"filter":1015,"resources":{"commonPath":"res"}})");
    std::string common = mRoot + "/common";

    const char* models[] = {smooth.c_str(), face.c_str()};
    quon_effects_set_models(models, 2);
    const char* resources[] = {common.c_str()};
    quon_effects_set_resources(resources, 1);
    // The resolution comes last and performance is off, so the level ends at 4.
    quon_effects_advanced_config config{"performance=false;resolution=1080p;"};
    quon_effects_set_advanced_config(&config);

    // Ignored: null arrays, null configurations, no directories.
    quon_effects_set_models(nullptr, 3);
    quon_effects_set_resources(nullptr, 3);
    quon_effects_set_advanced_config(nullptr);
    quon_effects_advanced_config empty{nullptr};
    quon_effects_set_advanced_config(&empty);
    quon_effects_set_models(models, 0);
    quon_effects_set_models(models, -1);
    // Covers the ignored calls as well as the valid ones above. The list checked after the next
    // create also shows that none of the ignored calls changed it.
    EXPECT_TRUE(errors().empty());

    // The engine sees the settings from the next create on.
    auto before = lumo::getLumoService()->getSettings();
    quon_effects_handle handle = nullptr;
    quon_effects_create(&handle);
    // Creating an instance is what passes the manager's settings to the service, as a new object
    // rather than an update of the one seen before.
    auto received = lumo::getLumoService()->getSettings();
    ASSERT_TRUE(received);
    EXPECT_NE(received, before);
    EXPECT_EQ(modelLists(*received),
              (std::vector<std::string>{"3002{1/1:ROOT/smooth/s.onnx}", "2086{0/1:ROOT/FaceDetection.bundle}"}));
    EXPECT_EQ(received->getResolutionLevel(), 4);
    EXPECT_FALSE(received->getPerformance());
    EXPECT_EQ(std::string(received->getCommonPath().c_str()), mRoot + "/common/res");

    const lumo::EngineSetting* engines = nullptr;
    int engineCount = 0;
    received->getEngineSettings(&engines, &engineCount);
    // Must stop the test on a mismatch, because the loop below indexes two entries.
    ASSERT_EQ(engineCount, 2);
    const std::vector<int> expectedBackends[] = {{2, 1}, {4, 5, 1}};
    for (int i = 0; i < 2; ++i) {
        // Entry 0 is engine type 1 and entry 1 is type 2, the order in which expectedBackends
        // lists them. The back ends are compared in sequence, so a reordering fails too.
        EXPECT_EQ(engines[i].getEngineType(), i + 1);
        EXPECT_EQ(engines[i].getThreadCount(), 4);
        const int* list = nullptr;
        int count = 0;
        engines[i].getBackends(&list, &count);
        EXPECT_EQ(std::vector<int>(list, list + count), expectedBackends[i]);
    }

    // A change waits for the next create; a pointer entry that is null counts as the empty path.
    quon_effects_advanced_config performance{"performance=true;"};
    quon_effects_set_advanced_config(&performance);
    // The service still has level 4 from the last create, while the manager has already gone to 1
    // because performance=true lowers the level.
    EXPECT_EQ(lumo::getLumoService()->getSettings()->getResolutionLevel(), 4);
    EXPECT_EQ(mManager->getSettings().getResolutionLevel(), 1);
    const char* withNull[] = {smooth.c_str(), nullptr};
    quon_effects_set_models(withNull, 2);
    // The valid first directory reports nothing; the one error comes from the null entry, whose
    // message has no path after the colon.
    EXPECT_EQ(errors(), (std::vector<Error>{{5000100, "FileIO: File not found: "}}));
    quon_effects_destroy(&handle);
}

TEST_F(ManagerTest, VersionBannerAndLogLevels) {
    EXPECT_EQ(mManager->getVersionBanner(), "EffectsVersion: 1.1.0.393-release, LumoVersion: 1.2.5.191");
    // Levels 0 to 3 move up by one, and anything outside that range gives -1.
    const std::pair<int, int> levels[] = {{-1, -1}, {0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, -1}, {100, -1}};
    for (const auto& level : levels) EXPECT_EQ(EffectsManager::toSdkLogLevel(level.first), level.second);
}

// The manager registers with the service once, when it is made: checked in a process of its own
// (the death-test child runs only this test), whatever other tests did to the service, and with
// the SDK log at a file of its own, which the child drains as it exits.
TEST(ManagerRegistration, MadeAsTheServicesFileReaderAndLogSinkWhoseLinesReachTheSdkLog) {
    // In this style the child runs the test binary again and enters this test from its first line,
    // so everything before EXPECT_EXIT happens in both processes.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child inherits the parent's directory through the environment.
    if (!std::getenv("QUON_TEST_REGISTRATION_DIR")) {
        // Runs in the parent alone: the child finds the variable set and uses the same folder.
        // Without the check it would make a second folder and the parent would read a log that was
        // never written.
        std::string pattern = (fs::temp_directory_path() / "manager_registration_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        setenv("QUON_TEST_REGISTRATION_DIR", pattern.c_str(), 1);
    }
    const fs::path file = fs::path(std::getenv("QUON_TEST_REGISTRATION_DIR")) / "VuxLog.txt";
    EXPECT_EXIT(
        {
            EffectsManager* manager = EffectsManager::getInstance();
            bool registered = lumo::getService()->getFileIO() == static_cast<lumo::IFileIO*>(manager) &&
                              lumo::getService()->getLog() == static_cast<lumo::ILog*>(manager);
            quon::startSdkLog(file.string(), "head", 20971520);
            for (int level = -1; level <= 4; ++level)
                manager->log(level, "", 0, "fn", ("engine level " + std::to_string(level)).c_str());
            manager->log(1, nullptr, 0, nullptr, nullptr);
            std::exit(registered ? 0 : 1);  // exit, not _Exit: the SDK log drains as statics go
        },
        ::testing::ExitedWithCode(0), "");
    // The child has exited by now, so its log is complete. It is read byte for byte, as the
    // content is scrambled and not text yet.
    std::ifstream in(file, std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string text = quon::decodeSdkLog(raw, quon::sdkLogScrambleKey());
    // Engine levels 1 to 3 arrive as SDK levels 2 to 4 ("function: message"); debug and levels
    // outside 0..3 are dropped; null texts arrive empty.
    auto levelOf = [&](const std::string& message) -> std::string {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            // The closing bracket ties the message to the end of the line's prefix. Without it,
            // the message ": " from the null texts could match the tail of some other line.
            const std::string ending = "] " + message;
            // The length is tested first, because the subtraction is unsigned and would wrap on a
            // line shorter than the ending.
            if (line.size() < ending.size() || line.compare(line.size() - ending.size(), ending.size(), ending) != 0)
                continue;
            for (const char* level : {"[info]", "[warning]", "[error]"})
                if (line.find(level) != std::string::npos) return level;
        }
        // No line carried the message with one of the three levels, which is what the dropped
        // levels expect.
        return "none";
    };
    const std::pair<const char*, const char*> expected[] = {
        {"fn: engine level -1", "none"},     {"fn: engine level 0", "none"},   {"fn: engine level 1", "[info]"},
        {"fn: engine level 2", "[warning]"}, {"fn: engine level 3", "[error]"}, {"fn: engine level 4", "none"},
        {": ", "[info]"},
    };
    for (const auto& e : expected) EXPECT_EQ(levelOf(e.first), e.second) << e.first << "\n" << text;
    fs::remove_all(file.parent_path());
}

// On success the caller owns the buffer and frees it with delete[]. On failure the buffer is null
// and the length 0.
TEST_F(ManagerTest, FileReader) {
    struct Case {
        const char* name;
        std::string path;
        int result;
        std::string content;
    };
    // The explicit length keeps the zero byte inside the content; built from the literal alone,
    // the string would stop after "abc".
    const std::string binary("abc\0def\n", 8);
    const std::string regular = write("files/data.bin", binary);
    const std::string empty = write("files/empty.txt", "");
    const std::string directory = dir("files/folder");
    const std::string fifo = mRoot + "/files/pipe";
    // Opening a pipe for reading normally waits for a writer, and there is none, so a reader that
    // doesn't check the file type would hang the test here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const Case cases[] = {
        {"regular file", regular, 0, binary},
        {"empty file", empty, 0, ""},
        {"directory", directory, 5000008, ""},
        {"missing", mRoot + "/files/none", 5000008, ""},
        {"fifo (would block)", fifo, 5000008, ""},
        {"empty path", "", 5000008, ""},
    };
    for (const Case& c : cases) {
        // Neither 0x1 nor the 99 below is a result the cases expect, so an output left untouched
        // by a failing call is noticed.
        char* buffer = reinterpret_cast<char*>(0x1);  // must be overwritten
        unsigned length = 99;
        EXPECT_EQ(mManager->readFile(c.path.c_str(), &buffer, &length), c.result) << c.name;
        // Has to stop the test on a mismatch, since the next check reads `length` bytes from the
        // buffer.
        ASSERT_EQ(length, c.content.size()) << c.name;
        if (length > 0) {
            EXPECT_EQ(std::string(buffer, length), c.content) << c.name;
        }
        // For an empty file the buffer's value is left open: the call succeeds with length 0 and
        // the pointer isn't checked.
        if (c.result != 0) {
            EXPECT_EQ(buffer, nullptr) << c.name;
        }
        // The sentinel was not allocated and must not be freed; deleting a null pointer does
        // nothing.
        if (buffer != reinterpret_cast<char*>(0x1)) delete[] buffer;
    }
    char* buffer = nullptr;
    unsigned length = 0;
    // A null path or a null output pointer is refused with the same code as an unreadable file,
    // and the buffer stays null.
    EXPECT_EQ(mManager->readFile(nullptr, &buffer, &length), 5000008);
    EXPECT_EQ(mManager->readFile(regular.c_str(), nullptr, &length), 5000008);
    EXPECT_EQ(mManager->readFile(regular.c_str(), &buffer, nullptr), 5000008);
    EXPECT_EQ(buffer, nullptr);

    EXPECT_TRUE(mManager->isFileExist(regular.c_str()));
    EXPECT_TRUE(mManager->isFileExist(empty.c_str()));
    EXPECT_FALSE(mManager->isFileExist((mRoot + "/files/none").c_str()));
    EXPECT_FALSE(mManager->isFileExist(nullptr));
    // Checks the return value alone, not what the file contains afterwards.
    EXPECT_EQ(mManager->writeFile(regular.c_str(), "x", 1), 0);
}

TEST_F(ManagerTest, FileReaderRefusesFilesLargerThanItsLengthCanHold) {
    const std::string path = write("files/huge.bin", "");
    // Sparse: no disk space is used, and the reader must refuse before allocating or reading.
    if (truncate(path.c_str(), (5ll << 30)) != 0) GTEST_SKIP() << "no sparse files here";
    char* buffer = nullptr;
    // Starts at a non-zero value so that the 0 expected below proves the reader wrote it.
    unsigned length = 7;
    // The file is 5,368,709,120 bytes, more than the 4,294,967,295 a 32-bit unsigned can hold. Cut
    // to 32 bits the size would read 1,073,741,824, a plausible length, so the check has to be
    // made on the full size.
    EXPECT_EQ(mManager->readFile(path.c_str(), &buffer, &length), 5000008);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(length, 0u);
}

}  // namespace
