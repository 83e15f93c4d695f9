#include "util/TimeUtil.h"

#include <atomic>
#include <chrono>

namespace lumo {

namespace {

// Read on render, worker and decoding threads while a test sets it: atomics keep that race-free.
std::atomic<bool> gFixed{false};
std::atomic<double> gFixedMs{0.0};

double wallClockMs() {
    auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count()) / 1000.0;
}

}  // namespace

double currentTimeMs() {
    if (gFixed.load(std::memory_order_acquire)) return gFixedMs.load(std::memory_order_relaxed);
    return wallClockMs();
}

void setFixedTimeMs(double ms) {
    gFixedMs.store(ms, std::memory_order_relaxed);
    gFixed.store(true, std::memory_order_release);
}

void clearFixedTimeMs() { gFixed.store(false, std::memory_order_release); }

}  // namespace lumo
