#include <gtest/gtest.h>

#include "gl/GLUtils.h"

namespace {

TEST(CenterCropTexCoords, CutsTheExcessOfTheLongerSide) {
    // A 1280 x 720 frame into a portrait target keeps its middle columns; the portrait frame
    // into a landscape target keeps its middle rows by the same margin.
    const float m = (static_cast<int>(1280 / 0.5625f) - 720) / static_cast<float>(static_cast<int>(1280 / 0.5625f)) * 0.5f;
    struct Case {
        int sw, sh, dw, dh;
        float expected[8];
    } cases[] = {
        {1280, 720, 720, 1280, {1 - m, 1, 1 - m, 0, m, 1, m, 0}},
        {720, 1280, 1280, 720, {1, 1 - m, 1, m, 0, 1 - m, 0, m}},
        {640, 480, 1280, 960, {1, 1, 1, 0, 0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        float out[8] = {};
        centerCropTexCoords(out, c.sw, c.sh, c.dw, c.dh);
        for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(out[i], c.expected[i]) << c.sw << "x" << c.sh << " [" << i << "]";
    }
}

}  // namespace
