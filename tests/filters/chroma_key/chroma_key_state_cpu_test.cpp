// The chroma key's parameters: the handle's scales, their clamps and stored forms, the key
// chroma, intensity as similarity, and what a handle answers once its filter is gone.
#include <gtest/gtest.h>

#include <memory>

#include "filters/chroma_key/ChromaKeyFilter.h"

namespace {

TEST(ChromaKeyStateTest, StartsWithTheDefaults) {
    const ChromaKeyState s;
    EXPECT_FLOAT_EQ(s.similarity, 0.402f);
    EXPECT_FLOAT_EQ(s.smoothness, 0.080f);
    EXPECT_EQ(s.opacity, 100);
    EXPECT_FLOAT_EQ(s.color[3], 1.0f);
    EXPECT_EQ(s.keyColor, 0x00FF00);
    EXPECT_EQ(s.borderSize, 1);
    // Green: Cb = -0.338572 + 0.501961, Cr = -0.398942 + 0.501961.
    EXPECT_NEAR(s.keyChroma[0], 0.163389, 1e-6);
    EXPECT_NEAR(s.keyChroma[1], 0.103019, 1e-6);
}

TEST(ChromaKeyStateTest, SettersClampAndStoreTheirForms) {
    ChromaKeyState s;
    s.setSimilarity(150.0f);
    EXPECT_FLOAT_EQ(s.similarity, 0.6f);
    EXPECT_FLOAT_EQ(s.getSimilarity(), 100.0f);
    s.setSimilarity(-3.0f);
    EXPECT_FLOAT_EQ(s.similarity, 0.0f);
    s.setSmoothness(250.0f);
    EXPECT_FLOAT_EQ(s.smoothness, 0.1f);
    EXPECT_FLOAT_EQ(s.getSmoothness(), 100.0f);
    s.setBorderSize(35);
    EXPECT_EQ(s.borderSize, 3);
    s.setBorderSize(1000);
    EXPECT_EQ(s.borderSize, 10);
    s.setOpacity(50);
    EXPECT_EQ(s.opacity, 50);
    EXPECT_FLOAT_EQ(s.color[3], 127.0f / 255.0f);
    s.setOpacity(-1);
    EXPECT_EQ(s.opacity, 0);
    EXPECT_FLOAT_EQ(s.color[3], 0.0f);
}

// Red in bits 0-7, blue in bits 16-23: 0xFF0000 keys pure blue, a negative value black.
TEST(ChromaKeyStateTest, KeyColorIsBlueGreenRedAndClamped) {
    ChromaKeyState s;
    s.setKeyColor(0xFF0000);
    EXPECT_NEAR(s.keyChroma[0], 0.439216 + 0.501961, 1e-6);
    EXPECT_NEAR(s.keyChroma[1], -0.040274 + 0.501961, 1e-6);
    s.setKeyColor(-5);
    EXPECT_EQ(s.keyColor, 0);
    EXPECT_NEAR(s.keyChroma[0], 0.501961, 1e-6);
    EXPECT_NEAR(s.keyChroma[1], 0.501961, 1e-6);
    s.setKeyColor(0x7FFFFFFF);
    EXPECT_EQ(s.keyColor, 0xFFFFFF);
}

// Intensity is similarity: each value 0..100 comes back as it went in, the base intensity stays.
TEST(ChromaKeyStateTest, IntensityIsSimilarity) {
    lumo::filter::ChromaKeyFilter filter(nullptr, lumo::FilterType_ChromaKey);
    filter.setIntensity(50);
    EXPECT_FLOAT_EQ(filter.getState().similarity, 0.3f);
    EXPECT_FLOAT_EQ(filter.getState().getSimilarity(), 50.0f);
    for (int v = 0; v <= 100; ++v) {
        filter.setIntensity(v);
        ASSERT_EQ(filter.getIntensity(), v);
    }
    filter.setIntensity(140);
    EXPECT_EQ(filter.getIntensity(), 100);
}

TEST(ChromaKeyStateTest, HandleOfAFilterThatIsGoneAnswersTheDefaults) {
    lumo::filter::ChromaKeyFilter::FilterRefImpl handle(nullptr, nullptr);
    handle.setSimilarity(10.0f);  // dropped
    EXPECT_FLOAT_EQ(handle.getSimilarity(), 67.0f);
    EXPECT_FLOAT_EQ(handle.getSmoothness(), 80.0f);
    EXPECT_EQ(handle.getOpacity(), 100);
    EXPECT_EQ(handle.getKeyColor(), 65280);
    EXPECT_EQ(handle.getBorderSize(), 1);
}

}  // namespace
