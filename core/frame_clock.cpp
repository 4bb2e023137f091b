// Frame time: one notion of "now" per frame, with long stalls cut to a short step.
#include "core/frame_clock.h"

#include "core/platform.h"

namespace {
// The source counts whole milliseconds, so any gap longer than 0.1 s is at least 0.101 s.
// Testing against half a millisecond more keeps a gap of exactly 0.1 s uncut even where
// single-precision rounding of `now` makes it come out a hair above 0.1.
constexpr float longestGap = 0.1f + 0.0005f;
} // namespace

void FrameClock::update() {
    rawMillis = windowSystem->elapsedMillis() + skippedMillis;
    rawSeconds = rawMillis * 0.001f;
    now = offset + rawSeconds;
    delta = now - previous;
    if (delta > longestGap) {
        // A stall (window drag, slow load) resumes as one short frame.
        offset = offset - (delta - 0.05f);
        delta = 0.05f;
        now = rawSeconds + offset;
    }
    previous = now;
}

void FrameClock::skipAhead(int millis) {
    skippedMillis += millis;
    // The first frame's step is then as long as it would have been.
    previous += millis * 0.001f;
}
