/*
 * Loads the sample portrait and renders it without effects before each test, stopping early if the
 * context or the picture's size is wrong.
 */
#include "support/PortraitEffectTest.h"

#include "support/FaceTestSupport.h"
#include "support/GoldenImage.h"

namespace lumotest {

void PortraitEffectTest::SetUp() {
    ASSERT_TRUE(host.ok());
    portrait = loadPng(astronautImagePath());
    ASSERT_EQ(portrait.width, kPortraitSize);
    ASSERT_EQ(portrait.height, kPortraitSize);
    plain = EffectHarness(kPortraitSize, kPortraitSize).render(portrait);
}

}  // namespace lumotest
