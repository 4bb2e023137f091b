// Frame time: one notion of "now" per frame, with long stalls cut to a short step.
#pragma once

struct Platform;

class FrameClock {
  public:
    virtual ~FrameClock() = default;
    void update();
    // The clock reads as if this much time had passed before the first frame; what it had
    // counted stays (a start that skips a timed part of the programme).
    void skipAhead(int millis);

    float now = 0;
    float delta = 0.01f;
    float previous = 0;
    float offset = 0;
    float rawSeconds = 0;
    int rawMillis = 0;
    int skippedMillis = 0;
    // Where the wall time comes from: the window backend's table, handed at start-up.
    const Platform* windowSystem = nullptr;
};
