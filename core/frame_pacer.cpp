// Frame pacing against an absolute deadline.
#include "core/frame_pacer.h"

namespace {
constexpr int64_t NanosPerSecond = 1000000000;
} // namespace

int64_t nextFrameDue(int64_t due, int64_t now, int64_t period) {
    const int64_t next = due + period;
    return next < now ? now + period : next;
}

void FramePacer::setRate(int maxFps) {
    rate_ = maxFps > 0 ? maxFps : 0;
    period_ = rate_ ? NanosPerSecond / rate_ : 0;
    // Zero marks that no deadline is set, so the next wait() starts the schedule from its own
    // clock reading and returns without sleeping.
    due_ = 0;
}

void FramePacer::wait() {
    if (period_ == 0) return;
    const int64_t now = timing_->monotonicNanos();
    if (due_ == 0) due_ = now;
    if (now < due_) timing_->sleepUntil(due_);
    // now was read before the sleep, so waking late does not shift the schedule.
    due_ = nextFrameDue(due_, now, period_);
}
