// The render scale's and frame rate's controller: a second of frames measured, the demand
// against the budget, a predicted cost for every step of the ladder, and the rules that keep
// the changes rare and small.
#include "core/scale_controller.h"

#include <cmath>

namespace {
// Frames measured: the last second, once at least half a second of them is in; frames so
// slow that a second holds fewer than five are measured over the last five, up to 5 s back.
constexpr double Window = 1.0;
constexpr double LongestWindow = 5.0;
constexpr double MinSpan = 0.5;
constexpr int MinFrames = 5;
// Frames right after a change or a new window size (a new picture, the first copy) and the
// first second of a run (the driver compiling its shaders) cost more than the rest.
constexpr double Settle = 0.25;
constexpr double StartSettle = 1.0;
// Above Upper the scale comes down, below Lower it goes up; a lowering aims at DownTarget, a
// raise at UpTarget, below it, so that a raised scale has room for the load to swing. The
// band is wider than one step of scale changes the cost, so a scale that fits stays; a step of
// frame rate is raised only where the prediction lands at UpTarget, so it does not pump either.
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

// The frame rates tried below the cap: down to 30 at the sharpness floor, and below 30 at the
// lowest scale.
constexpr int SmoothRates[] = {45, ScaleController::SmoothRate};
constexpr int SlowRates[] = {20, ScaleController::MinRate};

float levelScale(int level) {
    return ScaleController::MinScale + ScaleController::StepSize * static_cast<float>(level);
}

double relativeCost(int level, double fixedShare) {
    const double s = levelScale(level);
    return fixedShare + (1 - fixedShare) * s * s;
}

int nearestLevel(float scale) {
    const int wanted = static_cast<int>(
        std::lround((scale - ScaleController::MinScale) / ScaleController::StepSize));
    return wanted < 0 ? 0
                      : (wanted >= ScaleController::Levels ? ScaleController::Levels - 1 : wanted);
}
} // namespace

void ScaleController::buildLadder() {
    // Written from the dearest step down, then turned round.
    Step dear[MaxLadder];
    int n = 0;
    const int sharp = nearestLevel(SharpFloor);
    for (int l = Levels - 1; l >= sharp; --l)
        dear[n++] = {l, capRate};
    int rate = capRate;
    for (int r : SmoothRates)
        if (r < rate) dear[n++] = {sharp, rate = r};
    for (int l = sharp - 1; l >= 0; --l)
        dear[n++] = {l, rate};
    for (int r : SlowRates)
        if (r < rate) dear[n++] = {0, rate = r};
    steps = n;
    sharpEnd = 0;
    for (int i = 0; i < n; ++i) {
        ladder[i] = dear[n - 1 - i];
        if (ladder[i].level < sharp) sharpEnd = i + 1;
    }
}

void ScaleController::configure(double budgetCores, int frameCap, float startScale) {
    budget = budgetCores > 0.1 ? budgetCores : 0.1;
    cap = frameCap > 0 ? frameCap : 0;
    capRate = cap > 0 ? cap : ReferenceRate;
    buildLadder();
    if (!(startScale == startScale)) startScale = MaxScale;
    // The dearest step at or below the wanted scale.
    const int wanted = nearestLevel(startScale);
    step = 0;
    for (int i = steps - 1; i >= 0; --i)
        if (ladder[i].level <= wanted) {
            step = i;
            break;
        }
    started = false;
    freeStep = true;
    lastWasRaise = false;
    ceiling = steps - 1;
    hasCeiling = false;
    demand = 0;
    changeCount = 0;
    fixedShare = StartFixedShare;
    fromStep = -1;
    cheapSince = -1;
    count = next = 0;
}

float ScaleController::scale() const {
    return levelScale(ladder[step].level);
}

int ScaleController::frameRate() const {
    const int rate = ladder[step].rate;
    return rate == capRate ? cap : rate;
}

double ScaleController::stepCost(int s) const {
    return ladder[s].rate * relativeCost(ladder[s].level, fixedShare);
}

int ScaleController::chooseStep(double measured, bool farStep, bool calm, int lowestAllowed) const {
    if (measured > Upper) {
        if (lowestAllowed >= step) return step;
        const double here = stepCost(step);
        int lowest = farStep || step < MaxSteps ? 0 : step - MaxSteps;
        if (lowest < lowestAllowed) lowest = lowestAllowed;
        int s = step - 1;
        while (s > lowest && measured * stepCost(s) / here > DownTarget)
            --s;
        return s < lowest ? lowest : s;
    }
    if (measured < Lower && calm) {
        const double share = fixedShare * RaiseMargin;
        auto cost = [&](int s) { return ladder[s].rate * relativeCost(ladder[s].level, share); };
        const double here = cost(step);
        auto predicted = [&](int s) { return measured * cost(s) / here; };
        int top = farStep ? steps - 1 : step + MaxSteps;
        if (top > steps - 1) top = steps - 1;
        // A step that was raised to and taken back stays out of reach (until the window's size
        // changes), unless the frames have become cheaper by the band's width than they were
        // when the raise was made: a load that swings, or a cost the model cannot see (a cache
        // that overflows above some scale), does not pump the scale.
        const bool cheaperSince = predicted(ceilingBase) <= ceilingBaseDemand * Lower / Upper;
        if (hasCeiling && top >= ceiling && !cheaperSince) top = ceiling - 1;
        for (int s = top; s > step; --s)
            if (predicted(s) <= UpTarget) return s;
    }
    return step;
}

void ScaleController::learnFixedShare(double demandAfter) {
    const Step before = ladder[fromStep], after = ladder[step];
    fromStep = -1;
    // Only a change of scale alone says how the cost follows the scale.
    if (before.rate != after.rate || before.level == after.level) return;
    // demandAfter / demandBefore = (k + (1 - k) a) / (k + (1 - k) b), a and b the squares of
    // the scales after and before the change; solved for k.
    const double a = levelScale(after.level) * levelScale(after.level);
    const double b = levelScale(before.level) * levelScale(before.level);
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
        fromStep = -1;
        cheapSince = -1;
        measureFrom = cost.at + Settle;
    }
    if (cost.splinterBusy) return false;
    if (cost.at >= measureFrom) {
        // The loader's decoding takes the time the frames leave: it is not the frames' cost.
        const double own = cost.cpu - cost.otherCpu;
        samples[next] = {cost.at, own > 0 ? own : 0, cost.busy, cost.interval};
        next = (next + 1) % Capacity;
        if (count < Capacity) ++count;
    }
    if (count == 0) return false;

    // The frames of the last second that belong to this step and size.
    double cpu = 0, busy = 0, interval = 0, oldest = cost.at;
    int frames = 0;
    bool intervalsKnown = true;
    for (int i = 0; i < count; ++i) {
        const Sample& s = samples[(next + Capacity - 1 - i) % Capacity];
        if (s.at < measureFrom || s.at < cost.at - LongestWindow) break;
        if (s.at < cost.at - Window && frames >= MinFrames) break;
        cpu += s.cpu;
        busy += s.busy;
        interval += s.interval;
        intervalsKnown = intervalsKnown && s.interval > 0;
        oldest = s.at;
        ++frames;
    }
    if (frames < MinFrames || cost.at - oldest < MinSpan) return false;
    const int rate = ladder[step].rate;
    const double coresDemand = cpu / frames * rate / budget;
    const double wallDemand = busy / frames * rate;
    const double now = coresDemand > wallDemand ? coresDemand : wallDemand;
    // The cores the frames really kept busy: fewer than at the rate when they fall behind it.
    const double coresBusy = intervalsKnown ? cpu / interval / budget : coresDemand;
    // How long the frames have been cheap without a break, measured at every frame.
    if (now >= Lower)
        cheapSince = -1;
    else if (cheapSince < 0)
        cheapSince = cost.at;
    if (cost.at - lastChange < ChangeInterval) return false;
    demand = now;
    if (fromStep >= 0) learnFixedShare(demand);
    const bool calm = cheapSince >= 0 && cost.at - cheapSince >= RaiseCalm;
    // Frames slowed by other processes while the cores stay under the budget may cost frame
    // rate, not sharpness: the scale does not go below the floor for them.
    const bool overBudget = coresBusy > Upper;
    const int lowestAllowed = overBudget ? 0 : (step < sharpEnd ? step : sharpEnd);

    // Only the first decision after start or a new size may go far, change or not.
    const int chosen = chooseStep(demand, freeStep, calm, lowestAllowed);
    freeStep = false;
    if (chosen == step) return false;
    const bool raise = chosen > step;
    if (!raise && lastWasRaise) {
        ceiling = step;
        ceilingBase = raiseFrom;
        ceilingBaseDemand = raiseFromDemand;
        hasCeiling = true;
    }
    if (raise) {
        raiseFrom = step;
        raiseFromDemand = demand;
    }
    lastWasRaise = raise;
    fromStep = step;
    demandBefore = demand;
    step = chosen;
    lastChange = cost.at;
    ++changeCount;
    measureFrom = cost.at + Settle;
    cheapSince = -1;
    return true;
}
