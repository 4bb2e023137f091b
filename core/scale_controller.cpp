// The render scale's controller: a second of frames measured, the demand against the budget,
// a predicted cost for every scale, and the rules that keep the changes rare and small.
#include "core/scale_controller.h"

#include <cmath>

namespace {
// Frames measured: the last second, once at least half a second of them is in.
constexpr double Window = 1.0;
constexpr double MinSpan = 0.5;
constexpr int MinFrames = 5;
// Frames right after a change or a new window size (a new picture, the first copy) and the
// first second of a run (the driver compiling its shaders) cost more than the rest.
constexpr double Settle = 0.25;
constexpr double StartSettle = 1.0;
// Above Upper the scale comes down, below Lower it goes up; a lowering aims at DownTarget, a
// raise at UpTarget, below it, so that a raised scale has room for the load to swing. The
// band is wider than any one step's change in cost, so a scale that fits stays.
constexpr double Upper = 1.0;
constexpr double Lower = 0.75;
constexpr double DownTarget = 0.9;
constexpr double UpTarget = 0.85;
// A raise also needs the frames cheap for this long without a break: a dip in the load is not
// a reason to raise.
constexpr double RaiseCalm = 1.5;
// A frame's cost against the scale: the picture's pixels, plus a part that does not shrink
// (the copy into the window, the swap, the program's own thread), about a quarter of it at
// scale 1 to start with; each change measures it again (the demand before and after). A raise
// is weighed with a smaller fixed part than measured, so that it does not overshoot.
constexpr double StartFixedShare = 0.25;
constexpr double LeastFixedShare = 0.05;
constexpr double MostFixedShare = 0.6;
constexpr double RaiseMargin = 0.6;

float levelScale(int level) {
    return ScaleController::MinScale + ScaleController::StepSize * static_cast<float>(level);
}

double relativeCost(int level, double fixedShare) {
    const double s = levelScale(level);
    return fixedShare + (1 - fixedShare) * s * s;
}
} // namespace

void ScaleController::configure(double budgetCores, int frameCap, float startScale) {
    budget = budgetCores > 0.1 ? budgetCores : 0.1;
    rate = frameCap > 0 ? frameCap : ReferenceRate;
    if (!(startScale == startScale)) startScale = MaxScale;
    const float steps = (startScale - MinScale) / StepSize;
    const int wanted = static_cast<int>(std::lround(steps));
    level = wanted < 0 ? 0 : (wanted >= Levels ? Levels - 1 : wanted);
    started = false;
    freeStep = true;
    lastWasRaise = false;
    ceiling = Levels - 1;
    hasCeiling = false;
    demand = 0;
    changeCount = 0;
    fixedShare = StartFixedShare;
    fromLevel = -1;
    cheapSince = -1;
    count = next = 0;
}

float ScaleController::scale() const {
    return levelScale(level);
}

int ScaleController::chooseLevel(double measured, bool farStep, bool calm) const {
    if (measured > Upper) {
        const double here = relativeCost(level, fixedShare);
        const int lowest = farStep || level < MaxSteps ? 0 : level - MaxSteps;
        int l = level - 1;
        while (l > lowest && measured * relativeCost(l, fixedShare) / here > DownTarget)
            --l;
        return l < lowest ? lowest : l;
    }
    if (measured < Lower && calm) {
        const double share = fixedShare * RaiseMargin;
        const double here = relativeCost(level, share);
        auto predicted = [&](int l) { return measured * relativeCost(l, share) / here; };
        int top = farStep ? Levels - 1 : level + MaxSteps;
        if (top > Levels - 1) top = Levels - 1;
        // A level that was raised to and taken back stays out of reach (until the window's size
        // changes), unless the frames have become so much cheaper that it would now sit at the
        // bottom of the band: a load that swings does not pump the scale.
        if (hasCeiling && top >= ceiling && predicted(ceiling) > Lower) top = ceiling - 1;
        for (int l = top; l > level; --l)
            if (predicted(l) <= UpTarget) return l;
    }
    return level;
}

void ScaleController::learnFixedShare(double demandAfter) {
    // demandAfter / demandBefore = (k + (1 - k) a) / (k + (1 - k) b), a and b the squares of
    // the scales after and before the change; solved for k.
    const double a = levelScale(level) * levelScale(level);
    const double b = levelScale(fromLevel) * levelScale(fromLevel);
    fromLevel = -1;
    if (demandBefore <= 0) return;
    const double r = demandAfter / demandBefore;
    const double denominator = (1 - a) - r * (1 - b);
    if (std::fabs(denominator) < 1e-6) return;
    double k = (r * b - a) / denominator;
    k = k < LeastFixedShare ? LeastFixedShare : (k > MostFixedShare ? MostFixedShare : k);
    // Halfway to each new measurement: one noisy pair of seconds must not decide it.
    fixedShare = (fixedShare + k) / 2;
}

bool ScaleController::frame(const FrameCost& cost) {
    if (!started) {
        started = true;
        lastChange = cost.at;
        measureFrom = cost.at + StartSettle;
        width = cost.width;
        height = cost.height;
    }
    if (cost.width != width || cost.height != height) {
        // Another window size: the old frames say nothing about the new ones, and the picture
        // starts over anyway, so the next change may go as far as it needs to.
        width = cost.width;
        height = cost.height;
        freeStep = true;
        hasCeiling = false;
        fromLevel = -1;
        cheapSince = -1;
        measureFrom = cost.at + Settle;
    }
    if (cost.splinterBusy) return false;
    if (cost.at >= measureFrom) {
        samples[next] = {cost.at, cost.cpu, cost.busy};
        next = (next + 1) % Capacity;
        if (count < Capacity) ++count;
    }
    if (count == 0) return false;

    // The frames of the last second that belong to this scale and size.
    double cpu = 0, busy = 0, oldest = cost.at;
    int frames = 0;
    for (int i = 0; i < count; ++i) {
        const Sample& s = samples[(next + Capacity - 1 - i) % Capacity];
        if (s.at < measureFrom || s.at < cost.at - Window) break;
        cpu += s.cpu;
        busy += s.busy;
        oldest = s.at;
        ++frames;
    }
    if (frames < MinFrames || cost.at - oldest < MinSpan) return false;
    const double coresDemand = cpu / frames * rate / budget;
    const double wallDemand = busy / frames * rate;
    const double now = coresDemand > wallDemand ? coresDemand : wallDemand;
    // How long the frames have been cheap without a break, measured at every frame.
    if (now >= Lower)
        cheapSince = -1;
    else if (cheapSince < 0)
        cheapSince = cost.at;
    if (cost.at - lastChange < ChangeInterval) return false;
    demand = now;
    if (fromLevel >= 0) learnFixedShare(demand);
    const bool calm = cheapSince >= 0 && cost.at - cheapSince >= RaiseCalm;

    // Only the first decision after start or a new size may go far, change or not.
    const int chosen = chooseLevel(demand, freeStep, calm);
    freeStep = false;
    if (chosen == level) return false;
    const bool raise = chosen > level;
    if (!raise && lastWasRaise) {
        ceiling = level;
        hasCeiling = true;
    }
    lastWasRaise = raise;
    fromLevel = level;
    demandBefore = demand;
    level = chosen;
    lastChange = cost.at;
    ++changeCount;
    measureFrom = cost.at + Settle;
    cheapSince = -1;
    return true;
}
