// Frame pacing: sleeps until the next frame is due, against an absolute deadline on the
// monotonic clock, so a capped rate neither drifts nor busy-waits.
#pragma once
#include <cstdint>

#include "core/frame_timing.h"

// The deadline after one that has come: one period on, or one period from now when the frame
// ran so late that it would otherwise have to catch up with a burst.
int64_t nextFrameDue(int64_t due, int64_t now, int64_t period);

class FramePacer {
  public:
    // Frames a second; 0 for no cap.
    void setRate(int maxFps);
    int rate() const { return rate_; }
    // Sleeps until the next frame is due (returns early when a signal arrives).
    void wait();
    // The clock it reads and sleeps on (the system's unless a test hands its own).
    void setTiming(const FrameTiming& t) { timing_ = &t; }

  private:
    const FrameTiming* timing_ = &systemFrameTiming();
    int rate_ = 0;
    int64_t period_ = 0;
    int64_t due_ = 0;
};
