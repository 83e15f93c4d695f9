// A test fixture for effects on the sample portrait (512 x 512): a host context, the portrait, and
// the portrait through an engine without effects. The engine draws a 512 x 512 frame at its
// inner size (540 x 540) and scales it back, so pixels an effect leaves alone match `plain`,
// not the file.
#pragma once

#include <gtest/gtest.h>

#include "support/GLTestSupport.h"

namespace lumotest {

constexpr int kPortraitSize = 512;

class PortraitEffectTest : public ::testing::Test {
protected:
    void SetUp() override;

    HostContext host;
    Image portrait;
    Image plain;
};

}  // namespace lumotest
