// The render scale's controller on a software renderer: from what the frames cost (the
// process's CPU time, which includes the rasterizer's threads, and the frame's wall time) it
// picks the scale, between 0.35 and 1 in steps of 0.05, that holds the frame cap within a
// budget of cores. It changes the scale at most once every 2 s, by a few steps at a time, with
// a band between lowering and raising so that it settles instead of pumping, and never while
// a capture or a splinter's flight is under way.
#pragma once

#include "core/setting_limits.h"

// One frame as the controller sees it.
struct FrameCost {
    double at = 0;             // wall seconds (monotonic, any origin) when the frame began
    double cpu = 0;            // process CPU seconds from its start to the next frame's start
    double busy = 0;           // wall seconds from its start to the end of its swap (no pacing)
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

    // Takes one frame's cost; returns true when the scale changed (it applies from the next
    // frame).
    bool frame(const FrameCost& cost);

    float scale() const;
    // How many times the scale has changed.
    int changes() const { return changeCount; }

    // The demand of the last decision: the larger of the frames' cores against the budget and
    // their wall time against the frame period (1 is exactly at the budget); 0 before any.
    double lastDemand() const { return demand; }

  private:
    struct Sample {
        double at, cpu, busy;
    };
    static constexpr int Capacity = 512;

    int chooseLevel(double measured, bool farStep, bool calm) const;
    // The first demand measured after a change tells how much of the cost the scale moved.
    void learnFixedShare(double demandAfter);

    double budget = DefaultBudget;
    int rate = ReferenceRate;
    int level = Levels - 1;
    bool started = false;
    bool freeStep = true;
    int width = 0;
    int height = 0;
    double lastChange = 0;
    double measureFrom = 0;
    // After a raise that had to be taken back, the level it reached is not tried again.
    bool lastWasRaise = false;
    bool hasCeiling = false;
    int ceiling = Levels - 1;
    double demand = 0;
    int changeCount = 0;
    // The share of a scale-1 frame's cost that does not shrink with the scale, as measured.
    double fixedShare = 0.25;
    // The level and demand before the last change, until the first demand after it is in.
    int fromLevel = -1;
    double demandBefore = 0;
    // Since when the frames have been cheap enough to raise, without a break (-1: they are not).
    double cheapSince = -1;
    Sample samples[Capacity] = {};
    int next = 0;
    int count = 0;
};
