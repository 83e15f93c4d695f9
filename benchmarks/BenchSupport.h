// Shared pieces of the benchmarks: a log sink that drops everything (as the SDK's does for
// info messages, so printing is not measured) and a millisecond stopwatch.
#pragma once

#include <chrono>

#include "core/Log.h"

namespace lumobench {

class DroppingLog : public lumo::ILog {
public:
    void log(int, const char*, int, const char*, const char*) override {}
};

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace lumobench
