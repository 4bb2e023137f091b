// Frame pacing against an absolute deadline.
#include "core/frame_pacer.h"

#include <time.h>

namespace {
constexpr int64_t NanosPerSecond = 1000000000;

int64_t monotonicNanos() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * NanosPerSecond + t.tv_nsec;
}
} // namespace

int64_t nextFrameDue(int64_t due, int64_t now, int64_t period) {
    const int64_t next = due + period;
    return next < now ? now + period : next;
}

void FramePacer::setRate(int maxFps) {
    rate_ = maxFps > 0 ? maxFps : 0;
    period_ = rate_ ? NanosPerSecond / rate_ : 0;
    due_ = 0;
}

void FramePacer::wait() {
    if (period_ == 0) return;
    const int64_t now = monotonicNanos();
    if (due_ == 0) due_ = now;
    if (now < due_) {
        timespec at;
        at.tv_sec = static_cast<time_t>(due_ / NanosPerSecond);
        at.tv_nsec = static_cast<long>(due_ % NanosPerSecond);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
    }
    due_ = nextFrameDue(due_, now, period_);
}
