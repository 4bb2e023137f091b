// Frame pacing: sleeps until the next frame is due, against an absolute deadline on the
// monotonic clock, so a capped rate neither drifts nor busy-waits.
#pragma once
#include <cstdint>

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

  private:
    int rate_ = 0;
    int64_t period_ = 0;
    int64_t due_ = 0;
};
