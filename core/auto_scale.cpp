// Two clock readings and two CPU readings a frame; no allocation, no blocking.
#include "core/auto_scale.h"

namespace {
double seconds(int64_t nanos) {
    return static_cast<double>(nanos) / 1e9;
}
} // namespace

void AutoScale::start(double budgetCores, int frameCap, float startScale) {
    controller.configure(budgetCores, frameCap, startScale);
    running = true;
    // Drops the readings of an earlier run, so the gap since then is not charged as one long
    // frame.
    havePrevious = false;
}

bool AutoScale::frameStart(bool splinterBusy, int width, int height, double otherCpu) {
    if (!running) return false;
    const double now = seconds(timing->monotonicNanos());
    const double cpu = timing->cpuSeconds();
    bool changed = false;
    // The first call after start has nothing to subtract from and only stores its readings.
    if (havePrevious) {
        FrameCost cost;
        cost.at = previousStart;
        cost.cpu = cpu - previousCpu;
        cost.otherCpu = otherCpu - previousOther;
        // A zero previousEnd means frameEnd was not called, and the whole interval then counts as
        // busy. With start 10.000, end 10.006 and next start 10.016, busy is 0.006 and interval
        // 0.016.
        cost.busy = (previousEnd > previousStart ? previousEnd : now) - previousStart;
        cost.interval = now - previousStart;
        cost.splinterBusy = splinterBusy || previousBusy;
        cost.width = width;
        cost.height = height;
        last = cost;
        changed = controller.frame(cost);
    }
    havePrevious = true;
    previousStart = now;
    previousCpu = cpu;
    previousOther = otherCpu;
    previousEnd = 0;
    previousBusy = splinterBusy;
    return changed;
}

void AutoScale::frameEnd() {
    if (running) previousEnd = seconds(timing->monotonicNanos());
}
