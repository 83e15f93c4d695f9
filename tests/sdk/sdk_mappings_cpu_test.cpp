/*
 * Checks the three integer mappings between the SDK and the engine against tables of input and
 * expected output; a failing row is named by its input and does not stop the rest.
 */
#include <gtest/gtest.h>

#include "SdkMappings.h"

namespace {

struct Case {
    int in;
    int out;
};

TEST(SdkMappings, EngineErrorToSdkCode) {
    // Codes 6 to 8 pass through unchanged, as do values outside the table such as 25, -1 and 1000.
    const Case cases[] = {{0, 0},         {1, 5000109},  {2, 5000109},  {3, 5000006},  {4, 5000109},
                          {5, 5000109},   {6, 6},        {7, 7},        {8, 8},        {9, 5000101},
                          {10, 5000102},  {11, 5000102}, {12, 5000101}, {13, 5000102}, {14, 5000102},
                          {15, 5000100},  {16, 5000103}, {17, 5000203}, {18, 5000302}, {19, 5000302},
                          {20, 5000701},  {21, 5000106}, {22, 5000107}, {23, 5000104}, {24, 5000105},
                          {25, 25},       {-1, -1},      {1000, 1000}};
    for (const Case& c : cases) EXPECT_EQ(quon::toSdkErrorCode(c.in), c.out) << "engine code " << c.in;
}

TEST(SdkMappings, SdkColorFormatToEngine) {
    // Unknown formats fall back to 0, the same result as SDK format 2.
    const Case cases[] = {{1, 1}, {2, 0}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {0, 0}, {7, 0}, {-1, 0}};
    for (const Case& c : cases) EXPECT_EQ(quon::toEngineColorFormat(c.in), c.out) << "sdk format " << c.in;
}

TEST(SdkMappings, BackgroundModeToClipType) {
    // Modes other than 0 to 2 give 1, the same as mode 1.
    const Case cases[] = {{0, 2}, {1, 1}, {2, 0}, {3, 1}, {-1, 1}, {1 << 30, 1}};
    for (const Case& c : cases) EXPECT_EQ(quon::toBackgroundClipType(c.in), c.out) << "mode " << c.in;
}

}  // namespace
