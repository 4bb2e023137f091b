// The render scale and frame rate chosen by the frames' cost: reads the process's CPU time
// (less the threads that are not the frames', such as the picture loader's) and the wall clock
// around each frame and hands the last frame's cost to the scale controller.
#pragma once

#include "core/frame_timing.h"
#include "core/scale_controller.h"

class AutoScale {
  public:
    // budgetCores: CPU seconds a wall second; frameCap: frames a second (0 for none);
    // startScale: the first frames' scale.
    void start(double budgetCores, int frameCap, float startScale);
    bool on() const { return running; }

    // At a frame's start (after the pacer's wait): the last frame's cost, from its start to
    // this one's, goes to the controller. splinterBusy: a capture or a splinter's flight is
    // under way now or was in the last frame. otherCpu: CPU seconds so far of the process's
    // threads that are not the frames' own. Returns true when the scale or the frame rate
    // changed (scale(), frameRate()).
    bool frameStart(bool splinterBusy, int width, int height, double otherCpu = 0);
    // After the frame's swap: its wall time ends here (the pacer's wait is not the frame's).
    void frameEnd();

    float scale() const { return controller.scale(); }
    int frameRate() const { return controller.frameRate(); }
    const ScaleController& decisions() const { return controller; }
    // The cost of the last frame the controller took (zero before the second frame).
    const FrameCost& lastCost() const { return last; }
    // The clocks it reads (the system's unless a test hands its own).
    void setTiming(const FrameTiming& t) { timing = &t; }

  private:
    const FrameTiming* timing = &systemFrameTiming();
    FrameCost last;
    ScaleController controller;
    bool running = false;
    bool havePrevious = false;
    double previousStart = 0;
    double previousCpu = 0;
    double previousOther = 0;
    double previousEnd = 0;
    bool previousBusy = false;
};
