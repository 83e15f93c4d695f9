// Test helpers for the face pipeline: the model settings of the generated and the real face
// models, drawing blocks into test frames, and the conversion between image rows (y down, as the
// frame is uploaded) and face pixels (x, y) at texture coordinate (x / w, 1 - y / h).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LumoServiceSettings.h"
#include "support/GLTestSupport.h"
#include "util/AIUtil.h"

namespace lumotest {

// Detection, ten-point and mesh models, in the order the face mesh interpreter takes them. Plain
// model settings: the interpreter walks them as an array of ModelSetting.
std::vector<lumo::ModelSetting> testFaceModelSettings();
// The models of realModelsDir()/<folder> in the order its "config.json" lists them, at least
// `count`. Empty, with `why` saying what is missing, when the models are absent.
std::vector<lumo::ModelSetting> realModelSettings(const std::string& folder, size_t count, std::string* why);
// The same from realModelsDir()/FaceDetection.
std::vector<lumo::ModelSetting> realFaceModelSettings(std::string* why);
// Gives `settings` the real face models as the face mesh filter's (2086); false, with `why` set,
// when they are absent.
bool addRealFaceModels(lumo::LumoServiceSettings* settings, std::string* why);
// A model setting of engine type 2 for `path`.
lumo::AISetting modelSettingFor(const std::string& path);

// The sample image of the repository (512 x 512).
std::string astronautImagePath();
// Whether a face box in pixels of that image, y counted from the top, is hers: her face spans
// about x 150-300, y 40-190.
::testing::AssertionResult isAstronautFace(int x, int y, int width, int height);

// Fills columns [x0, x1) of rows [row0, row1) of `image` (rows y down from the first uploaded row).
void fillRect(Image* image, int x0, int row0, int x1, int row1, Rgba color);

// Face pixel y of an image row coordinate (a row's centre is row + 0.5) and back.
inline double faceYOfRow(double row, int height) { return height - row; }
inline double rowOfFaceY(double y, int height) { return height - y; }

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

}  // namespace lumotest
