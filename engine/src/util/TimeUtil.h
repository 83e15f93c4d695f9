// The millisecond clock behind every time measurement, texture timestamp and time-driven
// animation (frame animation, light effect).
#pragma once

namespace lumo {

// Wall-clock milliseconds since the epoch, with a microsecond fraction. While a fixed time is
// set it returns that instead, so tests can step time-driven effects deterministically.
double currentTimeMs();

// Makes currentTimeMs return `ms` on every thread until clearFixedTimeMs.
void setFixedTimeMs(double ms);
// Returns currentTimeMs to the wall clock.
void clearFixedTimeMs();

}  // namespace lumo
