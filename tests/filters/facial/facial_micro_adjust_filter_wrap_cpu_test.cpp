// A face-part filter hands its changes to the warp filter on the render thread, never on its
// caller's thread: with no render thread running they do not reach the warp at all.
#include <gtest/gtest.h>

#include <memory>

#include "core/FilterManager.h"
#include "core/LumoContext.h"
#include "filters/FilterFactory.h"
#include "filters/facial/FacialMicroAdjustFilter.h"
#include "support/LogCapture.h"
#include "thread/RenderThread.h"

namespace {

TEST(FacialPartFilterThreads, ChangesGoThroughTheRenderThread) {
    lumotest::LogCapture log;
    auto manager = std::make_shared<lumo::FilterManager>();
    auto stopped = std::make_shared<RenderThread>("Lumo-test");  // never started
    auto context = std::make_shared<lumo::LumoContext>(stopped, manager);
    auto warp = std::dynamic_pointer_cast<lumo::filter::FacialMicroAdjustFilter>(
        lumo::FilterFactory::create(context, lumo::FilterType_FacialMicroAdjust));
    ASSERT_TRUE(warp);
    manager->insertFilter(warp);
    auto part = lumo::FilterFactory::create(context, lumo::FilterType_BigEye);
    ASSERT_TRUE(part);
    part->create(nullptr);
    part->init(64, 64, nullptr);  // finds the warp in the chain

    part->setIntensity(70);
    part->setEnable(false);
    EXPECT_EQ(part->getIntensity(), 70) << "the part filter keeps its own values";
    EXPECT_FALSE(part->isEnable());
    EXPECT_EQ(warp->getEffectIntensity(lumo::FacialIndex_BigEye), 0) << "not applied on the caller's thread";
    EXPECT_EQ(log.count("runOnThread thread not running"), 2) << "both were posted there, and dropped";

    manager->removeAllFilter(nullptr);
}

}  // namespace
