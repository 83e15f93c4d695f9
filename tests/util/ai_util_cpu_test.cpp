/*
 * Checks the helpers that prepare model runs: choosing a render size, turning model paths or zip
 * bundles into settings, searching service settings and laying out rectangle points. The bundle
 * tests write an archive to a temporary path and pass that path to `load`, which calls
 * loadAISettings and records in a `Seen` what its callback received. Archive entries are read
 * inside the callback, while the bundle is at hand. The fixture captures the log, because a
 * refused bundle has to be reported there while a good one must leave it empty.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/LumoEngine.h"
#include "support/AITestSupport.h"
#include "util/AIUtil.h"
#include "util/ZipUtil.h"

namespace {

// One row: the level and frame size that go in, then the size that must come out.
struct SizeCase {
    int level, width, height, outWidth, outHeight;
};

// The frame's aspect is kept inside the chosen candidate. For 1280 x 720 at level 0 the candidate
// is 640 x 480: 720/1280 = 0.5625 is below 480/640 = 0.75, so the width stays 640 and the height
// becomes 640 * 0.5625 = 360. In the 1000 x 500 row the same step gives 960 * 0.5 = 480.
TEST(ChooseRenderSize, PicksCandidateKeepsAspectAndOrientation) {
    const SizeCase cases[] = {
        {2, 720, 1280, 720, 1280},    // portrait frame: 1280 x 720 turned
        {2, 1920, 1080, 1280, 720},   // too large for every candidate up to the level
        {4, 1000, 1000, 1080, 1080},  // square: height of the candidate, never swapped
        {0, 480, 640, 480, 640},
        {2, 640, 480, 640, 480},
        {2, 320, 240, 640, 480},      // small frames are scaled up to the first candidate
        {1, 1000, 500, 960, 480},     // aspect 0.5 is narrower than 540/960
        {9, 1920, 1080, 1920, 1080},  // levels above 4 are clamped
        {-3, 1280, 720, 640, 360},    // levels below 0 are clamped
        {2, 0, 0, 1280, 720},         // no area: the level's candidate itself
        {2, -5, 100, 1280, 720},
    };
    for (const SizeCase& c : cases) {
        // No row expects 0, so an output that is never written fails the check.
        int w = 0, h = 0;
        lumo::chooseRenderSize(lumo::LumoEngine::kCandidateSizes, c.level, c.width, c.height, &w, &h);
        EXPECT_EQ(w, c.outWidth) << c.width << "x" << c.height << " level " << c.level;
        EXPECT_EQ(h, c.outHeight) << c.width << "x" << c.height << " level " << c.level;
    }
}

}  // namespace

// --- model settings and bundles ---------------------------------------------------------------

namespace {

using lumo::AISetting;
using lumotest::ZipEntry;

// The defaults describe an MNN model on backend 1, which the tests below see as engine type 2.
lumo::ModelSetting modelAt(const std::string& path, int engineType = lumo::AIEngineType_MNN, int backend = 1) {
    lumo::ModelSetting setting;
    setting.setModelPath(path.c_str());
    setting.setEngineType(engineType);
    setting.setBackend(backend);
    return setting;
}

// What a loadAISettings callback saw, and the model entries it could read while called.
struct Seen {
    bool called = false;
    // Starts at -1 so that a callback that never ran differs from one that got an empty list,
    // which records 0.
    int count = -1;
    std::vector<std::string> paths, metalLibPaths, entries;
    std::vector<int> engineTypes, backends;
    std::vector<bool> inBundle;
};

// Calls loadAISettings with a callback that copies everything it sees into `seen` and returns
// `result`. An empty list is passed as a null pointer while `count` goes through unchanged, so the
// two can disagree on purpose.
bool load(const std::vector<lumo::ModelSetting>& given, int count, Seen* seen, bool result = true) {
    return lumo::loadAISettings(nullptr, given.empty() ? nullptr : given.data(), count,
                                [&](AISetting* settings, int n) {
                                    seen->called = true;
                                    seen->count = n;
                                    for (int i = 0; i < n; ++i) {
                                        AISetting& s = settings[i];
                                        // A std::string must not be built from a null pointer, so
                                        // a missing path is recorded as a visible marker.
                                        seen->paths.push_back(s.getModelPath() ? s.getModelPath() : "(null)");
                                        const char* lib = s.getMetalLibPath();
                                        seen->metalLibPaths.push_back(lib ? lib : "(null)");
                                        seen->engineTypes.push_back(s.getEngineType());
                                        seen->backends.push_back(s.getBackend());
                                        seen->inBundle.push_back(s.inBundle);
                                        if (s.inBundle && s.bundle) {
                                            char* data = nullptr;
                                            long length = 0;
                                            // On success, shown by 0, the buffer belongs to the
                                            // caller and is released with delete[] below. It is
                                            // copied by length, so it needs no terminating zero.
                                            if (s.bundle->readFile(s.getModelPath(), &data, &length) == 0) {
                                                seen->entries.emplace_back(data, static_cast<size_t>(length));
                                                delete[] data;
                                            }
                                        } else {
                                            // A plain model file must not carry a bundle pointer.
                                            EXPECT_EQ(s.bundle, nullptr);
                                        }
                                    }
                                    return result;
                                });
}

// googletest builds a new fixture for each test, so the captured log starts afresh every time.
class AISettingsTest : public ::testing::Test {
protected:
    std::string bundlePath(const std::string& leaf = "models.bundle") { return lumotest::tempFilePath(leaf); }
    lumotest::LevelLogCapture log;
};

TEST_F(AISettingsTest, PlainModelsAreCopiedAsFiles) {
    // A ".bundle" later in the list is just another file path.
    const std::vector<lumo::ModelSetting> given = {modelAt("/m/det.onnx", 2, 5), modelAt("/m/x.bundle", 1, 2),
                                                   modelAt("/m/mesh.onnx")};
    // The callback's answer must come back as the result of the load, and must not change what the
    // callback is given.
    for (bool result : {true, false}) {
        Seen seen;
        EXPECT_EQ(load(given, 3, &seen, result), result);
        EXPECT_EQ(seen.count, 3);
        EXPECT_EQ(seen.paths, (std::vector<std::string>{"/m/det.onnx", "/m/x.bundle", "/m/mesh.onnx"}));
        EXPECT_EQ(seen.engineTypes, (std::vector<int>{2, 1, 2}));
        EXPECT_EQ(seen.backends, (std::vector<int>{5, 2, 1}));
        EXPECT_EQ(seen.inBundle, (std::vector<bool>{false, false, false}));
        // The library path is built from the folder of the model: /m/det.onnx leads to
        // /m/mnn.ios.metallib.
        EXPECT_EQ(seen.metalLibPaths[0], "/m/mnn.ios.metallib");
    }
    // No settings at all: the callback sees an empty list and decides.
    Seen none;
    // Asks for 3 settings with a null list; the callback must then get 0, not 3.
    EXPECT_TRUE(load({}, 3, &none));
    EXPECT_EQ(none.count, 0);
    // Also covers the round where the callback returned false: that alone is not logged as an
    // error.
    EXPECT_TRUE(log.records().empty());
}

struct BundleCase {
    const char* label;
    uint16_t encryption;
};
// googletest finds this by argument-dependent lookup and prints the label; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const BundleCase& c, std::ostream* out) { *out << c.label; }

// Joins the log-capturing fixture with a parameter, so one test body runs for each kind of
// encryption.
class AISettingsBundleTest : public AISettingsTest, public ::testing::WithParamInterface<BundleCase> {};

TEST_P(AISettingsBundleTest, ConfigDecidesModelsEngineAndBackend) {
    const uint16_t method = GetParam().encryption;
    // libzip can be built without some encryption methods, so the case is skipped rather than
    // failed. An unencrypted archive needs no such check.
    if (method != ZIP_EM_NONE && !zip_encryption_method_supported(method, 1)) GTEST_SKIP() << "libzip cannot write it";
    const std::string path = bundlePath();
    ASSERT_EQ(lumotest::writeZip(path,
                                 {{"config.json",
                                   R"({"engine":"mnn","backend":"metal","models":["a.onnx","sub/b.onnx","c.onnx"]})",
                                   method},
                                  {"a.onnx", "model a", method},
                                  {"sub/b.onnx", "model b", method},
                                  {"c.onnx", "model c", method}},
                                 LUMO_BUNDLE_PASSWORD),
              "");
    Seen seen;
    // The bundle comes first in the list, so its config takes over. The engine type 1 and backend
    // 1 given here give way to "mnn" (2) and "metal" (5), the second model is ignored, and the
    // count of 2 cuts off the third model of the config.
    EXPECT_TRUE(load({modelAt(path, 1, 1), modelAt("/ignored.onnx")}, 2, &seen));
    EXPECT_EQ(seen.count, 2);  // no more than asked for
    EXPECT_EQ(seen.paths, (std::vector<std::string>{"a.onnx", "sub/b.onnx"}));
    // Reading the contents shows that the callback gets an opened bundle that can already decrypt
    // its entries.
    EXPECT_EQ(seen.entries, (std::vector<std::string>{"model a", "model b"}));
    EXPECT_EQ(seen.engineTypes, (std::vector<int>{2, 2}));
    EXPECT_EQ(seen.backends, (std::vector<int>{5, 5}));
    EXPECT_EQ(seen.inBundle, (std::vector<bool>{true, true}));
    // The library is expected next to the bundle file, not inside the archive. TempDir already
    // ends with a path separator.
    const std::string besideBundle = ::testing::TempDir() + "mnn.ios.metallib";
    EXPECT_EQ(seen.metalLibPaths, (std::vector<std::string>{besideBundle, besideBundle}));
    EXPECT_TRUE(log.records().empty()) << log.dump();
}

// The last argument makes test names from the labels, which therefore have to be unique and free
// of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Encryption, AISettingsBundleTest,
                         ::testing::Values(BundleCase{"Plain", ZIP_EM_NONE},
                                           BundleCase{"TraditionalPkware", ZIP_EM_TRAD_PKWARE},
                                           BundleCase{"Aes256", ZIP_EM_AES_256}),
                         [](const auto& info) { return std::string(info.param.label); });

struct ConfigCase {
    const char* config;
    int count;  // settings the callback gets
    int engine, backend;
};

// The callback gets the smaller of the 3 settings asked for and the number of models: 2 models
// give 2, 4 models give 3. An empty model list is still a success, with a count of 0.
TEST_F(AISettingsTest, EngineAndBackendNamesAndShortModelLists) {
    const ConfigCase cases[] = {
        {R"({"engine":"mnn","backend":"cpu","models":["a","b"]})", 2, 2, 1},  // fewer than the 3 asked for
        {R"({"engine":"tflite","backend":"gpu","models":["a","b","c","d"]})", 3, 1, 1},
        {R"({"engine":"mnn","backend":"opengl","models":["a"]})", 1, 2, 2},
        {R"({"engine":"mnn","backend":"vulkan","models":["a"]})", 1, 2, 3},
        {R"({"engine":"mnn","backend":"opencl","models":[]})", 0, 0, 0},
    };
    const std::string path = bundlePath();
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.config);
        // Each row writes its archive to the same path, so the load must read the file anew each
        // time and not reuse an earlier config.
        ASSERT_EQ(lumotest::writeZip(path, {{"config.json", c.config}}), "");
        Seen seen;
        EXPECT_TRUE(load({modelAt(path)}, 3, &seen));
        EXPECT_EQ(seen.count, c.count);
        // With no settings there is nothing to compare, so the engine and backend of the empty row
        // are not used.
        if (c.count > 0) {
            EXPECT_EQ(seen.engineTypes, std::vector<int>(c.count, c.engine));
            EXPECT_EQ(seen.backends, std::vector<int>(c.count, c.backend));
        }
    }
}

// One bundle that must be refused. `password` is the one the archive is written with, and `line`
// is the expected error, with %s standing for the path. Rows that stop at "err=" leave the error
// number open.
struct RefusalCase {
    const char* label;
    std::vector<ZipEntry> entries;  // empty: the file holds `raw` instead
    const char* password;
    std::string raw;
    const char* line;
};

TEST_F(AISettingsTest, UnreadableBundlesAreRefusedWithoutCallingBack) {
    // A valid config, so the row with the wrong password can fail only because of the password.
    const char* good = R"({"engine":"mnn","backend":"cpu","models":["a"]})";
    // A zip without entries is just its end record: the 4 signature bytes plus 18 zero bytes, 22
    // in all. The length is given explicitly to take exactly the signature.
    std::string emptyArchive("PK\x05\x06", 4);
    emptyArchive.append(18, '\0');
    const RefusalCase cases[] = {
        {"wrong password", {{"config.json", good, ZIP_EM_AES_256}}, "not-the-password", "",
         "read config from bundle fail! path=%s, err="},
        {"no config", {{"a", "model"}}, nullptr, "", "read config from bundle fail! path=%s, err="},
        {"broken json", {{"config.json", R"({"engine":"mnn",)"}}, nullptr, "",
         "read config from bundle fail! path=%s, err=-1"},
        {"not an object", {{"config.json", R"(["mnn"])"}}, nullptr, "", "read config from bundle fail! path=%s, err=-1"},
        {"models not an array", {{"config.json", R"({"engine":"mnn","backend":"cpu","models":"a"})"}}, nullptr, "",
         "read config from bundle fail! path=%s, err=-1"},
        {"model not a string", {{"config.json", R"({"engine":"mnn","backend":"cpu","models":["a",7]})"}}, nullptr, "",
         "read config from bundle fail! path=%s, err=-1"},
        {"engine not a string", {{"config.json", R"({"engine":2,"backend":"cpu","models":["a"]})"}}, nullptr, "",
         "read config from bundle fail! path=%s, err=-1"},
        {"backend missing", {{"config.json", R"({"engine":"mnn","models":["a"]})"}}, nullptr, "",
         "read config from bundle fail! path=%s, err=-1"},
        {"nested a million deep", {{"config.json", std::string(1000000, '[') + std::string(1000000, ']')}}, nullptr,
         "", "read config from bundle fail! path=%s, err=-1"},
        {"empty archive", {}, nullptr, emptyArchive, "open bundle fail! path=%s, err=0"},
        {"not a zip", {}, nullptr, std::string(100, 'z'), "open bundle fail! path=%s, err="},
        {"no file", {}, nullptr, "", "open bundle fail! path=%s, err="},
    };
    const std::string path = bundlePath();
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Removes the archive of the previous row; otherwise the "no file" row would open a
        // leftover.
        std::remove(path.c_str());
        if (!c.entries.empty()) {
            ASSERT_EQ(lumotest::writeZip(path, c.entries, c.password), "");
        } else if (!c.raw.empty()) {
            lumotest::writeFileBytes(path, c.raw);
        }
        // Several rows expect the same text, so without clearing, the count of exactly 1 below
        // would include earlier rows.
        log.clear();
        Seen seen;
        EXPECT_FALSE(load({modelAt(path)}, 1, &seen));
        // The refusal has to come before the callback, so callers never see settings from a
        // half-read bundle.
        EXPECT_FALSE(seen.called);
        std::string line = c.line;
        // The path is known only at run time, so it is filled in here.
        line.replace(line.find("%s"), 2, path);
        EXPECT_EQ(log.count(line, lumo::LogLevel_Error), 1) << log.dump();
        // The error text must not give away the bundle password, in the wrong password row above
        // all.
        EXPECT_FALSE(log.contains(LUMO_BUNDLE_PASSWORD));
    }
}

TEST(BundlePassword, IsTheBuildSetting) { EXPECT_EQ(lumo::buildBundlePassword(), LUMO_BUNDLE_PASSWORD); }

// Two engines share type 2 and two filters share the face mesh type, so returning the last match
// instead of the first would show. Only the first type 2 engine has backends 2 and 5.
TEST(ServiceSettingsSearch, FindsTheFirstMatch) {
    lumo::EngineSetting engines[3];
    const int cpu[] = {1}, gpu[] = {2, 5};
    engines[0].setEngineType(1);
    engines[1].setEngineType(2);
    engines[1].setBackends(gpu, 2);
    engines[1].setThreadCount(2);
    engines[2].setEngineType(2);
    engines[2].setBackends(cpu, 1);
    lumo::FilterModelSettings filters[3];
    filters[0].setFilterType(lumo::FilterType_Segment);
    filters[1].setFilterType(lumo::FilterType_FaceMesh);
    filters[2].setFilterType(lumo::FilterType_FaceMesh);
    lumo::LumoServiceSettings settings;
    settings.setEngineSettings(engines, 3);
    settings.setFilterModelSettings(filters, 3);

    const lumo::EngineSetting* list = nullptr;
    const lumo::FilterModelSettings* filterList = nullptr;
    int count = 0;
    // The expected addresses are taken from the settings through the getters, not from the local
    // arrays, so the test holds whether or not the setters copy.
    settings.getEngineSettings(&list, &count);
    settings.getFilterModelSettings(&filterList, &count);
    EXPECT_EQ(lumo::findEngineSetting(&settings, 2), &list[1]);
    EXPECT_EQ(lumo::findEngineSetting(&settings, 1), &list[0]);
    // An unknown type and null settings both give a null result.
    EXPECT_EQ(lumo::findEngineSetting(&settings, 3), nullptr);
    EXPECT_EQ(lumo::findEngineSetting(nullptr, 2), nullptr);
    EXPECT_EQ(lumo::findFilterSettings(&settings, lumo::FilterType_FaceMesh), &filterList[1]);
    EXPECT_EQ(lumo::findFilterSettings(&settings, lumo::FilterType_Segment), &filterList[0]);
    EXPECT_EQ(lumo::findFilterSettings(&settings, 3002), nullptr);
    EXPECT_EQ(lumo::findFilterSettings(nullptr, lumo::FilterType_FaceMesh), nullptr);

    EXPECT_TRUE(lumo::containsBackend(&list[1], 5));
    EXPECT_TRUE(lumo::containsBackend(&list[1], 2));
    EXPECT_FALSE(lumo::containsBackend(&list[1], 1));
    EXPECT_FALSE(lumo::containsBackend(&list[0], 1));  // no backends at all
    // A null engine setting counts as having no backends, so the result of a failed search can be
    // passed straight in.
    EXPECT_FALSE(lumo::containsBackend(nullptr, 1));
}

TEST(MakeRectPoints, CornersAndMidpointsInOrder) {
    float out[17];
    out[16] = 42.0f;  // exactly 16 floats are written
    lumo::makeRectPoints(out, 10, 20, 30, 60);
    // These are x, y pairs: the two given corners first, then (20,20), (30,20), (10,40), (10,60),
    // (20,60) and (30,40). The midpoints come from (10+30)/2 = 20 and (20+60)/2 = 40. All values
    // are small whole numbers that a float holds exactly, so exact comparison works.
    const float expected[16] = {10, 20, 30, 60, 20, 20, 30, 20, 10, 40, 10, 60, 20, 60, 30, 40};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], expected[i]) << i;
    EXPECT_EQ(out[16], 42.0f);
}

}  // namespace
