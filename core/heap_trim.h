// Hands freed heap pages back to the system now and then. The GL driver frees and makes
// again large buffers on every resize and as the picture's state varies; glibc keeps the
// pages it gets back, so without this the resident size of a long run creeps up a megabyte
// at a time with nothing leaked.
#pragma once

class HeapTrim {
  public:
    static constexpr int IntervalMillis = 30000;
    // The driver lets go of a resized picture's old buffers a frame or two after the resize.
    static constexpr int FramesAfterResize = 3;

    virtual ~HeapTrim() = default;
    // The window changed size: trim a few frames from now.
    void resized() { framesToResizeTrim = FramesAfterResize; }
    // Once per frame, after the picture went out; true when it trimmed.
    bool frame(int nowMillis);

    int lastMillis = 0;
    int framesToResizeTrim = 0; // 0: no trim waiting for a resize
    int trims = 0;
};

// Returns the heap's free pages to the system; false where the C library cannot.
bool trimHeap();
