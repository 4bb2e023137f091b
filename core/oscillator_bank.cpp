// Oscillator bank: phases that advance by speeds drifting towards random targets.
#include "core/oscillator_bank.h"

#include <cmath>

#include "core/random.h"

void OscillatorBank::init(int n) {
    count = n <= MaxOscillators ? n : MaxOscillators;
    if (count < 0) count = 0;
    for (int i = 0; i < count; ++i) {
        phase[i] = static_cast<float>(random(360));
        // Speed and target start equal, so an oscillator moves steadily until its first retarget
        // or switch.
        const float s = static_cast<float>(random(0.02) + 0.02);
        target[i] = s;
        speed[i] = s;
        driven[i] = 1;
    }
}

void OscillatorBank::advance(float dt, float speedScale) {
    for (int i = 0; i < count; ++i) {
        // The threshold grows with dt, which keeps the odds per second about the same at any frame
        // rate: rate 2 and a 0.01 step give 0.02.
        if (random(1) < dt * switchRate) driven[i] = random(1) >= 0.33 ? 1 : 0;
        if (random(1) < dt * retargetRate) {
            const float h = static_cast<float>(random(0.02) + 0.02);
            const double r = random(1);
            // Targets drawn here can be negative, unlike those from init(), so a phase may turn
            // and run backwards.
            target[i] = r >= 0.45 ? -h : h;
        }
        // A driven speed closes dt * approach of its gap to the target; an undriven one loses that
        // same share and fades towards rest.
        if (driven[i])
            speed[i] = speed[i] + dt * approach * (target[i] - speed[i]);
        else
            speed[i] = (1 - dt * approach) * speed[i];
        phase[i] = phase[i] + dt * speed[i] * speedScale;
    }
}

namespace {
// Read-outs take an index computed from the settings; one outside the bank reads phase 0.
float phaseAt(const float* phase, int i) {
    return i >= 0 && i < OscillatorBank::MaxOscillators ? phase[i] : 0.0f;
}
} // namespace

float OscillatorBank::value(int i, float freq, float amp, float offset) const {
    // The sine is mapped from -1..1 to 0..1 first, so amp 2 and offset 1 give values from 1 to 3.
    return (std::sin(freq * phaseAt(phase, i)) * 0.5f + 0.5f) * amp + offset;
}

float OscillatorBank::valueShifted(int i, float freq, float shift, float amp, float offset) const {
    return (std::sin(freq * phaseAt(phase, i) + shift) * 0.5f + 0.5f) * amp + offset;
}
