/*
 * Compares lumo::currentTimeMs with the system clock, then checks that a fixed time overrides it
 * on other threads until cleared.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "util/TimeUtil.h"

namespace {

double systemMs() {
    using namespace std::chrono;
    // Counting in microseconds before dividing keeps the fraction: 1234567 becomes 1234.567 ms.
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() / 1000.0;
}

TEST(TimeUtil, FollowsTheWallClockInMilliseconds) {
    // The two readings bracket the call, so no tolerance is needed.
    double before = systemMs();
    double now = lumo::currentTimeMs();
    double after = systemMs();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

// Leaves the clock on the wall clock even when an assertion ends the test early.
struct ClearFixedTime {
    ~ClearFixedTime() { lumo::clearFixedTimeMs(); }
};

TEST(TimeUtil, FixedTimeHoldsOnEveryThreadUntilCleared) {
    ClearFixedTime guard;
    lumo::setFixedTimeMs(1234567.25);
    EXPECT_EQ(lumo::currentTimeMs(), 1234567.25);
    double seenElsewhere = 0;
    // join makes the other thread's write visible before seenElsewhere is read.
    std::thread([&] { seenElsewhere = lumo::currentTimeMs(); }).join();
    EXPECT_EQ(seenElsewhere, 1234567.25);

    lumo::setFixedTimeMs(1235567.25);
    EXPECT_EQ(lumo::currentTimeMs(), 1235567.25);

    lumo::clearFixedTimeMs();
    double before = systemMs();
    EXPECT_GE(lumo::currentTimeMs(), before);
}

}  // namespace
