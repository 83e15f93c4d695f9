/*
 * Builds model settings for the face pipeline, from the generated test models or from a folder's
 * config.json, and offers helpers for checking and drawing test frames. The real-model functions
 * form a chain: addRealFaceModels asks realFaceModelSettings, which has realModelSettings read the
 * list, and an empty result with `why` filled travels back up as the sign to skip or fail.
 */
#include "support/FaceTestSupport.h"

#include <rapidjson/document.h>

#include <fstream>

#include "support/AITestSupport.h"

namespace lumotest {

lumo::AISetting modelSettingFor(const std::string& path) {
    lumo::AISetting setting;
    setting.setModelPath(path.c_str());
    setting.setEngineType(lumo::AIEngineType_MNN);
    return setting;
}

std::vector<lumo::ModelSetting> testFaceModelSettings() {
    return {modelSettingFor(testModelPath("face_detection.onnx")), modelSettingFor(testModelPath("face_landmark10.onnx")),
            modelSettingFor(testModelPath("face_landmark468.onnx"))};
}

std::vector<lumo::ModelSetting> realModelSettings(const std::string& folder, size_t count, std::string* why) {
    const std::string dir = realModelsDir() + "/" + folder;
    const std::string config = readFileBytes(dir + "/config.json");
    rapidjson::Document document;
    document.Parse(config.c_str());
    // An absent file reads as "" and ends here too. The order matters: the member may be looked up
    // only in an object, and its size only in an array.
    if (config.empty() || document.HasParseError() || !document.IsObject() || !document.HasMember("models") ||
        !document["models"].IsArray() || document["models"].Size() < count) {
        if (why) *why = "no models in " + dir + " (set LUMO_MODELS_DIR)";
        return {};
    }
    std::vector<lumo::ModelSetting> settings;
    // The whole list is returned, not just `count` entries: with a count of 3, a config naming 4
    // models yields 4 settings.
    for (const auto& model : document["models"].GetArray()) {
        const std::string path = dir + "/" + (model.IsString() ? model.GetString() : "");
        if (!std::ifstream(path).good()) {
            if (why) *why = "model missing: " + path;
            // One absent model empties the result, so callers never get a partial list.
            return {};
        }
        settings.push_back(modelSettingFor(path));
    }
    return settings;
}

std::vector<lumo::ModelSetting> realFaceModelSettings(std::string* why) {
    return realModelSettings("FaceDetection", 3, why);
}

bool addRealFaceModels(lumo::LumoServiceSettings* settings, std::string* why) {
    const std::vector<lumo::ModelSetting> models = realFaceModelSettings(why);
    // `settings` is left untouched when the models are absent.
    if (models.empty()) return false;
    lumo::FilterModelSettings faceModels;
    faceModels.setFilterType(lumo::FilterType_FaceMesh);
    faceModels.setModelSettings(models.data(), static_cast<int>(models.size()));
    settings->setFilterModelSettings(&faceModels, 1);
    return true;
}

std::string astronautImagePath() { return std::string(LUMO_SOURCE_DIR) + "/examples/data/astronaut.png"; }

::testing::AssertionResult isAstronautFace(int x, int y, int width, int height) {
    // The box must enclose the point (225, 115) and stay within x 100 to 350 and y 0 to 240. A box
    // at 150,40 of 150 x 150 ends at 300,190 and passes; one starting at x 230 fails.
    const bool left = x > 100 && x < 225, top = y > 0 && y < 115;
    const bool right = x + width > 225 && x + width < 350, bottom = y + height > 115 && y + height < 240;
    if (left && top && right && bottom) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "face box " << x << "," << y << " " << width << " x " << height
                                         << " is not hers (about x 150-300, y 40-190)";
}

void fillRect(Image* image, int x0, int row0, int x1, int row1, Rgba color) {
    for (int y = row0; y < row1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Image::set writes unchecked, so this test clips a rectangle that hangs over the
            // border to its visible part.
            if (x >= 0 && y >= 0 && x < image->width && y < image->height) image->set(x, y, color);
        }
    }
}

}  // namespace lumotest
