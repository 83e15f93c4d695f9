#include <gtest/gtest.h>

#include "core/LumoEngine.h"
#include "util/AIUtil.h"

namespace {

struct SizeCase {
    int level, width, height, outWidth, outHeight;
};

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
        int w = 0, h = 0;
        lumo::chooseRenderSize(lumo::LumoEngine::kCandidateSizes, c.level, c.width, c.height, &w, &h);
        EXPECT_EQ(w, c.outWidth) << c.width << "x" << c.height << " level " << c.level;
        EXPECT_EQ(h, c.outHeight) << c.width << "x" << c.height << " level " << c.level;
    }
}

}  // namespace
