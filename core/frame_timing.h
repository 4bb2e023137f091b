// The clocks the frame loop is timed by: the monotonic clock, the pacer's sleep on it, and the
// process's CPU time. The program uses the system's; a test hands its own to see what the
// frame pacer and the render scale's controller make of a frame of known cost.
#pragma once

#include <cstdint>

struct FrameTiming {
    // Nanoseconds on the monotonic clock (any origin).
    int64_t (*monotonicNanos)();
    // Sleeps until the monotonic clock reads this; a signal may end the sleep early.
    void (*sleepUntil)(int64_t nanos);
    // User plus system CPU seconds of every thread of the process so far.
    double (*cpuSeconds)();
};

// The system's clocks: CLOCK_MONOTONIC, clock_nanosleep on it, getrusage.
const FrameTiming& systemFrameTiming();
