// The system's clocks for the frame loop.
#include "core/frame_timing.h"

#include <time.h>

#include "core/process_cpu.h"

namespace {
constexpr int64_t NanosPerSecond = 1000000000;

int64_t systemMonotonicNanos() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    // The seconds are widened before the multiplication, so the product is 64-bit even where
    // time_t is narrower.
    return static_cast<int64_t>(t.tv_sec) * NanosPerSecond + t.tv_nsec;
}

void systemSleepUntil(int64_t nanos) {
    timespec at;
    at.tv_sec = static_cast<time_t>(nanos / NanosPerSecond);
    at.tv_nsec = static_cast<long>(nanos % NanosPerSecond);
    // With an absolute time, a deadline already past returns at once, and a delay before this call
    // does not lengthen the sleep.
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
}

const FrameTiming systemTiming = {systemMonotonicNanos, systemSleepUntil, processCpuSeconds};
} // namespace

const FrameTiming& systemFrameTiming() {
    return systemTiming;
}
