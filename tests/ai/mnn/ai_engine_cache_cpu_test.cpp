// The per-context engine cache: one engine per key, refusals, retries, and models from a bundle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/mnn/AIEngineCache.h"
#include "core/LumoContext.h"
#include "core/LumoService.h"
#include "support/AITestSupport.h"
#include "util/AIUtil.h"

namespace {

using lumo::AISetting;
using lumotest::testModelPath;

// The default type is the one the cache makes engines for; the tests pass another to reach the
// refusal.
AISetting modelSetting(const std::string& path, int engineType = lumo::AIEngineType_MNN) {
    AISetting setting;
    setting.setModelPath(path.c_str());
    setting.setEngineType(engineType);
    return setting;
}

// gtest builds a new fixture object for each test, so every test starts with its own context and
// an empty cache, which the exact log counts rely on.
class AIEngineCacheTest : public ::testing::Test, public lumotest::ModelTestContext {
};

// The two settings name different models on purpose: with the same model, a second engine loaded
// from it could not be told by its tensors from the cached one.
TEST_F(AIEngineCacheTest, SecondUserOfAKeyGetsTheFirstEngine) {
    std::shared_ptr<lumo::AIEngineCache> cache = context->getAIEngineCache();
    ASSERT_NE(cache, nullptr);
    AISetting first = modelSetting(testModelPath("face_landmark10.onnx"));
    AISetting second = modelSetting(testModelPath("face_detection.onnx"));

    std::shared_ptr<lumo::AIEngine> a = cache->makeEngine(context.get(), lumo::AIEngineKey_FaceDetect, &first);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(log.count("AIEngine create new ins, key=1", lumo::LogLevel_Info), 1);
    std::shared_ptr<lumo::AIEngine> b = cache->makeEngine(context.get(), lumo::AIEngineKey_FaceDetect, &second);
    EXPECT_EQ(b, a);
    EXPECT_EQ(log.count("AIEngine use cache, key=1", lumo::LogLevel_Info), 1);
    // The key alone decides: the engine is still the first model's.
    lumo::TensorInfo input;
    // "input_image" is the input name of the ten-point model, while the detector's input is
    // "input_1". Finding it shows that the second setting's model was not loaded.
    EXPECT_EQ(b->getTensorByName(false, "input_image", &input), 0);
    b->releaseTensor(&input);
    // Even a setting that would be refused gets the cached engine.
    AISetting other = modelSetting("", lumo::AIEngineType_Other);
    // The lookup by key has to come before any check of the setting, since this one has an empty
    // path and a type that is refused when nothing is cached.
    EXPECT_EQ(cache->makeEngine(context.get(), lumo::AIEngineKey_FaceDetect, &other), a);

    // Another key is another engine; another context another cache.
    std::shared_ptr<lumo::AIEngine> c = cache->makeEngine(context.get(), lumo::AIEngineKey_Segment, &second);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, a);
    lumo::LumoContext otherContext(nullptr, nullptr);
    EXPECT_NE(otherContext.getAIEngineCache(), cache);
    // The same key and the same setting as before, yet a new engine, because the key is looked up
    // only in the cache of the context that was asked.
    std::shared_ptr<lumo::AIEngine> d =
        otherContext.getAIEngineCache()->makeEngine(&otherContext, lumo::AIEngineKey_FaceDetect, &second);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d, a);
    EXPECT_TRUE(errors.errors().empty());
}

TEST_F(AIEngineCacheTest, OnlyEngineTypeTwoIsMade) {
    auto cache = context->getAIEngineCache();
    for (int type : {0, static_cast<int>(lumo::AIEngineType_Other), 3}) {
        SCOPED_TRACE(type);
        // Cleared in each round so that the count of 1 belongs to this type alone.
        log.clear();
        AISetting setting = modelSetting(testModelPath("face_landmark10.onnx"), type);
        // The key stays the same through all rounds, and each one logs the refusal again, so a
        // refused type leaves nothing behind in the slot.
        EXPECT_EQ(cache->makeEngine(context.get(), lumo::AIEngineKey_FaceLandmark10, &setting), nullptr);
        EXPECT_EQ(log.count("AIEngine no combine aiegine!!!", lumo::LogLevel_Error), 1);
    }
    // A null setting is answered with a null engine as well.
    EXPECT_EQ(cache->makeEngine(context.get(), lumo::AIEngineKey_FaceLandmark10, nullptr), nullptr);
    EXPECT_TRUE(errors.errors().empty());  // the cache itself reports nothing
}

TEST_F(AIEngineCacheTest, FailedInitIsNotKeptAndIsRetried) {
    auto cache = context->getAIEngineCache();
    AISetting missing = modelSetting(lumotest::tempFilePath("missing.onnx"));
    EXPECT_EQ(cache->makeEngine(context.get(), lumo::AIEngineKey_FaceLandmark, &missing), nullptr);
    EXPECT_EQ(log.count("AIEngine init fail!!!, key=3", lumo::LogLevel_Error), 1);
    // Compared as a whole list: the failed load is reported exactly once, with type 0.
    EXPECT_EQ(errors.errors(), (std::vector<std::pair<int, int>>{{lumo::EngineError_CreateInterpreterFailed, 0}}));

    AISetting good = modelSetting(testModelPath("face_landmark468.onnx"));
    // The same key as the failed attempt. Had the failed engine been stored, this call would log
    // "use cache" and never load the good model.
    auto engine = cache->makeEngine(context.get(), lumo::AIEngineKey_FaceLandmark, &good);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(log.count("AIEngine use cache, key=3"), 0);
    EXPECT_EQ(log.count("AIEngine create new ins, key=3", lumo::LogLevel_Info), 1);
}

TEST_F(AIEngineCacheTest, EngineOutlivesTheContextWhileHeld) {
    AISetting setting = modelSetting(testModelPath("face_landmark10.onnx"));
    auto engine = context->getAIEngineCache()->makeEngine(context.get(), lumo::AIEngineKey_FaceLandmark10, &setting);
    ASSERT_NE(engine, nullptr);
    // Drops the context and its cache, as the release message confirms. The engine lives on
    // through the pointer held here and must still run without them.
    context.reset();
    EXPECT_EQ(log.count("AIEngine release cache", lumo::LogLevel_Info), 1);
    EXPECT_TRUE(engine->run());
}

// The face mesh's three models from one encrypted bundle, each made through the cache while the
// archive is open.
TEST_F(AIEngineCacheTest, ModelsOfABundleThroughTheCache) {
    const std::string path = lumotest::tempFilePath("face.bundle");
    const char* files[] = {"face_detection.onnx", "face_landmark10.onnx", "face_landmark468.onnx"};
    std::vector<lumotest::ZipEntry> entries = {
        {"config.json",
         R"({"engine": "mnn", "backend": "cpu", "models": ["m/det.onnx", "m/lm10.onnx", "m/mesh.onnx"]})",
         ZIP_EM_AES_256}};
    // The same names in the same order as in config.json, each paired with the file at its index
    // in the array above.
    const char* names[] = {"m/det.onnx", "m/lm10.onnx", "m/mesh.onnx"};
    for (int i = 0; i < 3; ++i) {
        entries.push_back({names[i], lumotest::readFileBytes(testModelPath(files[i])), ZIP_EM_AES_256});
    }
    ASSERT_EQ(lumotest::writeZip(path, entries, LUMO_BUNDLE_PASSWORD), "");

    lumo::ModelSetting given;
    // A single setting that points at the archive is expanded by loadAISettings into the three
    // settings the callback receives.
    given.setModelPath(path.c_str());
    auto cache = context->getAIEngineCache();
    std::vector<std::shared_ptr<lumo::AIEngine>> engines;
    const bool loaded = lumo::loadAISettings(context.get(), &given, 3, [&](AISetting* settings, int count) {
        // Checked first, because the keys and the later checks count on exactly three models in
        // the listed order.
        if (count != 3) return false;
        for (int i = 0; i < count; ++i) {
            // Adding i gives keys 1, 2 and 3, one slot per model. If two models shared a key, the
            // second would silently get the first one's engine.
            auto engine = cache->makeEngine(context.get(), lumo::AIEngineKey_FaceDetect + i, &settings[i]);
            if (!engine) return false;
            // Collected outside the callback so that the engines can be used after loadAISettings
            // has returned.
            engines.push_back(engine);
        }
        return true;
    });
    ASSERT_TRUE(loaded) << log.dump();
    ASSERT_EQ(engines.size(), 3u);
    // Only the ten-point model calls its input "input_image", so index 1 also shows that the order
    // of the config list was kept.
    const char* inputs[] = {"input_1", "input_image", "input_1"};
    for (int i = 0; i < 3; ++i) {
        lumo::TensorInfo input;
        EXPECT_EQ(engines[i]->getTensorByName(false, inputs[i], &input), 0) << i;
        engines[i]->releaseTensor(&input);
        EXPECT_TRUE(engines[i]->run()) << i;  // the archive is closed: the models are in memory
    }
    EXPECT_TRUE(errors.errors().empty());
}

}  // namespace
