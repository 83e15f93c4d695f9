#include <gtest/gtest.h>
#include "core/Log.h"
TEST(LogTag, Names) { EXPECT_EQ(lumo::logTagName(1), "lumo::engine"); EXPECT_EQ(lumo::logTagName(42), "lumo::other"); }
