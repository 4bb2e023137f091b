// The render scale's and the frame rate's controller on a software renderer: from what the
// frames cost (the CPU time of the frame thread and the rasterizer's threads, and the frame's
// wall time) it picks a scale between 0.35 and 1 in steps of 0.05 and a frame rate that hold
// within a budget of cores. The picture is kept sharp first: the scale comes down to the
// sharpness floor at the frame cap, then the frame rate steps down to 30, then the scale goes
// on down to 0.35, and below that the frame rate again, to 15; raising goes the other way
// round. It changes at most once every 2 s, by a few steps at a time, with a band between
// lowering and raising so that it settles instead of pumping, and never while a capture or a
// splinter's flight is under way.
#pragma once

#include "core/setting_limits.h"

// One frame as the controller sees it.
struct FrameCost {
    double at = 0;             // wall seconds (monotonic, any origin) when the frame began
    double cpu = 0;            // process CPU seconds from its start to the next frame's start
    double otherCpu = 0;       // of those, the seconds of threads that are not the frames' own
                               // (the picture loader): they do not count against the budget
    double busy = 0;           // wall seconds from its start to the end of its swap (no pacing)
    double interval = 0;       // wall seconds from its start to the next frame's (0: unknown)
    bool splinterBusy = false; // a capture or a splinter's flight is under way
    int width = 0;             // the window's size
    int height = 0;
};

class ScaleController {
  public:
    static constexpr float MinScale = 0.35f;
    static constexpr float MaxScale = 1.0f;
    static constexpr float StepSize = 0.05f;
    static constexpr int Levels = 14; // 0.35, 0.40 ... 1.00
    // Below this scale the picture looks soft full screen: the frame rate gives way first.
    static constexpr float SharpFloor = 0.7f;
    // The frame rates below the cap, in the order they are tried: down to 30 at the sharpness
    // floor, below 30 only at the lowest scale.
    static constexpr int SmoothRate = 30;
    static constexpr int MinRate = 15;
    // The fewest seconds between two changes.
    static constexpr double ChangeInterval = 2.0;
    // The most steps one change takes, except on the first decision after start or a new
    // window size (the picture is new there anyway).
    static constexpr int MaxSteps = 3;
    static constexpr double DefaultBudget = limits::cpuBudgetDefault;
    // Without a cap the budget is weighed at this rate.
    static constexpr int ReferenceRate = 60;

    // budgetCores: CPU seconds a wall second; frameCap: frames a second, 0 for none;
    // startScale: the scale the first frames draw at (taken to the nearest step).
    void configure(double budgetCores, int frameCap, float startScale);

    // Takes one frame's cost; returns true when the scale or the frame rate changed (they
    // apply from the next frame).
    bool frame(const FrameCost& cost);

    float scale() const;
    // The frame rate in force: frames a second, 0 for the cap's "none".
    int frameRate() const;
    // How many times the scale or the frame rate has changed.
    int changes() const { return changeCount; }

    // The demand of the last decision: the larger of the frames' cores against the budget and
    // their wall time against the frame period (1 is exactly at the budget); 0 before any.
    double lastDemand() const { return demand; }

  private:
    struct Sample {
        double at, cpu, busy, interval;
    };
    // One step of the ladder the choice moves along, cheapest first: a scale and the rate
    // the frames are weighed at.
    struct Step {
        int level, rate;
    };
    static constexpr int Capacity = 512;
    static constexpr int MaxLadder = Levels * 2 + 8;

    void buildLadder();
    double stepCost(int step) const;
    int chooseStep(double measured, bool farStep, bool calm, int lowest) const;
    // The first demand measured after a change of scale tells how much of the cost the scale
    // moved.
    void learnFixedShare(double demandAfter);

    double budget = DefaultBudget;
    int cap = 0;
    int capRate = ReferenceRate;
    Step ladder[MaxLadder] = {};
    int steps = 0;
    // The cheapest step still at or above the sharpness floor.
    int sharpEnd = 0;
    int step = 0;
    bool started = false;
    bool freeStep = true;
    int width = 0;
    int height = 0;
    double lastChange = 0;
    double measureFrom = 0;
    // After a raise that had to be taken back, the step it reached is not tried again.
    bool lastWasRaise = false;
    bool hasCeiling = false;
    int ceiling = 0;
    // The step the raise to the ceiling was made from, and the demand measured there; the
    // same for the last raise.
    int ceilingBase = 0;
    double ceilingBaseDemand = 0;
    int raiseFrom = 0;
    double raiseFromDemand = 0;
    double demand = 0;
    int changeCount = 0;
    // The share of a scale-1 frame's cost that does not shrink with the scale, as measured.
    double fixedShare = 0.25;
    // The step and demand before the last change, until the first demand after it is in.
    int fromStep = -1;
    double demandBefore = 0;
    // Since when the frames have been cheap enough to raise, without a break (-1: they are not).
    double cheapSince = -1;
    Sample samples[Capacity] = {};
    int next = 0;
    int count = 0;
};
